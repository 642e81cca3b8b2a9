// The Windows host of the channel, on the real file system in a temporary folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/channel_host_contract.h"
#include "services/channel/channel_host_win32.h"
#include "services/wide_text_win32.h"
#include "support/temporary_folder.h"

namespace korvalix {
namespace {

namespace fs = std::filesystem;

// Runs a table of Windows errors through hostErrorOf. Failed rows carry a DOS error code and
// Critical rows a critical-error code. The extended value is mostly the Windows number itself, but
// a name that is too long, a full disk and an invalid parameter are folded into 03h, 01h and 01h.
TEST(WindowsHostErrors, StandForTheDosConditions) {
  const struct {
    DWORD error;
    HostStatus::Kind kind;
    std::uint8_t code;
    // Finer than the code: access denied, a sharing violation and a lock violation all give
    // DOS_ACCESS_DENIED, and only 05h, 20h and 21h tell them apart.
    std::uint8_t extended;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, HostStatus::Kind::Failed, DOS_FILE_NOT_FOUND, 0x02},
      {ERROR_PATH_NOT_FOUND, HostStatus::Kind::Failed, DOS_PATH_NOT_FOUND, 0x03},
      {ERROR_FILENAME_EXCED_RANGE, HostStatus::Kind::Failed, DOS_PATH_NOT_FOUND, 0x03},
      {ERROR_TOO_MANY_OPEN_FILES, HostStatus::Kind::Failed, DOS_NO_HANDLE_LEFT, 0x04},
      {ERROR_ACCESS_DENIED, HostStatus::Kind::Failed, DOS_ACCESS_DENIED, 0x05},
      {ERROR_SHARING_VIOLATION, HostStatus::Kind::Failed, DOS_ACCESS_DENIED, 0x20},
      {ERROR_LOCK_VIOLATION, HostStatus::Kind::Failed, DOS_ACCESS_DENIED, 0x21},
      {ERROR_CANNOT_MAKE, HostStatus::Kind::Failed, DOS_ACCESS_DENIED, 0x52},
      {ERROR_INVALID_DRIVE, HostStatus::Kind::Critical, CRITICAL_BAD_UNIT, 15},
      {ERROR_WRITE_PROTECT, HostStatus::Kind::Critical, CRITICAL_WRITE_PROTECT, 19},
      {ERROR_BAD_UNIT, HostStatus::Kind::Critical, CRITICAL_BAD_UNIT, 20},
      {ERROR_NOT_READY, HostStatus::Kind::Critical, CRITICAL_NOT_READY, 21},
      {ERROR_BAD_COMMAND, HostStatus::Kind::Critical, CRITICAL_GENERAL_FAILURE, 22},
      {ERROR_NOT_DOS_DISK, HostStatus::Kind::Critical, CRITICAL_MEDIA_TYPE, 26},
      {ERROR_OUT_OF_PAPER, HostStatus::Kind::Critical, CRITICAL_OUT_OF_PAPER, 28},
      {ERROR_WRITE_FAULT, HostStatus::Kind::Critical, CRITICAL_WRITE_FAULT, 29},
      {ERROR_READ_FAULT, HostStatus::Kind::Critical, CRITICAL_GENERAL_FAILURE, 30},
      {ERROR_GEN_FAILURE, HostStatus::Kind::Critical, CRITICAL_GENERAL_FAILURE, 31},
      {ERROR_HANDLE_DISK_FULL, HostStatus::Kind::Failed, DOS_INVALID_FUNCTION, 0x01},
      {ERROR_INVALID_PARAMETER, HostStatus::Kind::Failed, DOS_INVALID_FUNCTION, 0x01},
  };
  for (const auto& given : cases) {
    const HostError mapped = hostErrorOf(given.error, false);
    EXPECT_EQ(mapped.status.kind, given.kind) << given.error;
    EXPECT_EQ(mapped.status.code, given.code) << given.error;
    EXPECT_EQ(mapped.extended, given.extended) << given.error;
  }
  // The second argument says whether the failure was on a character device; the status carries it
  // on in onCharDevice.
  EXPECT_TRUE(hostErrorOf(ERROR_NOT_READY, true).status.onCharDevice);
}

// The device is matched on the whole part before the dot, with trailing blanks dropped: "NUL .EXE"
// is NUL, but "NULL" and "XNUL" are ordinary names. ".NUL" has nothing before its dot, and COM0 is
// not a reserved number. An empty answer means that the name is no device.
TEST(WindowsReservedNames, AreTheDevicesWhateverTheExtension) {
  const struct {
    const char* canonical;
    const char* device;
  } cases[] = {
      {"NUL", "NUL"}, {"NUL.TXT", "NUL"}, {"NUL .EXE", "NUL"}, {"CON", "CON"},     {"AUX", "AUX"},
      {"PRN", "PRN"}, {"COM1", "COM1"},   {"COM9.X", "COM9"},  {"LPT1", "LPT1"},   {"LPT9", "LPT9"},
      {"COM0", ""},   {"LPT", ""},        {"NULL", ""},        {"CONFIG.SYS", ""}, {"RR.EXE", ""},
      {"XNUL", ""},   {".NUL", ""},
  };
  for (const auto& given : cases) EXPECT_EQ(reservedDeviceOf(given.canonical), given.device);
}

class WindowsHostFiles : public ::testing::Test {
 protected:
  // The host takes UTF-8. Going through the wide form keeps names that the system's ANSI code page
  // may lack, such as the Japanese one below.
  Text hostPath(const fs::path& path) const { return utf8FromWide(path.wstring()); }
  // Binary mode keeps LF from growing into CR LF. The unnamed stream closes at the end of the
  // statement, so the host can open the file straight afterwards.
  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // In text mode 1Ah would end the reading and CR LF would shrink to LF, which would hide what the
  // host really wrote.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Has to be declared before folder, which is bound to its path. The host comes last and so is
  // destroyed first, before the temporary folder.
  testing::TemporaryFolder temporary;
  const fs::path& folder = temporary.path();
  WindowsChannelHost host;
};

TEST_F(WindowsHostFiles, ListsEachFolderByTheLongNamesInUtf8) {
  fs::create_directories(folder / L"Redneck Rampage");
  fs::create_directories(folder / L"\u0418\u0433\u0440\u044B");
  fs::create_directories(folder / "empty");
  write(folder / L"\u30B2\u30FC\u30E0.exe", "x");
  std::vector<Text> names;
  ASSERT_TRUE(host.listDirectory(hostPath(folder), names).ok());
  // Sorting makes the check independent of the order in which the host lists. By bytes, 'R' (52h)
  // comes before 'e' (65h), and both before the UTF-8 lead bytes D0h and E3h.
  std::sort(names.begin(), names.end());
  const std::vector<Text> expected = {"Redneck Rampage", "empty",
                                      "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B",
                                      "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.exe"};
  // An exact match, so the "." and ".." entries that Windows reports for a folder must not come
  // through.
  EXPECT_EQ(names, expected);

  names.clear();
  // An empty folder is a success without names, unlike the missing folder below.
  EXPECT_TRUE(host.listDirectory(hostPath(folder / "empty"), names).ok());
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(
      host.listDirectory(hostPath(folder / "missing"), names).failedWith(DOS_PATH_NOT_FOUND));
  EXPECT_TRUE(host.listDirectory(hostPath(folder / L"\u30B2\u30FC\u30E0.exe"), names)
                  .failedWith(DOS_PATH_NOT_FOUND));
}

TEST_F(WindowsHostFiles, TransfersMoveTheBytesAsTheyAre) {
  // The length is given because the text holds a 00h: without it the string would end after seven
  // bytes. LF, 1Ah and CR LF are there because a text-mode transfer would change them.
  const std::string bytes("a\nb\x1A\r\nc\0d", 9);
  const Text path = hostPath(folder / "RR.EXE");
  // Sixteen bytes, so that nine written at offset 4 leave four dashes before them and three after.
  write(folder / "RR.EXE", std::string(16, '-'));
  HostHandle handle = -1;
  ASSERT_TRUE(host.openHostPath(path, HostAccess::ReadWrite, handle).ok());
  std::size_t moved = 0;
  ASSERT_TRUE(host.seek(handle, 4).ok());
  ASSERT_TRUE(host.write(handle, bytes.data(), bytes.size(), moved).ok());
  EXPECT_EQ(moved, bytes.size());

  std::string back(9, ' ');
  // The write left the position at 13, so reading the same bytes back needs another seek.
  ASSERT_TRUE(host.seek(handle, 4).ok());
  ASSERT_TRUE(host.read(handle, back.data(), back.size(), moved).ok());
  EXPECT_EQ(moved, back.size());
  EXPECT_EQ(back, bytes);
  // Beyond the end nothing moves, and nothing fails.
  ASSERT_TRUE(host.seek(handle, 100).ok());
  // moved still holds 9 from the read before, so the 0 below must come from this call.
  ASSERT_TRUE(host.read(handle, back.data(), back.size(), moved).ok());
  EXPECT_EQ(moved, 0u);
  DeviceInfo info;
  ASSERT_TRUE(host.deviceInfo(handle, info).ok());
  EXPECT_FALSE(info.isCharDevice);
  EXPECT_TRUE(host.close(handle).ok());
  // Also shows that the seek to 100 did not lengthen the file.
  EXPECT_EQ(read(folder / "RR.EXE"), "----" + bytes + "---");
}

TEST_F(WindowsHostFiles, OpensNoFolderAndCreatesOverNothing) {
  fs::create_directories(folder / "DIR");
  write(folder / "RR.EXE", "keep");
  HostHandle handle = -1;
  // A folder that exists is refused with access denied, not reported as missing.
  EXPECT_TRUE(host.openHostPath(hostPath(folder / "DIR"), HostAccess::Read, handle)
                  .failedWith(DOS_ACCESS_DENIED));
  EXPECT_TRUE(host.openHostPath(hostPath(folder / "NONE"), HostAccess::Read, handle)
                  .failedWith(DOS_FILE_NOT_FOUND));
  EXPECT_TRUE(host.openHostPath(hostPath(folder / "NO" / "RR.EXE"), HostAccess::Read, handle)
                  .failedWith(DOS_PATH_NOT_FOUND));

  // Creating over an existing file succeeds and hands out a handle, but does not truncate: "keep"
  // is still there. A caller cannot count on creation to empty a file.
  ASSERT_TRUE(host.createHostPath(hostPath(folder / "RR.EXE"), handle).ok());
  EXPECT_TRUE(host.close(handle).ok());
  EXPECT_EQ(read(folder / "RR.EXE"), "keep");

  ASSERT_TRUE(host.createHostPath(hostPath(folder / "NEW.EXE"), handle).ok());
  EXPECT_TRUE(host.close(handle).ok());
  EXPECT_TRUE(fs::exists(folder / "NEW.EXE"));
  EXPECT_EQ(fs::file_size(folder / "NEW.EXE"), 0u);
}

// The host's words go with each failure as a copy: the next failure does not change them.
TEST_F(WindowsHostFiles, EachFailureKeepsItsOwnWords) {
  HostHandle handle = NO_HOST_HANDLE;
  const HostStatus missing = host.openHostPath(hostPath(folder / "NONE"), HostAccess::Read, handle);
  const HostStatus noFolder =
      host.openHostPath(hostPath(folder / "NO" / "RR.EXE"), HostAccess::Read, handle);
  // Read only after the second failure: had both statuses pointed into one shared buffer, this one
  // would now say 3.
  EXPECT_STREQ(missing.hostDetail.text(), "system error 2");
  EXPECT_STREQ(noFolder.hostDetail.text(), "system error 3");
}

TEST_F(WindowsHostFiles, AFileOpenElsewhereWithoutSharingIsASharingViolation) {
  write(folder / "RR.EXE", "game");
  // FILE_SHARE_READ lets others read but not write, so the host's ReadWrite open must fail while
  // its Read open goes through.
  HANDLE running = ::CreateFileW((folder / "RR.EXE").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(running, INVALID_HANDLE_VALUE);
  HostHandle handle = -1;
  EXPECT_TRUE(host.openHostPath(hostPath(folder / "RR.EXE"), HostAccess::ReadWrite, handle)
                  .failedWith(DOS_ACCESS_DENIED));
  // A folder is refused with DOS_ACCESS_DENIED as well; the extended error is what shows that
  // another holder is the cause.
  EXPECT_EQ(host.extendedError(), EXTENDED_SHARING_VIOLATION);
  ASSERT_TRUE(host.openHostPath(hostPath(folder / "RR.EXE"), HostAccess::Read, handle).ok());
  host.close(handle);
  ::CloseHandle(running);
}

TEST_F(WindowsHostFiles, NulIsACharacterDeviceThatGivesNothing) {
  const Text device = host.reservedDevicePath("NUL.TXT");
  HostHandle handle = -1;
  ASSERT_TRUE(host.openHostPath(device, HostAccess::ReadWrite, handle).ok()) << device;
  DeviceInfo info;
  ASSERT_TRUE(host.deviceInfo(handle, info).ok());
  EXPECT_TRUE(info.isCharDevice);
  // A console is a character device too, so this flag is needed to tell NUL from it.
  EXPECT_FALSE(info.isConsoleOutput);
  char bytes[5] = {};
  // Starts at a value that the read cannot give, so the 0 below proves that the call sets it.
  std::size_t moved = 9;
  ASSERT_TRUE(host.read(handle, bytes, sizeof bytes, moved).ok());
  EXPECT_EQ(moved, 0u);
  ASSERT_TRUE(host.write(handle, bytes, sizeof bytes, moved).ok());
  // NUL swallows what it is given but reports it all as written, so a caller sees no short write.
  EXPECT_EQ(moved, sizeof bytes);
  EXPECT_TRUE(host.close(handle).ok());
  EXPECT_TRUE(host.reservedDevicePath("RR.EXE").empty());
}

// Drives are the real ones; "X:" alone is that drive's current directory.
TEST_F(WindowsHostFiles, DrivesAndTheirCurrentDirectories) {
  // Restores the current directory even when an ASSERT leaves the test early. As a local it is
  // destroyed before the fixture's temporary folder, which Windows could not remove while it is
  // the process's current directory.
  struct Back {
    fs::path to = fs::current_path();
    ~Back() { fs::current_path(to); }
  } back;
  fs::current_path(folder);
  int drive = 0;
  ASSERT_TRUE(host.currentDrive(drive).ok());
  const std::wstring here = fs::current_path().wstring();
  // Drives count from A as 1. Clearing bit 20h makes the letter upper case: 'c' (63h) becomes 43h,
  // and 43h - 41h + 1 is 3.
  EXPECT_EQ(drive, (here[0] & ~0x20) - L'A' + 1);
  EXPECT_TRUE(host.checkDrive(drive).ok());
  // '@' is the character before 'A', so drive 3 gives 'C' and the root "C:\".
  EXPECT_EQ(host.driveRoot(drive), std::string(1, static_cast<char>('@' + drive)) + ":\\");

  std::vector<Text> components;
  ASSERT_TRUE(host.currentDirectory(drive, components).ok());
  Text joined = host.driveRoot(drive);
  for (std::size_t i = 0; i < components.size(); ++i) {
    // The root already ends in a backslash, so the first component gets none.
    joined += (i == 0 ? "" : "\\") + components[i];
  }
  EXPECT_EQ(joined, hostPath(fs::current_path()));

  const DWORD present = ::GetLogicalDrives();
  for (int letter = 1; letter <= 26; ++letter) {
    // Bit 0 of the mask is drive A, so drive 3 is looked up at bit 2.
    EXPECT_EQ(host.checkDrive(letter).ok(), (present & (1u << (letter - 1))) != 0) << letter;
  }
  EXPECT_FALSE(host.checkDrive(0).ok());
  EXPECT_FALSE(host.checkDrive(27).ok());

  // Another drive keeps a current directory of its own.
  for (int other = 1; other <= 26; ++other) {
    // Takes the first other drive that is ready; the test returns after checking that one.
    if (other == drive || !host.checkDrive(other).ok()) continue;
    // Windows keeps the current directory of each drive in an environment variable named like
    // "=D:". Setting it directly gives the other drive a directory without changing to it.
    const std::wstring name{L'=', static_cast<wchar_t>(L'@' + other), L':'};
    const std::wstring root{static_cast<wchar_t>(L'@' + other), L':', L'\\'};
    ::SetEnvironmentVariableW(name.c_str(), (root + L"Games\\Redneck").c_str());
    ASSERT_TRUE(host.currentDirectory(other, components).ok());
    // components still held the first drive's directory, so exactly two entries show that the call
    // replaces the list and does not append to it.
    EXPECT_EQ(components, (std::vector<Text>{"Games", "Redneck"}));
    ::SetEnvironmentVariableW(name.c_str(), nullptr);
    // With the variable deleted, the drive falls back to its root, which has no components.
    ASSERT_TRUE(host.currentDirectory(other, components).ok());
    EXPECT_TRUE(components.empty());
    return;
  }
  // Reached only when no other drive is ready; the checks on the current drive have run by then.
  GTEST_SKIP() << "no second drive";
}

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, ChannelHostContract, FolderFiles<WindowsChannelHost>);
}  // namespace testing

}  // namespace korvalix
