#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "services/frame/frame_host_win32.h"

namespace korvalix {
namespace {

// The tail is made of the arguments as the system parses them: a dropped file's quoted path is
// the path without its quotes.
TEST(WindowsCommandTail, IsEachParsedArgumentAfterABlank) {
  const struct {
    const wchar_t* commandLine;
    std::string tail;
  } cases[] = {
      {L"korvalix.exe", ""},
      {L"\"C:\\Program Files\\korvalix.exe\"", ""},
      {L"korvalix rr.exe", " rr.exe"},
      {L"korvalix  my   game.exe", " my game.exe"},
      {L"\"C:\\Tools\\korvalix.exe\" \"C:\\Games\\Redneck Rampage\\RR.EXE\"",
       " C:\\Games\\Redneck Rampage\\RR.EXE"},
      {L"korvalix \"   rr.exe\"", "    rr.exe"},
      {L"korvalix \"\"", " "},
      {L"korvalix a\\\"b C:\\Games\\", " a\"b C:\\Games\\"},
      {L"korvalix \u30B2\u30FC\u30E0\\rr.exe", " \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\\rr.exe"},
  };
  for (const auto& given : cases) {
    EXPECT_EQ(commandTailOf(given.commandLine), given.tail);
  }
}

// A standard handle that is not there, or names nothing, would be a number that a file opened
// later could get: console text would then go into the target.
TEST(WindowsStandardHandles, OneThatIsNotThereBecomesTheNullDevice) {
  const HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
  for (HANDLE missing : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE,
                         reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(0x7FF0))}) {
    ::SetStdHandle(STD_OUTPUT_HANDLE, missing);
    fillMissingStandardHandles();
    const HANDLE now = ::GetStdHandle(STD_OUTPUT_HANDLE);
    EXPECT_NE(now, missing);
    EXPECT_EQ(::GetFileType(now), static_cast<DWORD>(FILE_TYPE_CHAR));
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(now, "x", 1, &written, nullptr));
    ::CloseHandle(now);
  }
  ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
  fillMissingStandardHandles();
  EXPECT_EQ(::GetStdHandle(STD_OUTPUT_HANDLE), saved);  // one that is there stays
}

}  // namespace
}  // namespace korvalix
