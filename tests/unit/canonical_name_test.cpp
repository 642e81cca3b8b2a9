#include "services/channel/canonical_name.h"

#include <gtest/gtest.h>

#include "fakes/fake_channel_host.h"
#include "services/run_error.h"
#include "support/raised.h"

namespace korvalix {
namespace {

using testing::FakeChannelHost;

struct NameCase {
  const char* name;
  const char* path;       // the DOS-form path, or nullptr when the name is refused
  MessageCode error = 0;  // the RunError when refused
};

// The current directory is C:\GAME in every case.
class CanonicalNameTest : public ::testing::TestWithParam<NameCase> {
 protected:
  FakeChannelHost host;
};

TEST_P(CanonicalNameTest, FormsThePathOrRefusesTheName) {
  const NameCase& given = GetParam();
  if (given.path != nullptr) {
    const CanonicalName result = canonicalizeName(given.name, host);
    ASSERT_FALSE(result.isDevice);
    EXPECT_EQ(result.path.text(), given.path);
  } else {
    EXPECT_EQ(testing::raised([&] { canonicalizeName(given.name, host); }), given.error);
  }
}

const Text LONG_ABSOLUTE = [] {
  Text name = "C:";
  for (int i = 0; i < 14; ++i) name += "\\AAAAAAAA";  // 2 + 14 * 9 = 128 stored
  return name;
}();

INSTANTIATE_TEST_SUITE_P(
    NameRules, CanonicalNameTest,
    ::testing::Values(
        NameCase{"rr.exe", "C:\\GAME\\RR.EXE"},
        NameCase{"RR.EXE ", "C:\\GAME\\RR.EXE"},  // the blank is a fourth extension character
        NameCase{"RR.EXEC", "C:\\GAME\\RR.EXE"}, NameCase{"ABCDEFGHIJ", "C:\\GAME\\ABCDEFGH.IJ"},
        NameCase{"ABCDEFGHIJKLMNOP", "C:\\GAME\\ABCDEFGH.IJK"},
        NameCase{"ABCDEFGHIJ.EXE", nullptr, BAD_FILE_NAME},
        NameCase{"A.B.C", nullptr, BAD_FILE_NAME}, NameCase{"RR.EXE.BAK", nullptr, BAD_FILE_NAME},
        NameCase{"MY GAME.EXE", "C:\\GAME\\MY GAME.EXE"}, NameCase{"RR.", "C:\\GAME\\RR."},
        NameCase{"c:\\game\\rr.exe", "C:\\GAME\\RR.EXE"},
        // A separator is kept as typed; the one after the current directory is a backslash.
        NameCase{"C:/GAME/RR.EXE", "C:/GAME/RR.EXE"}, NameCase{"/rr.exe", "C:/RR.EXE"},
        NameCase{"SUB/rr.exe", "C:\\GAME\\SUB/RR.EXE"},
        NameCase{"/A\\B/..\\rr.exe", "C:/A\\RR.EXE"},  // the part's own separator goes with it
        NameCase{"/A/./\\rr.exe", "C:/A\\RR.EXE"}, NameCase{"../rr.exe", "C:\\RR.EXE"},
        NameCase{"C:rr.exe", "C:\\GAME\\RR.EXE"}, NameCase{"..\\RR.EXE", "C:\\RR.EXE"},
        NameCase{".\\RR.EXE", "C:\\GAME\\RR.EXE"}, NameCase{"SUB\\..\\RR.EXE", "C:\\GAME\\RR.EXE"},
        NameCase{"..\\..\\RR.EXE", nullptr, BAD_FILE_NAME},  // above the root
        NameCase{"\\..\\RR.EXE", nullptr, BAD_FILE_NAME},
        NameCase{"...\\RR.EXE", nullptr, BAD_FILE_NAME},
        NameCase{".X\\RR.EXE", nullptr, BAD_FILE_NAME}, NameCase{"..X", nullptr, BAD_FILE_NAME},
        NameCase{".EXE", nullptr, BAD_FILE_NAME}, NameCase{"RR*.EXE", nullptr, BAD_FILE_NAME},
        NameCase{"R?.EXE", nullptr, BAD_FILE_NAME},
        NameCase{"RR.EXE*", nullptr, BAD_FILE_NAME},     // even among dropped characters
        NameCase{"A*\\RR.EXE", "C:\\GAME\\A*\\RR.EXE"},  // ordinary before the last step
        NameCase{"RR<.EXE", nullptr, BAD_FILE_NAME}, NameCase{"RR\t.EXE", nullptr, BAD_FILE_NAME},
        NameCase{"RR+.EXE", nullptr, BAD_FILE_NAME}, NameCase{"\"RR.EXE", nullptr, BAD_FILE_NAME},
        NameCase{"R,R.EXE", nullptr, BAD_FILE_NAME}, NameCase{"RR.EX;", nullptr, BAD_FILE_NAME},
        NameCase{"RR=.EXE", nullptr, BAD_FILE_NAME}, NameCase{"RR>.EXE", nullptr, BAD_FILE_NAME},
        NameCase{"[RR].EXE", nullptr, BAD_FILE_NAME}, NameCase{"RR].EXE", nullptr, BAD_FILE_NAME},
        NameCase{"\tRR.EXE", nullptr, BAD_FILE_NAME},
        NameCase{"C:\\GA|ME\\RR.EXE", nullptr, BAD_FILE_NAME},
        NameCase{"RR:EXE", nullptr, BAD_FILE_NAME},
        NameCase{"\x82\xE9.EXE", "C:\\GAME\\\x82\xE9.EXE"},
        NameCase{"", nullptr, BAD_FILE_NAME_OR_NUMBER},
        NameCase{"D:RR.EXE", nullptr, DEVICE_UNAVAILABLE},
        NameCase{"@:RR.EXE", nullptr, DEVICE_UNAVAILABLE},
        NameCase{"1:RR.EXE", nullptr, DEVICE_UNAVAILABLE}, NameCase{"KYBDX", "C:\\GAME\\KYBDX"},
        // A name that ends in a separator names a directory, and the path keeps saying so.
        NameCase{"rr.exe\\", "C:\\GAME\\RR.EXE\\"}, NameCase{"rr.exe/", "C:\\GAME\\RR.EXE/"},
        NameCase{"SUB\\..\\", "C:\\GAME\\"}, NameCase{"\\", "C:\\"}, NameCase{"/", "C:/"}));

TEST(CanonicalNameLimits, CountsAtMost129StoredCharacters) {
  FakeChannelHost host;
  EXPECT_NO_THROW(canonicalizeName(LONG_ABSOLUTE + "\\", host));  // the 129th
  const Text longer = LONG_ABSOLUTE + "\\A";                      // the 130th
  EXPECT_EQ(testing::raised([&] { canonicalizeName(longer, host); }), BAD_FILE_NAME);
}

// A part that is removed gives back all it stored, its separator included: the limit applies to
// the path as it stands, however many parts came and went on the way.
TEST(CanonicalNameLimits, RemovedPartsGiveBackWhatTheyStored) {
  FakeChannelHost host;
  for (const char* removed : {"\\.", "\\S\\..", "\\SUBDIR.EXT\\.\\.."}) {
    Text prefix = "C:";
    for (int i = 0; i < 100; ++i) prefix += removed;
    const Text name = prefix + LONG_ABSOLUTE.substr(2);
    EXPECT_EQ(canonicalizeName(name + "\\", host).path.text(), LONG_ABSOLUTE + "\\") << removed;
    EXPECT_EQ(testing::raised([&] { canonicalizeName(name + "\\A", host); }), BAD_FILE_NAME)
        << "a path of 130 after " << removed;
  }
  Text here;
  for (int i = 0; i < 122; ++i) here += "./";
  EXPECT_EQ(canonicalizeName(here + "rr.exe", host).path.text(), "C:\\GAME\\RR.EXE");
}

// Where the host is given the path as it stands (DOS), the current directory put before the
// name counts too: "C:\", its components and their backslashes. ".." takes a component's
// characters off the count again.
TEST(CanonicalNameLimits, OnAHostGivenThePathAsItStandsTheCurrentDirectoryCounts) {
  FakeChannelHost host;
  host.setCountsCurrentDirectory();
  std::vector<Text> directory;
  for (char letter = 'A'; letter <= 'G'; ++letter) directory.emplace_back(8, letter);
  host.setCurrentDirectory(directory);  // C:\AAAAAAAA\...\GGGGGGGG\ stores 66
  Text below;
  for (char letter = 'H'; letter <= 'M'; ++letter) below += Text(8, letter) + "\\";  // 54 more
  const struct {
    Text name;
    bool fits;
  } cases[] = {{below + "RRRRR.EXE", true},  // 129
               {below + "RRRRRR.EXE", false},
               {below + "RRRRRRRR.EXE", false},
               {"..\\GGGGGGGG\\" + below + "RRRRR.EXE", true},
               {"..\\GGGGGGGG\\" + below + "RRRRRR.EXE", false}};
  for (const auto& given : cases) {
    try {
      const Text path = canonicalizeName(given.name, host).path.text();
      EXPECT_TRUE(given.fits) << path;
      EXPECT_EQ(path.size(), 129u) << path;
    } catch (const RunError& error) {
      EXPECT_FALSE(given.fits) << given.name;
      EXPECT_EQ(error.code(), BAD_FILE_NAME) << given.name;
    }
  }
}

TEST(CanonicalNameLimits, TheInsertedWorkingDirectoryIsNotCounted) {
  FakeChannelHost host;
  host.setCurrentDirectory({Text(200, 'd'), Text(200, 'e')});
  const CanonicalName result = canonicalizeName("RR.EXE", host);
  ASSERT_EQ(result.path.components.size(), 3u);
  EXPECT_EQ(result.path.components[0].name, Text(200, 'd'));  // as the host names it
  EXPECT_TRUE(result.path.components[0].fromHost);
}

TEST(CanonicalNameLimits, ANulByteEndsThePath) {
  FakeChannelHost host;
  EXPECT_EQ(canonicalizeName(Text("RR.EXE\0<junk", 12), host).path.text(), "C:\\GAME\\RR.EXE");
}

TEST(CanonicalNameDrive, ADriveWhoseDirectoryCannotBeHadIsUnavailable) {
  FakeChannelHost host;
  host.setCurrentDirectoryFails();
  EXPECT_NO_THROW(canonicalizeName("\\RR.EXE", host));  // the directory is not needed
  EXPECT_EQ(testing::raised([&] { canonicalizeName("RR.EXE", host); }), DEVICE_UNAVAILABLE);
}

TEST(CanonicalNameDevices, DeviceWordsWithTheirColonNameDevices) {
  FakeChannelHost host;
  const struct {
    const char* name;
    DeviceWord device;
  } cases[] = {{"KYBD:", DeviceWord::KYBD},  {"scrn:", DeviceWord::SCRN},
               {"Cons:x", DeviceWord::CONS}, {"COM1:9600,N,8,1", DeviceWord::COM1},
               {"COM2:", DeviceWord::COM2},  {"LPT1:", DeviceWord::LPT1},
               {"LPT3:", DeviceWord::LPT3},  {"PIPE:<>", DeviceWord::PIPE}};
  for (const auto& given : cases) {
    const CanonicalName result = canonicalizeName(given.name, host);
    EXPECT_TRUE(result.isDevice) << given.name;
    EXPECT_EQ(result.device, given.device) << given.name;
  }
  EXPECT_THROW(canonicalizeName("COM3:", host), RunError);  // a colon in a name otherwise
}

TEST(CanonicalNameTyped, KeepsTheFormTypedBeforeShortening) {
  FakeChannelHost host;
  const CanonicalName result = canonicalizeName("Redneck Rampage\\rr.exe", host);
  ASSERT_EQ(result.path.components.size(), 3u);
  EXPECT_EQ(result.path.components[1].name, "REDNECK .RAM");
  EXPECT_EQ(result.path.components[1].typed, "REDNECK RAMPAGE");
  EXPECT_FALSE(result.path.components[1].fromHost);
}

}  // namespace
}  // namespace korvalix
