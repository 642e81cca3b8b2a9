#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/cleanup_watch.h"
#include "support/temporary_folder.h"

namespace korvalix::testing {

// A terminal test's temporary folder: it goes with the object, and with the test's process
// however that ends, killed by CTest's time-out included.
class TerminalFolder {
 public:
  TerminalFolder();
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  TemporaryFolder folder_;
  CleanupWatch removal_;
};

// What tmux says of the pane's cursor and scrolling region (rows and columns from 0).
struct PaneCursor {
  bool visible = false;
  int column = 0;
  int row = 0;
  int regionTop = 0;
  int regionBottom = 0;
};

// A real terminal of its own for one test: a tmux server on a private socket with one pane of
// the given size, running a shell script. The server, and what its pane runs, go with the
// object, whatever happened, and with the test's process however that ends.
class TerminalSession {
 public:
  // Whether tmux can be run here at all.
  static bool available();

  TerminalSession(const std::filesystem::path& folder, int columns, int rows,
                  const std::string& script);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool started() const { return started_; }
  // One key by its tmux name ("y", "Escape", "Up", "F1", "M-n", "C-c"), sent on its own.
  void sendKey(const std::string& key);
  // Keys sent in one go, as a terminal sends what is typed or pasted quickly; a word that names
  // no key is sent as its characters ("echo hello").
  void sendKeys(const std::vector<std::string>& keys);
  // The window becomes this size, as when the user drags its edge; returns once the pane's
  // terminal has it (and what runs there has been told).
  bool resize(int columns, int rows);
  // The pane's rows as text, trailing blanks dropped.
  std::vector<std::string> rows() const;
  std::string screen() const;
  PaneCursor cursor() const;
  std::string paneTerminal() const;
  // The tmux server's process, and the process that the pane runs.
  pid_t serverPid() const;
  pid_t panePid() const;
  // `stty -g` of the pane's terminal, read from outside it.
  std::string terminalModes() const;

  // Polls until the condition holds; false when it still does not after the time-out.
  static bool waitFor(const std::function<bool()>& condition, int timeoutSeconds = 20);
  bool waitForText(const std::string& text, int timeoutSeconds = 20) const;

 private:
  std::string tmux(std::vector<std::string> arguments) const;

  std::filesystem::path socket_;
  CleanupWatch serverEnd_;
  bool started_ = false;
};

// A test in tmux: skipped where tmux cannot be run, unless KORVALIX_REQUIRE_TMUX is set in the
// environment (as CI sets it): then it fails.
class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

// The word as one word of a shell command line, whatever it holds.
std::string quoted(const std::string& word);

// The process's state as the system shows it ('T' while stopped), '?' when it is gone.
char processState(pid_t pid);
// Whether a signal sent to the process still waits to be taken.
bool signalPending(pid_t pid, int signal);

// Runs a command with no standard input and gives its standard output; `status` gets the exit
// status (-1 when it did not exit). A command that leaves a server behind (which would hold the
// output open) runs with `captureOutput` false and gives nothing.
std::string runCommand(const std::vector<std::string>& arguments, int* status = nullptr,
                       const std::vector<std::string>& environment = {}, bool captureOutput = true);

}  // namespace korvalix::testing
