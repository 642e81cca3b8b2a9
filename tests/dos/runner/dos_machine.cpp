#include "dos_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace korvalix::testing {

namespace fs = std::filesystem;

namespace {

constexpr int DOSBOX_TIMEOUT_SECONDS = 120;
constexpr std::string_view SCREEN_FILE = "SCREEN.DAT";
constexpr std::size_t SCREEN_HEADER = 36;

const char* const HELPERS[] = {"KORVALIX.COM", "SETUP.COM",  "DUMP.COM",   "LATEKEY.COM",
                               "CRITICAL.COM", "EATMEM.COM", "REFUSE.COM", "WATCH.COM"};

std::string hostName(std::string_view dosPath) {
  std::string name(dosPath);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::string batchText(const std::vector<std::string>& lines) {
  std::string text = "@echo off\r\nC:\r\ncd \\\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  text += "exit\r\n";
  return text;
}

std::string inFolder(std::string_view folder) {
  std::string line = "cd \\";
  line += folder;
  return line;
}

}  // namespace

DosMachine::DosMachine(Adapter adapter) : adapter_(adapter) {
  for (const char* helper : HELPERS) {
    fs::copy_file(fs::path(KORVALIX_DOS_PROGRAMS) / helper, drive_.path() / helper);
  }
}

fs::path DosMachine::hostPath(std::string_view dosPath) const {
  return drive_.path() / hostName(dosPath);
}

void DosMachine::put(std::string_view dosPath, const std::string& bytes) {
  fs::create_directories(hostPath(dosPath).parent_path());
  writeFile(hostPath(dosPath), bytes);
}

std::string DosMachine::get(std::string_view dosPath) const { return readFile(hostPath(dosPath)); }

::testing::AssertionResult DosMachine::holds(std::string_view dosPath,
                                             const std::string& bytes) const {
  if (!exists(dosPath)) return ::testing::AssertionFailure() << dosPath << " is not there";
  const std::string held = get(dosPath);
  const auto differ = std::mismatch(held.begin(), held.end(), bytes.begin(), bytes.end());
  if (differ.first == held.end() && differ.second == bytes.end()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << dosPath << " holds " << held.size() << " bytes, " << bytes.size()
         << " wanted; they differ from offset " << (differ.first - held.begin());
}

bool DosMachine::exists(std::string_view dosPath) const { return fs::exists(hostPath(dosPath)); }

std::vector<std::string> DosMachine::list(std::string_view dosFolder) const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(hostPath(dosFolder))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void DosMachine::run(const std::vector<std::string>& lines) {
  put("RUN.BAT", batchText(lines));
  ProgramRun dosbox;
  dosbox.program = KORVALIX_DOSBOX;
  dosbox.launcher = {"env", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                     "HOME=" + home_.path().string()};
  dosbox.arguments = {"-conf", KORVALIX_DOSBOX_CONF};
  if (adapter_ == Adapter::Hercules) {
    dosbox.arguments.insert(dosbox.arguments.end(), {"-conf", KORVALIX_DOSBOX_HERCULES_CONF});
  }
  const std::string mount = "mount c \"" + drive_.path().string() + "\"";
  dosbox.arguments.insert(dosbox.arguments.end(), {"-c", mount, "-c", "C:\\RUN.BAT"});
  dosbox.directory = home_.path();
  dosbox.timeoutSeconds = DOSBOX_TIMEOUT_SECONDS;
  const ProgramResult result = runProgram(dosbox);
  log_ = result.output + result.errorOutput;
  fs::remove(hostPath("RUN.BAT"));
  ASSERT_FALSE(result.timedOut) << "DOSBox did not end by itself:\n" << log_;
  ASSERT_EQ(result.exitStatus, 0) << "DOSBox failed:\n" << log_;
}

std::vector<std::string> programLines(std::string_view commandWords, std::string_view input,
                                      std::string_view output, std::string_view folder,
                                      std::string_view statusFile) {
  std::string command = "C:\\KORVALIX.COM";
  if (!commandWords.empty()) command.append(" ").append(commandWords);
  if (!input.empty()) command.append(" <C:\\").append(input);
  if (!output.empty()) command.append(" >C:\\").append(output);
  // DOSBox opens a redirection's file as it reads the line, whether the line runs or not: each
  // line that notes the status is reached only when it is the one that holds. Labels are named
  // after the status file, so that runs in one batch keep their own.
  std::string label(statusFile.substr(0, statusFile.find('.')));
  std::string file = "C:\\";
  file += statusFile;
  return {inFolder(folder),
          command,
          "cd \\",
          "if errorlevel 255 goto " + label + "A",
          "if errorlevel 1 goto " + label + "B",
          "echo 0 >" + file,
          "goto " + label + "C",
          ":" + label + "A",
          "echo 255 >" + file,
          "goto " + label + "C",
          ":" + label + "B",
          "echo other >" + file,
          ":" + label + "C"};
}

int noted(const DosMachine& machine, std::string_view statusFile) {
  if (!machine.exists(statusFile)) return -1;
  std::string status = machine.get(statusFile);
  status.erase(status.find_last_not_of(" \r\n") + 1);
  if (status == "0") return 0;
  if (status == "255") return 255;
  return -1;
}

namespace {

std::string numbered(std::string_view stem, std::size_t index, std::string_view extension) {
  std::string name(stem);
  name += std::to_string(index);
  name += extension;
  return name;
}

}  // namespace

std::vector<StreamResult> runInTurn(DosMachine& machine, const std::vector<StreamRun>& runs) {
  std::vector<std::string> lines;
  for (std::size_t index = 0; index < runs.size(); ++index) {
    if (!runs[index].version.empty()) lines.push_back("ver set " + runs[index].version);
    lines.insert(lines.end(), runs[index].before.begin(), runs[index].before.end());
    const std::string keys = numbered("KEYS", index, ".IN");
    machine.put(keys, runs[index].keys);
    const std::vector<std::string> program =
        programLines(runs[index].commandWords, keys, numbered("OUT", index, ".TXT"),
                     runs[index].folder, numbered("STATUS", index, ".TXT"));
    lines.insert(lines.end(), program.begin(), program.end());
  }
  lines.push_back("C:\\DUMP.COM C:\\" + std::string(SCREEN_FILE));
  machine.run(lines);
  std::vector<StreamResult> results;
  for (std::size_t index = 0; index < runs.size(); ++index) {
    const std::string output = numbered("OUT", index, ".TXT");
    results.push_back({noted(machine, numbered("STATUS", index, ".TXT")),
                       machine.exists(output) ? machine.get(output) : ""});
  }
  return results;
}

StreamResult runOnStreams(DosMachine& machine, const StreamRun& run) {
  return runInTurn(machine, std::vector<StreamRun>{run}).front();
}

Screen screenAfterRuns(const DosMachine& machine) { return readScreen(machine, SCREEN_FILE); }

std::uint16_t loadSegment(const DosMachine& machine) {
  return screenAfterRuns(machine).loadSegment;
}

std::string Screen::row(int index) const {
  if (index < 0 || index >= static_cast<int>(text.size())) return {};
  std::string line = text[static_cast<std::size_t>(index)];
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

Screen readScreen(const DosMachine& machine, std::string_view dumpFile) {
  Screen screen;
  if (!machine.exists(dumpFile)) {
    ADD_FAILURE() << "no screen was dumped";
    return screen;
  }
  const std::string bytes = machine.get(dumpFile);
  if (bytes.size() < SCREEN_HEADER) {
    ADD_FAILURE() << "the screen dump is cut short";
    return screen;
  }
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  screen.mode = byte(0);
  screen.columns = byte(1);
  screen.rows = byte(2);
  screen.page = byte(3);
  screen.cursorRow = byte(4);
  screen.cursorColumn = byte(5);
  screen.cursorStart = byte(6);
  screen.cursorEnd = byte(7);
  screen.biosCursor = static_cast<std::uint16_t>(byte(8) | byte(9) << 8);
  screen.keysWaiting = (byte(10) | byte(11) << 8) != (byte(12) | byte(13) << 8);
  screen.loadSegment = static_cast<std::uint16_t>(byte(14) | byte(15) << 8);
  screen.promptCursor = static_cast<std::uint16_t>(byte(16) | byte(17) << 8);
  screen.dosKeyWaiting = byte(18) != 0;
  screen.callsAfterCritical = byte(20) | byte(21) << 8;
  screen.handlerAtReset = static_cast<std::uint16_t>(byte(22) | byte(23) << 8);
  for (std::size_t at = 0; at < 8; ++at) screen.faultVectors[at] = byte(24 + at);
  screen.breakChecking = byte(32) != 0;
  const std::size_t columns = static_cast<std::size_t>(screen.columns);
  for (int row = 0; row < screen.rows; ++row) {
    std::string text;
    std::string attributes;
    for (std::size_t column = 0; column < columns; ++column) {
      const std::size_t at = SCREEN_HEADER + 2 * (static_cast<std::size_t>(row) * columns + column);
      if (at + 1 >= bytes.size()) break;
      text += bytes[at];
      attributes += bytes[at + 1];
    }
    screen.text.push_back(text);
    screen.attributes.push_back(attributes);
  }
  const std::size_t notesAt = SCREEN_HEADER + 2 * static_cast<std::size_t>(screen.rows) * columns;
  if (notesAt + 2 <= bytes.size()) {
    const std::size_t length = byte(notesAt) | byte(notesAt + 1) << 8;
    screen.watched = bytes.substr(notesAt + 2, length);
  }
  return screen;
}

namespace {

// One of WATCH.COM's notes: its kind (the DOS function's number, or 16h for a keyboard
// function) and the bytes that follow it.
struct WatchNote {
  char kind;
  std::string body;
};

std::vector<WatchNote> watchNotes(const std::string& watched) {
  std::vector<WatchNote> notes;
  for (std::size_t at = 0; at < watched.size();) {
    const char kind = watched[at++];
    std::size_t length = 0;
    if (kind == '\x06' || kind == '\x16' || kind == '\x30') {
      length = 1;
    } else if (kind == '\x44') {
      length = 2;
    } else {
      length = std::min(watched.find('\0', at), watched.size()) - at;
    }
    notes.push_back({kind, watched.substr(at, length)});
    at += length + (kind == '\x3C' || kind == '\x3D' ? 1 : 0);
  }
  return notes;
}

}  // namespace

std::string Screen::directOutput() const {
  std::string bytes;
  for (const WatchNote& note : watchNotes(watched)) {
    if (note.kind == '\x06') bytes += note.body;
  }
  return bytes;
}

std::vector<std::string> Screen::namesOpened() const {
  std::vector<std::string> names;
  for (const WatchNote& note : watchNotes(watched)) {
    if (note.kind == '\x3C' || note.kind == '\x3D') names.push_back(note.body);
  }
  return names;
}

std::vector<std::uint16_t> Screen::deviceSettings() const {
  std::vector<std::uint16_t> settings;
  for (const WatchNote& note : watchNotes(watched)) {
    if (note.kind != '\x44' || note.body.size() < 2) continue;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(note.body[at]); };
    settings.push_back(static_cast<std::uint16_t>(byte(0) | byte(1) << 8));
  }
  return settings;
}

std::string Screen::versionQueries() const {
  std::string queries;
  for (const WatchNote& note : watchNotes(watched)) {
    if (note.kind == '\x30') queries += note.body;
  }
  return queries;
}

std::string Screen::keyboardFunctions() const {
  std::string functions;
  for (const WatchNote& note : watchNotes(watched)) {
    if (note.kind == '\x16') functions += note.body;
  }
  return functions;
}

ScreenResult runOnScreen(DosMachine& machine, const ScreenRun& run) {
  constexpr std::string_view KEYS = "KEYS.IN";
  constexpr std::string_view OUTPUT = "OUT.TXT";
  constexpr std::string_view STATUS = "STATUS.TXT";
  std::vector<std::string> lines;
  if (!run.version.empty()) lines.push_back("ver set " + run.version);
  lines.insert(lines.end(), run.before.begin(), run.before.end());
  if (!run.setup.empty()) lines.push_back("C:\\SETUP.COM " + run.setup);
  if (!run.lateKey.empty()) lines.push_back("C:\\LATEKEY.COM " + run.lateKey);
  if (run.redirectInput) machine.put(KEYS, run.keys);
  const std::vector<std::string> program =
      programLines(run.commandWords, run.redirectInput ? KEYS : "",
                   run.redirectOutput ? OUTPUT : "", run.folder, STATUS);
  lines.insert(lines.end(), program.begin(), program.end());
  lines.push_back("C:\\DUMP.COM C:\\" + std::string(SCREEN_FILE));
  machine.run(lines);
  ScreenResult result;
  result.status = noted(machine, STATUS);
  result.screen = readScreen(machine, SCREEN_FILE);
  if (run.redirectOutput && machine.exists(OUTPUT)) result.output = machine.get(OUTPUT);
  return result;
}

std::string codeAddress(std::uint16_t segment, std::uint16_t offset) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

std::string keyWord(std::uint16_t biosKey) {
  char word[8];
  std::snprintf(word, sizeof word, "K%04X", biosKey);
  return word;
}

std::string typedKeys(std::string_view text) {
  // The scan codes of a US keyboard's letters, a to z.
  static constexpr unsigned char LETTER_SCAN[26] = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  std::string words;
  for (char c : text) {
    unsigned scan = 0;
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalpha(byte)) {
      scan = LETTER_SCAN[std::tolower(byte) - 'a'];
    } else if (c == '\x1B') {
      scan = 0x01;
    } else if (c == '\r') {
      scan = 0x1C;
    } else if (c == ' ') {
      scan = 0x39;
    } else if (c >= '1' && c <= '9') {
      scan = static_cast<unsigned>(c - '1' + 2);
    } else if (c == '0') {
      scan = 0x0B;
    }
    if (!words.empty()) words += ' ';
    words += keyWord(static_cast<std::uint16_t>(scan << 8 | byte));
  }
  return words;
}

}  // namespace korvalix::testing
