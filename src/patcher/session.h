#pragma once

#include <cstdint>
#include <string_view>

#include "patcher/call_site.h"
#include "patcher/patch_site.h"
#include "services/channel/channel.h"
#include "services/console/console.h"
#include "services/text.h"

namespace korvalix {

enum class KeyChoice : std::uint8_t { Yes, No, Escape };

inline constexpr std::string_view DEFAULT_TARGET = "RR.EXE";
inline constexpr int TARGET_CHANNEL = 1;

// The guard around the existence test: while set, an ordinary RunError goes to the not-found
// handler; while the handler runs, it takes nothing more.
struct ErrorTrap {
  bool set = false;
  bool handlerRunning = false;
};

// The whole dialogue, from the banner to the last message. Every path through it finishes the
// run; a RunError outside the existence test leaves it for the frame's report.
class PatchSession {
 public:
  PatchSession(Console& console, ChannelService& channels, SessionLocation& location)
      : console_(console), channels_(channels), location_(location) {}

  void runPatchSession(const Text& commandTail);

  const Text& targetName() const { return targetName_; }

 private:
  KeyChoice askYesNo(CallSite site);
  void resolveTargetName(const Text& commandTail);
  bool testTargetExists();
  void reportNotFound();
  SiteState classify() const { return classifySite(workText_); }
  void applyPatch();
  void offerUndo();
  void removePatch();

  void printText(CallSite site, std::string_view text);
  void printLine(CallSite site, std::string_view text);

  Console& console_;
  ChannelService& channels_;
  SessionLocation& location_;
  Text targetName_;
  Text workText_;
  ErrorTrap errorTrap_;
};

}  // namespace korvalix
