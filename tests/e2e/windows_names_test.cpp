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
  return ANSWERED_YES + shown + (shown.size() + PATCHED_MESSAGE.size() > 80 ? CRLF : "") +
         PATCHED_MESSAGE + CRLF;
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
      {full + "\\rr.exe", upperCased(full) + "\\RR.EXE", ALREADY_MESSAGE},
      // The drive alone: its current directory, which is the working directory.
      {std::string(1, static_cast<char>(drive | 0x20)) + ":rr.exe",
       std::string(1, drive) + ":RR.EXE", ALREADY_MESSAGE},
      // A letter with no drive behind it.
      {std::string(1, missing) + ":\\RR.EXE", std::string(1, missing) + ":\\RR.EXE",
       NOT_FOUND_MESSAGE + CRLF + NOT_APPLIED},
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
      {"NUL", wrongVersionLine("NUL")},
      {"nul.txt", wrongVersionLine("NUL.TXT")},
      {"saves\\nul", wrongVersionLine("SAVES\\NUL")},
      {"missing\\nul", notFoundLines("MISSING\\NUL")},
  };
  for (const auto& given : cases) {
    const ProgramResult result = run("y", {given.name});
    EXPECT_EQ(result.exitStatus, 0) << given.name;
    EXPECT_EQ(result.output, ANSWERED_YES + given.lines) << given.name;
  }
  EXPECT_EQ(entriesIn(folder.path()), 1);
  EXPECT_TRUE(fs::is_empty(at("saves")));
}

// Folders and a file below a folder, made and removed by their literal paths ("\\?\" first), as
// paths longer than MAX_PATH must be; the file and its folders go with the object.
class LiteralPath {
 public:
  explicit LiteralPath(const fs::path& base) : path_(L"\\\\?\\" + fs::absolute(base).wstring()) {}
  ~LiteralPath() {
    if (file_) ::DeleteFileW(path_.c_str());
    for (; made_ > 0; --made_) {
      path_.erase(path_.rfind(L'\\'));
      ::RemoveDirectoryW(path_.c_str());
    }
  }
  LiteralPath(const LiteralPath&) = delete;
  LiteralPath& operator=(const LiteralPath&) = delete;

  bool makeFolder(const std::string& name) {
    path_ += L"\\" + fs::path(name).wstring();
    if (!::CreateDirectoryW(path_.c_str(), nullptr)) return false;
    ++made_;
    return true;
  }
  bool write(const std::string& name, const std::string& bytes) {
    path_ += L"\\" + fs::path(name).wstring();
    HANDLE out = ::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    file_ = true;
    DWORD moved = 0;
    const bool wrote =
        ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &moved, nullptr) &&
        moved == bytes.size();
    ::CloseHandle(out);
    return wrote;
  }
  std::string read() const {
    HANDLE in = ::CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return {};
    std::string bytes(1 << 20, '\0');
    DWORD moved = 0;
    if (!::ReadFile(in, bytes.data(), static_cast<DWORD>(bytes.size()), &moved, nullptr)) moved = 0;
    ::CloseHandle(in);
    bytes.resize(moved);
    return bytes;
  }
  std::size_t length() const { return path_.size() - 4; }  // without "\\?\"

 private:
  std::wstring path_;
  int made_ = 0;
  bool file_ = false;
};

// A file whose full path is longer than MAX_PATH (the program says it takes such paths): its
// folders are named in full, each kept to eight and three characters by the name rules and
// found by the name typed, so the name stays within 129 characters while the path it leads to
// runs beyond 350.
TEST_F(WindowsNames, AFileBeyondMaxPathIsPatched) {
  LiteralPath target(folder.path());
  std::string name;
  for (char number = '1'; number <= '9'; ++number) {
    const std::string step = std::string("Redneck Rampage Saves Folder Number ") + number;
    ASSERT_TRUE(target.makeFolder(step)) << ::GetLastError();
    name += step + "\\";
  }
  const std::string original = gameFile(400000, UNPATCHED);
  ASSERT_TRUE(target.write("rr.exe", original)) << ::GetLastError();
  name += "rr.exe";
  ASSERT_GT(target.length(), static_cast<std::size_t>(MAX_PATH) + 90);

  const ProgramResult result = run("y", {name});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, patchedLines(upperCased(name)));
  const std::string after = target.read();
  EXPECT_TRUE(after == withSite(original, PATCHED))
      << "the site holds " << (after.size() > SITE_OFFSET ? after.substr(SITE_OFFSET, 5) : "");
}

// 1Ah ends nothing and CR LF stays two bytes, as in any binary stream.
TEST_F(WindowsNames, StandardInputIsReadAsBytes) {
  const std::string original = gameFile(400000, PATCHED);
  writeFile(at("RR.EXE"), original);
  const ProgramResult result = run("\x1A\ny\r\x1Ay", {});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + ALREADY_PATCHED + REMOVED_LINES);
  EXPECT_EQ(readFile(at("RR.EXE")), withSite(original, UNPATCHED));
}

}  // namespace
}  // namespace korvalix::testing
