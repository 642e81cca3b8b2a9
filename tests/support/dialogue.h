#pragma once

#include <string>

namespace korvalix::testing {

// What the program writes on a stream, as the tests expect it.
inline const std::string BANNER =
    "\r\nKORVALIX for Redneck Rampage v1.01 by Tarvennick\r\n"
    "Original Marlox patch made by Vandrisholt, author of the QUARN engine\r\n\r\n"
    "Do you want to patch Redneck Rampage v1.01? (Y/N) ";
inline const std::string DEFAULTING = "No patch filename specified, defaulting to RR.EXE\r\n";
inline const std::string ALREADY_PATCHED =
    "RR.EXE has already been patched for the sound crash bug.\r\nUndo the patch? (Y/N)\r\n";

// The run-time error report of an ordinary error, at the offset of the call that failed.
inline std::string report(const std::string& text, const std::string& offset) {
  return "\r\n" + text + " in line No line number in module TOLMAREK at address 1000:" + offset +
         "\r\n";
}

}  // namespace korvalix::testing
