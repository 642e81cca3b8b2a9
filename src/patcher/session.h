#pragma once

#include <cstdint>
#include <string_view>

#include "patcher/call_site.h"
#include "patcher/error_trap.h"
#include "patcher/patch_site.h"
#include "services/channel/channel.h"
#include "services/console/console.h"
#include "services/frame/program_session.h"
#include "services/text.h"

namespace korvalix {

enum class KeyChoice : std::uint8_t { Yes, No, Escape };

inline constexpr std::string_view DEFAULT_TARGET = "RR.EXE";
inline constexpr int TARGET_CHANNEL = 1;

// The whole dialogue, from the banner to the last message. Every path through it finishes the
// run; a RunError outside the existence test leaves it for the frame's report.
class PatchSession {
 public:
  explicit PatchSession(const SessionServices& services)
      : console_(services.console),
        channels_(services.channels),
        location_(services.location),
        errorTrap_(services.trapping) {}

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

  void at(CallSite site) { location_.offset = static_cast<std::uint16_t>(site); }
  void printText(CallSite site, std::string_view text);
  void printLine(CallSite site, std::string_view text);

  Console& console_;
  ChannelService& channels_;
  SessionLocation& location_;
  Text targetName_;
  Text workText_;
  ErrorTrap errorTrap_;
};

// The patch session as the program's frame runs it.
class PatchProgram final : public ProgramSession {
 public:
  void runSession(SessionServices& services) override {
    PatchSession session(services);
    session.runPatchSession(services.commandTail);
  }
};

}  // namespace korvalix
