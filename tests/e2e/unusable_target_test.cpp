// Targets that are no file to patch: one that cannot be read, a folder, a FIFO, a socket, links
// that lead nowhere. Each is reported as not found at once; nothing waits, nothing is created.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>

#include "e2e/fault_setup_posix.h"
#include "e2e/program_run.h"
#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

void makeSocket(const fs::path& path) {
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::listen(listener, 1);
  ::close(listener);  // the socket's entry stays
}

struct Unusable {
  const char* what;
  std::function<void(const fs::path&)> make;  // makes RR.EXE in the folder
  bool asOrdinaryUser = false;
};

void PrintTo(const Unusable& given, std::ostream* out) { *out << given.what; }

const Unusable UNUSABLE[] = {
    {"a file no one may read",
     [](const fs::path& target) {
       writeFile(target, gameFile(400000, UNPATCHED));
       fs::permissions(target, fs::perms::none);
     },
     true},
    {"a folder", [](const fs::path& target) { fs::create_directory(target); }},
    {"a FIFO", [](const fs::path& target) { ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0); }},
    {"a socket", makeSocket},
    {"a link to nowhere",
     [](const fs::path& target) { fs::create_symlink(target.parent_path() / "GONE.EXE", target); }},
    {"a link to itself", [](const fs::path& target) { fs::create_symlink(target, target); }},
};

class UnusableTarget : public ::testing::TestWithParam<Unusable> {};

TEST_P(UnusableTarget, IsNotFoundAndLeftAsItWas) {
  const Unusable& given = GetParam();
  TemporaryFolder folder;
  const fs::path target = folder.path() / "RR.EXE";
  given.make(target);
  ProgramRun run{{}, "y", folder.path()};
  if (given.asOrdinaryUser) {
    const auto launcher = asOrdinaryUser();
    if (!launcher) GTEST_SKIP() << "no way to run as an ordinary user (setpriv failed)";
    run.launcher = *launcher;
    run.program = programForEveryone();
    openToEveryone(folder.path());
  }
  const std::set<std::string> before = entries(folder.path());
  const fs::file_status statusBefore = fs::symlink_status(target);

  const ProgramResult result = runProgram(run);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + notFoundLines());
  EXPECT_EQ(entries(folder.path()), before);
  EXPECT_EQ(fs::symlink_status(target).type(), statusBefore.type());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnusableTarget, ::testing::ValuesIn(UNUSABLE),
                         [](const auto& info) { return caseName(info.param.what); });

// A device named as the target opens, is never positioned, and reads as another version.
TEST(DeviceTarget, ReadsAsAnotherVersionAndIsLeftAlone) {
  TemporaryFolder folder;
  const struct {
    const char* device;
    const char* shown;
  } devices[] = {{"/dev/null", "/DEV/NULL"}, {"/dev/zero", "/DEV/ZERO"}};
  for (const auto& given : devices) {
    ProgramRun run{{given.device}, "y", folder.path()};
    const ProgramResult result = runProgram(run);
    EXPECT_FALSE(result.timedOut) << given.device;
    EXPECT_EQ(result.exitStatus, 0) << given.device;
    EXPECT_EQ(result.output, ANSWERED_YES + wrongVersionLine(given.shown));
  }
  // The run has no controlling terminal, so the terminal device is not there for it.
  ProgramRun run{{"/dev/tty"}, "y", folder.path()};
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, ANSWERED_YES + notFoundLines("/DEV/TTY"));
}

// The device words COM1: and COM2: are the serial ports ttyS0 and ttyS1. With COM1's line a
// terminal that nobody types into and no COM2, COM1: passes the existence test without a wait
// on its line and cannot be opened for the update; COM2: is not found. Nothing reaches the line.
TEST(SerialPorts, COM1IsThePortAndCannotBePatched) {
  TemporaryFolder folder;
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const fs::path line = ::ptsname(terminal);
  writeFile(folder.path() / "line", "");
  const auto launcher = withSerialPort(line, folder.path() / "line");
  if (!launcher) {
    ::close(terminal);
    GTEST_SKIP() << "the sandbox refuses a mount namespace with a /dev of its own";
  }
  const struct {
    const char* name;
    int exitStatus;
    std::string output;
  } cases[] = {
      {"com1:", 255, report("Bad file mode", "016D")},
      {"COM1:9600,N,8,1", 255, report("Bad file mode", "016D")},
      {"COM2:", 0, notFoundLines("COM2:")},
  };
  for (const auto& given : cases) {
    ProgramRun run{{given.name}, "y", folder.path()};
    run.launcher = *launcher;
    const ProgramResult result = runProgram(run);
    EXPECT_FALSE(result.timedOut) << given.name;
    EXPECT_EQ(result.exitStatus, given.exitStatus) << given.name << result.errorOutput;
    EXPECT_EQ(result.output, ANSWERED_YES + given.output) << given.name;
  }
  char sent = 0;
  EXPECT_EQ(::read(terminal, &sent, 1), -1) << "the line got a byte";
  ::close(terminal);
  EXPECT_EQ(entries(folder.path()), std::set<std::string>{"line"});
}

}  // namespace
}  // namespace korvalix::testing
