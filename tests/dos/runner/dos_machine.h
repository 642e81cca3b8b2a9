#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "support/dialogue.h"

namespace korvalix::testing {

// A PC in DOSBox for one test. Its drive C: is a fresh folder holding KORVALIX.COM and the tests'
// helper programs at the root; the test puts its files there, runs a batch of commands in a
// DOSBox of its own, and reads back what the commands left. Paths are DOS paths below C:\.
class DosMachine {
 public:
  enum class Adapter : std::uint8_t { Vga, Hercules };

  explicit DosMachine(Adapter adapter = Adapter::Vga);

  std::filesystem::path hostPath(std::string_view dosPath) const;
  // Writes the file, making the folders on its way.
  void put(std::string_view dosPath, const std::string& bytes);
  std::string get(std::string_view dosPath) const;
  // Whether the file holds exactly the bytes; where it does not, the first place that differs.
  ::testing::AssertionResult holds(std::string_view dosPath, const std::string& bytes) const;
  bool exists(std::string_view dosPath) const;
  // The names in a folder, as DOSBox would list them on the host.
  std::vector<std::string> list(std::string_view dosFolder) const;

  // Runs the lines as a batch file (echo off, C: the current drive, the root its folder), then
  // ends DOSBox. The test fails when DOSBox does not end by itself within a generous time.
  void run(const std::vector<std::string>& lines);
  // What DOSBox wrote of its own, for a failing test's message.
  const std::string& log() const { return log_; }

 private:
  Adapter adapter_;
  TemporaryFolder drive_;
  TemporaryFolder home_;
  std::string log_;
};

// The batch lines that run KORVALIX.COM with the words after its name as typed, from the
// folder below C:\ as the current directory, standard input and output from and to the files
// of C:\ named (empty: the console), and note its exit status in the status file. Each run of
// a batch needs a status file of its own: the batch's labels are named after it.
std::vector<std::string> programLines(std::string_view commandWords, std::string_view input,
                                      std::string_view output, std::string_view folder,
                                      std::string_view statusFile);

// The exit status noted in the file: 0, 255, or -1 for any other (and for none).
int noted(const DosMachine& machine, std::string_view statusFile);

// A run on redirected streams, as `KORVALIX.COM WORDS < KEYS > OUT` in the folder.
struct StreamRun {
  std::string commandWords{};         // what follows the program's name on the command line
  std::string keys{};                 // standard input's bytes
  std::string folder{};               // the current directory, below C:\ (empty: the root)
  std::string version{};              // "MAJOR MINOR" for DOSBox's ver set before the run
  std::vector<std::string> before{};  // batch lines before the run, such as a helper
};

struct StreamResult {
  int status = -1;
  std::string output;
};

// The runs one after the other in one DOSBox, on the same files.
std::vector<StreamResult> runInTurn(DosMachine& machine, const std::vector<StreamRun>& runs);
StreamResult runOnStreams(DosMachine& machine, const StreamRun& run);

// The screen and the notes that DUMP.COM wrote after the runs.
struct Screen;
Screen screenAfterRuns(const DosMachine& machine);
// The code segment that DUMP.COM ran in after the runs, which the program before it in the batch
// was loaded at as well.
std::uint16_t loadSegment(const DosMachine& machine);

// The text screen as DUMP.COM wrote it after a run.
struct Screen {
  int mode = 0;
  int columns = 0;
  int rows = 0;
  int page = 0;
  int cursorRow = 0;  // counted from 0, as the BIOS counts
  int cursorColumn = 0;
  int cursorStart = 0;  // the cursor's scan lines
  int cursorEnd = 0;
  std::uint16_t biosCursor = 0;      // the page's cursor word in the BIOS data area
  bool keysWaiting = false;          // the BIOS keyboard buffer holds keys
  std::uint16_t loadSegment = 0;     // the segment that DUMP.COM, and the run before it, ran in
  std::uint16_t promptCursor = 0;    // the cursor's shape when LATEKEY.COM typed its key
  bool dosKeyWaiting = false;        // DOS holds a character for standard input
  int callsAfterCritical = 0;        // CRITICAL.COM: its function's calls after the error
  std::uint16_t handlerAtReset = 0;  // CRITICAL.COM: AL from the handler at the disk reset
  std::array<std::uint8_t, 8>
      faultVectors{};             // interrupts 00h and 04h, as the vector table holds them
  bool breakChecking = false;     // DOS's extended break checking
  std::vector<std::string> text;  // each row's characters
  std::vector<std::string> attributes;
  std::string watched;  // WATCH.COM's notes, when it ran before

  // From WATCH.COM's notes, in order: the bytes written by function 06h; the names handed to
  // the opens and creates (3Dh, 3Ch); the device information given to function 44h, AL = 01h;
  // AL of each call of function 30h; and the keyboard functions asked for (interrupt 16h, AH),
  // each where it follows another.
  std::string directOutput() const;
  std::vector<std::string> namesOpened() const;
  std::vector<std::uint16_t> deviceSettings() const;
  std::string versionQueries() const;
  std::string keyboardFunctions() const;

  // A row's characters with the blanks at its end taken off.
  std::string row(int index) const;
};

Screen readScreen(const DosMachine& machine, std::string_view dumpFile);

// A run on the screen: the console as the user's, set up by SETUP.COM's words (keys, cursor,
// mode) after the lines before it, LATEKEY.COM's key when there is one, and the screen dumped
// after it. Standard input and output are the console unless a file is named.
struct ScreenRun {
  std::string commandWords{};
  std::vector<std::string> before = {"cls"};  // batch lines before the setup
  std::string setup{};                        // SETUP.COM's words
  std::string lateKey{};                      // LATEKEY.COM's key, as four hexadecimal digits
  std::string keys{};                         // standard input's bytes, when redirected
  bool redirectInput = false;
  bool redirectOutput = false;
  std::string folder{};
  std::string version{};
};

struct ScreenResult {
  int status = -1;
  Screen screen;
  std::string output;  // standard output's bytes, when redirected
};

ScreenResult runOnScreen(DosMachine& machine, const ScreenRun& run);

// A code address as the report writes it: "SSSS:OOOO".
std::string codeAddress(std::uint16_t segment, std::uint16_t offset);
// The report's line, and the report on a stream, at the offset of the session's call in the
// segment that the program was loaded at.
inline std::string reportLine(const std::string& text, std::uint16_t segment,
                              std::uint16_t offset) {
  return reportLine(text, codeAddress(segment, offset));
}
inline std::string reportAt(const std::string& text, std::uint16_t segment, std::uint16_t offset) {
  return reportAt(text, codeAddress(segment, offset));
}

// Keys for SETUP.COM: the BIOS's word of a key (scan code, character) as a K word.
std::string keyWord(std::uint16_t biosKey);
// The words that type the text's characters with the scan codes a US keyboard gives them.
std::string typedKeys(std::string_view text);

}  // namespace korvalix::testing
