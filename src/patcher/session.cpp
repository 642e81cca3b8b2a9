#include "patcher/session.h"

#include "patcher/call_site.h"
#include "patcher/error_trap.h"
#include "patcher/patch_site.h"
#include "patcher/target_name.h"

namespace korvalix {

namespace {

constexpr std::string_view CONFIRM_PROMPT = "Do you want to patch Redneck Rampage v1.01? (Y/N) ";

// The session's steps, and what they share: the services, the session's two texts and its trap.
class PatchSession {
 public:
  explicit PatchSession(const SessionServices& services)
      : console_(services.console),
        channels_(services.channels),
        location_(services.location),
        errorTrap_(services.trapping),
        end_(services.end) {}

  void run(const Text& commandTail);

 private:
  KeyChoice askYesNo(CallSite site);
  void resolveTargetName(const Text& commandTail);
  bool testTargetExists();
  void reportNotFound();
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
  SessionEnd& end_;
};

void PatchSession::printText(CallSite site, std::string_view text) {
  at(site);
  console_.printText(text);
}

void PatchSession::printLine(CallSite site, std::string_view text) {
  at(site);
  console_.printLine(text);
}

void PatchSession::run(const Text& commandTail) {
  printLine(CallSite::BannerFirstBlank, "");
  printLine(CallSite::BannerTitle, "KORVALIX for Redneck Rampage v1.01 by Tarvennick");
  printLine(CallSite::BannerCredit,
            "Original Marlox patch made by Vandrisholt, author of the QUARN engine");
  printLine(CallSite::BannerLastBlank, "");

  printText(CallSite::ConfirmPrompt, CONFIRM_PROMPT);
  if (askYesNo(CallSite::ConfirmKey) != KeyChoice::Yes) {
    printLine(CallSite::ConfirmEchoNo, "N");
    end_ = SessionEnd::Declined;
    at(CallSite::SessionEnd);
    return;
  }
  printLine(CallSite::ConfirmEchoYes, "Y");

  resolveTargetName(commandTail);
  if (testTargetExists()) {
    // The session creates no file: a target that went away since the existence test is not
    // made again, empty, but reported as not found.
    at(CallSite::UpdateOpen);
    channels_.openForUpdate(TARGET_CHANNEL, targetName_, MissingFile::Refuse);

    // readAt fills as many bytes as the text holds: five blanks make it read the whole site.
    workText_.assign(SITE_LENGTH, ' ');
    at(CallSite::SiteRead);
    channels_.readAt(TARGET_CHANNEL, PATCH_POSITION, workText_);

    switch (classifySite(workText_)) {
      case SiteState::Unpatched:
        applyPatch();
        break;
      case SiteState::Patched:
        offerUndo();
        break;
      case SiteState::Foreign:
        printText(CallSite::WrongVersionName, targetName_);
        printLine(CallSite::WrongVersionMessage, " is the wrong version: NOT modifying file.");
        end_ = SessionEnd::WrongVersion;
        at(CallSite::WrongVersionClose);
        channels_.closeChannel(TARGET_CHANNEL);
        break;
    }
  }
  at(CallSite::SessionEnd);
}

KeyChoice PatchSession::askYesNo(CallSite site) {
  for (;;) {
    at(site);
    workText_ = upperCased(console_.readKey());
    if (workText_ == "N") return KeyChoice::No;
    if (workText_ == "Y") return KeyChoice::Yes;
    if (workText_ == "\x1B") return KeyChoice::Escape;
  }
}

void PatchSession::resolveTargetName(const Text& commandTail) {
  at(CallSite::TargetName);
  targetName_ = nameFromCommandTail(commandTail);
  if (targetName_.empty()) {
    targetName_ = DEFAULT_TARGET;
    printLine(CallSite::DefaultNameMessage, "No patch filename specified, defaulting to RR.EXE");
  }
}

// Opens the target for reading and closes it again; any ordinary RunError meanwhile means the
// target is not there for us. Because this runs before the update open, a missing target is
// reported and never created.
bool PatchSession::testTargetExists() {
  return errorTrap_.guard(
      [this] {
        at(CallSite::ExistenceOpen);
        channels_.openForReading(TARGET_CHANNEL, targetName_);
        at(CallSite::ExistenceClose);
        channels_.closeChannel(TARGET_CHANNEL);
      },
      [this] { reportNotFound(); });
}

void PatchSession::reportNotFound() {
  printText(CallSite::NotFoundName, targetName_);
  printLine(CallSite::NotFoundMessage, " not found.");
  printLine(CallSite::NotApplied, "Patch not applied.");
  end_ = SessionEnd::NotFound;
}

void PatchSession::applyPatch() {
  workText_ = PATCHED_BYTES;
  at(CallSite::PatchWrite);
  channels_.writeAt(TARGET_CHANNEL, PATCH_POSITION, workText_);
  printText(CallSite::PatchedName, targetName_);
  printLine(CallSite::PatchedMessage, " has been patched to prevent the sound crashing bug.");
  end_ = SessionEnd::Patched;
  at(CallSite::PatchClose);
  channels_.closeChannel(TARGET_CHANNEL);
}

void PatchSession::offerUndo() {
  printText(CallSite::AlreadyPatchedName, targetName_);
  printLine(CallSite::AlreadyPatchedMessage, " has already been patched for the sound crash bug.");
  printLine(CallSite::UndoPrompt, "Undo the patch? (Y/N)");
  if (askYesNo(CallSite::UndoKey) == KeyChoice::Yes) {
    removePatch();
    return;
  }
  end_ = SessionEnd::PatchKept;
  at(CallSite::UndoDeclinedClose);
  channels_.closeChannel(TARGET_CHANNEL);
}

// Channel 1 stays open on this path; the program's end closes it.
void PatchSession::removePatch() {
  printLine(CallSite::RemovingMessage, "Removing patch...");
  workText_ = UNPATCHED_BYTES;
  at(CallSite::RemovalWrite);
  channels_.writeAt(TARGET_CHANNEL, PATCH_POSITION, workText_);
  at(CallSite::RemovalReadBack);
  channels_.readAt(TARGET_CHANNEL, PATCH_POSITION, workText_);
  const bool confirmed = workText_ == UNPATCHED_BYTES;
  if (confirmed) printLine(CallSite::SuccessMessage, "Success!");
  printLine(CallSite::DoneMessage, "Done.");
  end_ = confirmed ? SessionEnd::PatchRemoved : SessionEnd::RemovalUnconfirmed;
}

}  // namespace

void runPatchSession(const SessionServices& services) {
  PatchSession(services).run(services.commandTail);
}

}  // namespace korvalix
