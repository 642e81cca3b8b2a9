#include "fakes/fake_screen.h"

#include "services/run_error.h"

namespace korvalix::testing {

FakeScreen::FakeScreen(int columns, int rows, char fill)
    : columns_(columns),
      rows_(rows),
      cells_(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), fill)) {
  state.sizeKnown = true;
  state.columns = columns;
  state.rows = rows;
  state.cursorKnown = true;
  state.cursorRow = 1;
  state.cursorColumn = 1;
}

void FakeScreen::takeKeyboard() { calls_.push_back("keyboard"); }

// Reports what the test put in state; placeCursor does not update it.
ScreenState FakeScreen::readScreenState() {
  calls_.push_back("state");
  return state;
}

bool FakeScreen::rowsFit(int top, int bottom, const char* call) {
  if (top >= 1 && top <= bottom && bottom <= rows_) return true;
  faults_.push_back(std::string(call) + " rows " + std::to_string(top) + "-" +
                    std::to_string(bottom));
  return false;
}

void FakeScreen::showGlyphs(int row, int column, std::string_view bytes) {
  calls_.push_back("glyphs");
  runs_.push_back({row, column, std::string(bytes)});
  // The run must end on its row: of 80 columns, five bytes at column 76 end at 80 and fit, while
  // at 77 they are a fault. An empty run is a fault too.
  if (row < 1 || row > rows_ || column < 1 || bytes.empty() ||
      column + static_cast<int>(bytes.size()) - 1 > columns_) {
    faults_.push_back("glyphs at " + std::to_string(row) + "," + std::to_string(column) + " x" +
                      std::to_string(bytes.size()));
    return;
  }
  cells_[static_cast<std::size_t>(row - 1)].replace(static_cast<std::size_t>(column - 1),
                                                    bytes.size(), bytes);
}

void FakeScreen::scrollTextArea(int top, int bottom) {
  calls_.push_back("scroll");
  ++scrolls_;
  if (!rowsFit(top, bottom, "scroll")) return;
  // Working from the top down, each row is read before it is overwritten. With top equal to bottom
  // nothing moves and the row is just blanked.
  for (int row = top; row < bottom; ++row) {
    cells_[static_cast<std::size_t>(row - 1)] = cells_[static_cast<std::size_t>(row)];
  }
  cells_[static_cast<std::size_t>(bottom - 1)].assign(static_cast<std::size_t>(columns_), BLANK);
}

void FakeScreen::clearTextArea(int top, int bottom) {
  calls_.push_back("clear");
  if (!rowsFit(top, bottom, "clear")) return;
  for (int row = top; row <= bottom; ++row) {
    cells_[static_cast<std::size_t>(row - 1)].assign(static_cast<std::size_t>(columns_), BLANK);
  }
}

void FakeScreen::placeCursor(int row, int column) {
  calls_.push_back("cursor");
  // One column past the last is allowed. A position further out is noted as a fault but still
  // stored.
  if (row < 1 || row > rows_ || column < 1 || column > columns_ + 1) {
    faults_.push_back("cursor at " + std::to_string(row) + "," + std::to_string(column));
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void FakeScreen::hideCursor() {
  calls_.push_back("hide");
  cursorVisible_ = false;
}

void FakeScreen::showCursor(CursorShape shape) {
  calls_.push_back("show");
  shape_ = shape;
  cursorVisible_ = true;
}

void FakeScreen::bell() {
  calls_.push_back("bell");
  ++bells_;
}

char FakeScreen::readKey() {
  calls_.push_back("key");
  // laterKeys are used only when no typed key is left, and discardKeys leaves them in place.
  std::deque<char>& from = typedKeys.empty() ? laterKeys : typedKeys;
  if (from.empty()) raiseRunError(INPUT_PAST_END_OF_FILE);
  const char key = from.front();
  from.pop_front();
  return key;
}

void FakeScreen::discardKeys() {
  calls_.push_back("discard");
  ++discards_;
  typedKeys.clear();
}

void FakeScreen::readClosingKey() {
  calls_.push_back("closing wait");
  ScreenHost::readClosingKey();
}

void FakeScreen::restoreTerminal() {
  calls_.push_back("restore");
  restored_ = true;
}

}  // namespace korvalix::testing
