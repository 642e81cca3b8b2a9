#include "services/frame/frame.h"

#include <string_view>

#include "services/channel/channel.h"
#include "services/console/console.h"
#include "services/frame/messages.h"
#include "services/frame/report.h"
#include "services/run_error.h"

namespace korvalix {

namespace {

constexpr int EXIT_KEY_PASSES = 200;
constexpr int EXIT_KEY_STEPS = 1000;

class ProgramFrame {
 public:
  ProgramFrame(const Platform& platform, int dosMajor)
      : platform_(platform),
        console_(platform.console, platform.screen),
        channels_(platform.channel, dosMajor) {}

  int run(void (*runPatchSession)(const SessionServices&));

 private:
  int endProgram() { return finishProgram(EXIT_NORMAL, false); }
  int reportRunError(const RunError& error);
  int finishProgram(int status, bool afterOrdinaryReport);
  void writeReport(const RunError& error);
  void waitForExitKey(bool afterReport);
  void writeText(std::string_view text);
  void writeLineEnd();

  const Platform& platform_;
  Console console_;
  ChannelService channels_;
  SessionLocation location_;
  Trapping trapping_;
  SessionEnd sessionEnd_ = SessionEnd::Unfinished;
  MessageCode reported_ = 0;  // the last error reported
};

int ProgramFrame::run(void (*runPatchSession)(const SessionServices&)) {
  platform_.frame.installHandlers();
  RunError error;
  if (!trapRunError(
          [this] {
            platform_.frame.prepareMemory();
            console_.initConsole();
          },
          error)) {
    // The session has not started: the error's text alone, and a normal end.
    writeText(lookupMessage(errorMessage(error.code())));
    return finishProgram(EXIT_NORMAL, false);
  }
  trapping_.enabled = true;
  const bool returned = trapRunError(
      [&] {
        const Text commandTail = platform_.frame.commandTail();
        runPatchSession(
            SessionServices{console_, channels_, commandTail, location_, trapping_, sessionEnd_});
      },
      error);
  if (!returned) return reportRunError(error);
  return endProgram();
}

int ProgramFrame::reportRunError(const RunError& error) {
  writeReport(error);
  return finishProgram(EXIT_AFTER_REPORT, error.isOrdinary());
}

// The end: trapping off for good, close what is still open (an error there is reported and the
// end starts over), the key prompt after an ordinary error's report on the console, then the
// console's last step.
int ProgramFrame::finishProgram(int status, bool afterOrdinaryReport) {
  trapping_.enabled = false;
  RunError error;
  while (!trapRunError([this] { channels_.closeAllChannels(); }, error)) {
    writeReport(error);
    status = EXIT_AFTER_REPORT;
    afterOrdinaryReport = error.isOrdinary();
  }
  const ConsoleState& console = console_.state();
  const bool bothOnConsole = console.inputRoute == InputRoute::KeyboardInput &&
                             console.outputRoute == OutputRoute::ScreenOutput;
  const bool reportPrompt = afterOrdinaryReport && bothOnConsole;
  if (reportPrompt || platform_.frame.consoleClosesAtEnd()) waitForExitKey(reportPrompt);
  platform_.frame.tellEnd(status, sessionEnd_, reported_);
  console_.restoreConsole();
  platform_.frame.restoreHandlers();
  return status;
}

void ProgramFrame::writeReport(const RunError& error) {
  sessionEnd_ = SessionEnd::Unfinished;  // the report, not the session, ends the run
  reported_ = error.code();
  writeLineEnd();
  writeText(reportLine(error, CodeAddress{platform_.frame.sessionSegment(), location_.offset}));
  writeLineEnd();
}

// After a report the key prompt's own wait; at any other end, the wait before the window
// closes.
void ProgramFrame::waitForExitKey(bool afterReport) {
  writeLineEnd();
  writeText(lookupMessage(HIT_ANY_KEY));
  // A fixed busy wait: no clock is read, so its length is the machine's. Each step does
  // nothing, but the compiler may not leave it out.
  for (int pass = 0; pass < EXIT_KEY_PASSES; ++pass) {
    for (int step = 0; step < EXIT_KEY_STEPS; ++step) asm volatile("" ::: "memory");
  }
  // Keys typed before the prompt do not answer it, and nothing of the key that does is left. A
  // keyboard that has gone gives no key: the end goes on without one.
  RunError gone;
  trapRunError(
      [&] {
        if (afterReport) {
          platform_.screen.readExitKey();
        } else {
          platform_.screen.readClosingKey();
        }
      },
      gone);
  platform_.screen.discardKeys();
  writeLineEnd();
}

void ProgramFrame::writeText(std::string_view text) { console_.writeDirect(text); }

void ProgramFrame::writeLineEnd() { writeText("\r\n"); }

}  // namespace

int startProgram(const Platform& platform, void (*runPatchSession)(const SessionServices&)) {
  const DosVersion version = platform.frame.dosVersion();
  if (version.major < 2) return EXIT_NORMAL;  // DOS 1: back at once, writing nothing
  if ((version.major << 8 | version.minor) < 0x020A) {
    for (MessageCode code : {REFUSAL_LEAD_IN, REFUSAL_DOS_VERSION}) {
      for (char byte : lookupMessage(code)) platform.console.writeDirect(byte);
    }
    return EXIT_AFTER_REPORT;
  }
  ProgramFrame frame(platform, version.major);
  return frame.run(runPatchSession);
}

}  // namespace korvalix
