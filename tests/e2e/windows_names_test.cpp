// What only Windows has: drive letters, a dropped file's quoted path, names outside code page
// 437, the device names, and streams in text mode that the program must never use.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/program_run.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

const std::string PATCHED_MESSAGE = " has been patched to prevent the sound crashing bug.\r\n";

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string upperCased(std::string text) {
  for (char& byte : text) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return text;
}

// The session's output after "Y" when the target is patched: the name, then the message on the
// same line when both fit in 80 columns.
std::string patchedLines(const std::string& shown) {
  return BANNER + "Y\r\n" + shown + (shown.size() + 52 > 80 ? "\r\n" : "") + PATCHED_MESSAGE;
}

class WindowsNames : public ::testing::Test {
 protected:
  ProgramResult run(const std::string& keys, std::vector<std::string> arguments) {
    return runProgram({std::move(arguments), keys, folder.path()});
  }
  fs::path at(const fs::path& name) const { return folder.path() / name; }
  // The folder's full path as the system names it, drive letter first.
  std::string folderPath() const { return utf8(fs::absolute(folder.path())); }

  TemporaryFolder folder;
};

TEST_F(WindowsNames, ADroppedFilesQuotedPathWithBlanksIsItsName) {
  fs::create_directories(at("Redneck Rampage"));
  const std::string original = gameFile(400000, UNPATCHED);
  writeFile(at("Redneck Rampage/RR.EXE"), original);
  // Explorer puts a path with blanks in quotes: the program must see one argument.
  const std::string dropped = folderPath() + "\\Redneck Rampage\\RR.EXE";
  ASSERT_NE(dropped.find(' '), std::string::npos);
  const ProgramResult result = run("y", {dropped});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, patchedLines(upperCased(dropped)));
  EXPECT_EQ(readFile(at("Redneck Rampage/RR.EXE")), withSite(original, PATCHED));
}

TEST_F(WindowsNames, DriveLettersAreTheRealDrives) {
  writeFile(at("RR.EXE"), gameFile(400000, PATCHED));
  const std::string full = folderPath();
  const char drive = full[0];
  ASSERT_EQ(full[1], ':');
  char missing = 0;
  const DWORD present = ::GetLogicalDrives();
  for (char letter = 'Z'; letter >= 'A'; --letter) {
    if ((present & (1u << (letter - 'A'))) == 0) missing = letter;
  }
  ASSERT_NE(missing, 0);

  const struct {
    std::string name;
    std::string shown;
    std::string verdict;
  } cases[] = {
      // The whole path, in lower case.
      {full + "\\rr.exe", upperCased(full) + "\\RR.EXE", " has already been patched"},
      // The drive alone: its current directory, which is the working directory.
      {std::string(1, static_cast<char>(drive | 0x20)) + ":rr.exe",
       std::string(1, drive) + ":RR.EXE", " has already been patched"},
      // A letter with no drive behind it.
      {std::string(1, missing) + ":\\RR.EXE", std::string(1, missing) + ":\\RR.EXE",
       " not found.\r\nPatch not applied."},
  };
  for (const auto& given : cases) {
    const ProgramResult result = run("yn", {given.name});
    EXPECT_EQ(result.exitStatus, 0) << given.name;
    EXPECT_NE(result.output.find("Y\r\n" + given.shown), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(given.verdict), std::string::npos) << result.output;
  }
}

TEST_F(WindowsNames, NamesOutsideCodePage437AreFoundAndShownInUtf8) {
  const fs::path games = u8"\u0418\u0433\u0440\u044B";                        // 8 bytes: kept whole
  const fs::path japanese = u8"\u30B2\u30FC\u30E0 \u30D5\u30A9\u30EB\u30C0";  // shortened
  for (const fs::path& name : {games, japanese}) {
    fs::create_directories(at(name));
    const std::string original = gameFile(400000, UNPATCHED);
    writeFile(at(name / "rr.exe"), original);
    const std::string given = utf8(name) + "\\rr.exe";
    const ProgramResult result = run("y", {given});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, patchedLines(utf8(name) + "\\RR.EXE"));
    EXPECT_EQ(readFile(at(name / "rr.exe")), withSite(original, PATCHED));
  }
}

TEST_F(WindowsNames, DeviceNamesOpenTheDevices) {
  fs::create_directories(at("saves"));
  const struct {
    const char* name;
    std::string lines;
  } cases[] = {
      {"NUL", "NUL is the wrong version: NOT modifying file.\r\n"},
      {"nul.txt", "NUL.TXT is the wrong version: NOT modifying file.\r\n"},
      {"saves\\nul", "SAVES\\NUL is the wrong version: NOT modifying file.\r\n"},
      {"missing\\nul", "MISSING\\NUL not found.\r\nPatch not applied.\r\n"},
  };
  for (const auto& given : cases) {
    const ProgramResult result = run("y", {given.name});
    EXPECT_EQ(result.exitStatus, 0) << given.name;
    EXPECT_EQ(result.output, BANNER + "Y\r\n" + given.lines) << given.name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(at("saves")));
}

// 1Ah ends nothing and CR LF stays two bytes, as in any binary stream.
TEST_F(WindowsNames, StandardInputIsReadAsBytes) {
  const std::string original = gameFile(400000, PATCHED);
  writeFile(at("RR.EXE"), original);
  const ProgramResult result = run("\x1A\ny\r\x1Ay", {});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, BANNER + "Y\r\n" + DEFAULTING + ALREADY_PATCHED +
                               "Removing patch...\r\nSuccess!\r\nDone.\r\n");
  EXPECT_EQ(readFile(at("RR.EXE")), withSite(original, UNPATCHED));
}

}  // namespace
}  // namespace korvalix::testing
