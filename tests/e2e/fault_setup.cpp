/*
 * Builds the report of a failed run, the segment fixed at 1000, the offset the caller's.
 */
#include "e2e/fault_setup.h"

namespace korvalix::testing {

std::string report(const std::string& text, const std::string& offset) {
  return "\r\n" + text + " in line No line number in module TOLMAREK at address 1000:" + offset +
         "\r\n";
}

}  // namespace korvalix::testing
