#pragma once

#include <deque>
#include <string>
#include <vector>

#include "services/console/screen_host.h"

namespace korvalix::testing {

// A text screen and keyboard in memory. The cells start filled with FORMER_TEXT (unless told
// otherwise), as what stood on the screen before the run; shown glyphs replace them byte for
// byte and cleared or scrolled-in cells become BLANK.
class FakeScreen final : public ScreenHost {
 public:
  static constexpr char FORMER_TEXT = '.';
  static constexpr char BLANK = ' ';

  struct Run {
    int row;
    int column;
    std::string bytes;
  };

  explicit FakeScreen(int columns = 80, int rows = 25, char fill = FORMER_TEXT);

  // What readScreenState reports: by default the size above and the cursor at row 1, column 1.
  ScreenState state;
  // Where the system's direct console output leaves the cursor, on a screen that shows it
  // (state.showsDirectOutput): unknown unless a test says.
  ScreenState directOutputCursor;
  // Keys typed before a read (thrown away by discardKeys), and keys that come only while a
  // read waits for one. With neither left, readKey raises 62, as a keyboard that has gone.
  std::deque<char> typedKeys;
  std::deque<char> laterKeys;

  const std::string& row(int number) const {
    return cells_.at(static_cast<std::size_t>(number - 1));
  }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return cursorVisible_; }
  CursorShape cursorShape() const { return shape_; }
  const std::vector<Run>& runs() const { return runs_; }
  int scrolls() const { return scrolls_; }
  int bells() const { return bells_; }
  int discards() const { return discards_; }
  bool restored() const { return restored_; }
  // Every operation in order, by name ("glyphs", "scroll", "cursor", ...).
  const std::vector<std::string>& calls() const { return calls_; }
  // Operations that went outside the screen; empty in a sound run.
  const std::vector<std::string>& faults() const { return faults_; }

  void takeKeyboard() override;
  ScreenState readScreenState() override;
  ScreenState cursorAfterDirectOutput() override { return directOutputCursor; }
  void showGlyphs(int row, int column, std::string_view bytes) override;
  void scrollTextArea(int top, int bottom) override;
  void clearTextArea(int top, int bottom) override;
  void placeCursor(int row, int column) override;
  void hideCursor() override;
  void showCursor(CursorShape shape) override;
  void bell() override;
  char readKey() override;
  void discardKeys() override;
  // Recorded as "closing wait", then the key prompt's wait.
  void readClosingKey() override;
  void restoreTerminal() override;

 private:
  bool rowsFit(int top, int bottom, const char* call);

  int columns_;
  int rows_;
  std::vector<std::string> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  CursorShape shape_{6, 7};
  std::vector<Run> runs_;
  int scrolls_ = 0;
  int bells_ = 0;
  int discards_ = 0;
  bool restored_ = false;
  std::vector<std::string> calls_;
  std::vector<std::string> faults_;
};

}  // namespace korvalix::testing
