#pragma once

#include <string>

namespace korvalix::testing {

// The dialogue's texts as the program prints them, each without its line end. The tests keep
// their own copy here, apart from the program's, so that a changed byte in either shows; the
// page's tests and the shell scripts read them from here too (tests/web/support/dialogue.mjs,
// tests/support/dialogue.sh), so each is one plain string literal.
inline const std::string TITLE = "KORVALIX for Redneck Rampage v1.01 by Tarvennick";
inline const std::string CREDIT =
    "Original Marlox patch made by Vandrisholt, author of the QUARN engine";
// No line end, and a blank at its end: the echo of the answer follows on the same line.
inline const std::string FIRST_PROMPT = "Do you want to patch Redneck Rampage v1.01? (Y/N) ";
// The first prompt on a screen's row, where its last blank does not show.
inline const std::string PROMPT_ROW = FIRST_PROMPT.substr(0, FIRST_PROMPT.size() - 1);
inline const std::string DEFAULT_NAME = "No patch filename specified, defaulting to RR.EXE";
// The messages printed right after the target's name.
inline const std::string NOT_FOUND_MESSAGE = " not found.";
inline const std::string PATCHED_MESSAGE = " has been patched to prevent the sound crashing bug.";
inline const std::string ALREADY_MESSAGE = " has already been patched for the sound crash bug.";
inline const std::string WRONG_VERSION_MESSAGE = " is the wrong version: NOT modifying file.";
inline const std::string NOT_APPLIED = "Patch not applied.";
inline const std::string UNDO_PROMPT = "Undo the patch? (Y/N)";
inline const std::string REMOVING = "Removing patch...";
inline const std::string SUCCESS = "Success!";
inline const std::string DONE = "Done.";
// The run-time error report's line for an ordinary error: the error's text, these words, and
// the code address ("1000:01D2") of the session's call that met it.
inline const std::string REPORT_WORDS = " in line No line number in module TOLMAREK at address ";
// Shown after a report when both standard handles are the console.
inline const std::string KEY_PROMPT = "Hit any key to return to system";

inline std::string reportLine(const std::string& text, const std::string& address) {
  return text + REPORT_WORDS + address;
}

// What the program writes on a stream: the same texts with their CR LF line ends.
inline const std::string CRLF = "\r\n";
// The banner and the first prompt, before the answer.
inline const std::string BANNER = CRLF + TITLE + CRLF + CREDIT + CRLF + CRLF + FIRST_PROMPT;
inline const std::string ANSWERED_YES = BANNER + "Y" + CRLF;
inline const std::string ANSWERED_NO = BANNER + "N" + CRLF;
inline const std::string DEFAULTING = DEFAULT_NAME + CRLF;

inline std::string notFoundLines(const std::string& name = "RR.EXE") {
  return name + NOT_FOUND_MESSAGE + CRLF + NOT_APPLIED + CRLF;
}
inline std::string patchedLine(const std::string& name = "RR.EXE") {
  return name + PATCHED_MESSAGE + CRLF;
}
inline std::string alreadyPatchedLines(const std::string& name = "RR.EXE") {
  return name + ALREADY_MESSAGE + CRLF + UNDO_PROMPT + CRLF;
}
inline std::string wrongVersionLine(const std::string& name = "RR.EXE") {
  return name + WRONG_VERSION_MESSAGE + CRLF;
}
inline const std::string ALREADY_PATCHED = alreadyPatchedLines();
inline const std::string REMOVING_LINE = REMOVING + CRLF;
inline const std::string REMOVED_LINES = REMOVING_LINE + SUCCESS + CRLF + DONE + CRLF;

// The report of an ordinary error on a stream, at the code address of the call that failed.
inline std::string reportAt(const std::string& text, const std::string& address) {
  return CRLF + reportLine(text, address) + CRLF;
}
// The same at the offset in segment 1000h, where the program on every host but DOS places the
// session's code.
inline std::string report(const std::string& text, const std::string& offset) {
  return reportAt(text, "1000:" + offset);
}
// The key prompt on a stream, after the report: an empty line, then the prompt.
inline const std::string KEY_PROMPT_LINES = CRLF + KEY_PROMPT + CRLF;
// The texts of the run-time errors under their numbers, as a report prints them: the ordinary
// errors (1 to 255, whose text the report takes from group 10h) and the fatal ones of the
// memory management (whole codes). The shell scripts read them through dialogue.sh, one row a
// line.
struct ErrorText {
  int number;
  const char* text;
};
inline constexpr ErrorText ERROR_TEXTS[] = {
    {7, "Out of memory"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {80, "Feature removed"},
    {255, "Unprintable error"},
    {0x9803, "DOS memory-arena error"},
    {0x9804, "Far heap corrupt"},
};

// The start's refusal of a DOS older than 2.10, with no line end after it.
inline const std::string REFUSAL =
    CRLF + "run-time error R6004" + CRLF + "- DOS 2.10 or later required";

}  // namespace korvalix::testing
