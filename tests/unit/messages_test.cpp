/*
 * Pins the message table that lookupMessage reads, using two lists of rows. The first takes the
 * error constants and checks both the number each stands for and the text found under it. The
 * second asks by complete code for the pieces that a report line is joined from, the key prompt
 * and the refusal, and then for codes without an entry, which must fall back to one common text.
 */
#include "services/frame/messages.h"

#include <gtest/gtest.h>

#include "services/run_error.h"
#include "support/dialogue.h"

namespace korvalix {
namespace {

// Every error that the services raise has its own number and its own text, each text filed
// under the number that stands for it; the report's pieces and the refusal have theirs.
TEST(MessageTable, GivesEveryRaisedErrorItsOwnText) {
  // The number is written out beside the constant on purpose: a constant that moved together with
  // its table entry would still find its text, and only the comparison of the two columns would
  // notice.
  const struct {
    MessageCode raised;
    MessageCode number;
    const char* text;
  } errors[] = {
      {OUT_OF_MEMORY, 7, "Out of memory"},
      {OUT_OF_STRING_SPACE, 14, "Out of string space"},
      {DEVICE_TIMEOUT, 24, "Device timeout"},
      {DEVICE_FAULT, 25, "Device fault"},
      {OUT_OF_PAPER, 27, "Out of paper"},
      {BAD_FILE_NAME_OR_NUMBER, 52, "Bad file name or number"},
      {FILE_NOT_FOUND, 53, "File not found"},
      {BAD_FILE_MODE, 54, "Bad file mode"},
      {FILE_ALREADY_OPEN, 55, "File already open"},
      {DEVICE_IO_ERROR, 57, "Device I/O error"},
      {DISK_FULL, 61, "Disk full"},
      {INPUT_PAST_END_OF_FILE, 62, "Input past end of file"},
      {BAD_RECORD_NUMBER, 63, "Bad record number"},
      {BAD_FILE_NAME, 64, "Bad file name"},
      {TOO_MANY_FILES, 67, "Too many files"},
      {DEVICE_UNAVAILABLE, 68, "Device unavailable"},
      {PERMISSION_DENIED, 70, "Permission denied"},
      {DISK_NOT_READY, 71, "Disk not ready"},
      {DISK_MEDIA_ERROR, 72, "Disk-media error"},
      {FEATURE_UNAVAILABLE, 73, "Feature unavailable"},
      {PATH_FILE_ACCESS_ERROR, 75, "Path/File access error"},
      {PATH_NOT_FOUND, 76, "Path not found"},
      {FEATURE_REMOVED, 80, "Feature removed"},
      {DOS_MEMORY_ARENA_ERROR, 0x9803, "DOS memory-arena error"},
      {FAR_HEAP_CORRUPT, 0x9804, "Far heap corrupt"},
  };
  for (const auto& given : errors) {
    EXPECT_EQ(given.raised, given.number) << given.text;
    // Small numbers are filed under the ordinary group, so 53 is looked up as ORDINARY_GROUP | 53.
    // A number such as 0x9803 already carries its group in the high byte and goes in unchanged.
    const MessageCode code = given.number < 0x100 ? ORDINARY_GROUP | given.number : given.number;
    EXPECT_EQ(lookupMessage(code), given.text) << given.number;
  }

  // These codes are complete, so no group is added. The spaces and line breaks in the texts count,
  // because the pieces are joined as they stand.
  const struct {
    MessageCode code;
    const char* text;
  } others[] = {{0x10FF, "Unprintable error"},
                {0x8007, testing::KEY_PROMPT.c_str()},
                {0x8008, " in "},
                {0x800A, "line "},
                {0x800B, "module "},
                {0x800C, " at address "},
                {0x9400, "No line number in "},
                {0x9AFF, "\r\nrun-time error "},
                {0x9A04, "R6004\r\n- DOS 2.10 or later required"},
                // Numbers that the table does not hold.
                {0x1001, "Unprintable error"},
                {0x1045, "Unprintable error"},
                {0x10FE, "Unprintable error"},
                {0x7777, "Unprintable error"}};
  // A failing row shows its code in decimal: 0x10FE appears as 4350.
  for (const auto& given : others) EXPECT_EQ(lookupMessage(given.code), given.text) << given.code;
}

}  // namespace
}  // namespace korvalix
