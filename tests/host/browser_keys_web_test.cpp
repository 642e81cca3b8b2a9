// The browser's keys as the PC's: what each kind of key gives, and which keys give nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/console/browser_keys_web.h"
#include "support/case_name.h"

namespace korvalix::browser {
namespace {

// An empty modifier set, for rows where no modifier is held; the other rows use the key bits,
// OR-ed together where several are down.
constexpr int NONE = 0;

struct KeyCase {
  // Becomes the test's name through caseName, so it has to stay distinct from row to row:
  // GoogleTest refuses two parameterised tests of one name.
  const char* what;
  // Either the character itself or the browser's word for a named key. In UTF-32 an emoji is one
  // element, so it still counts as a single character and not as a word.
  std::u32string key;
  int modifiers;
  // std::nullopt and '\0' are different answers: F12 gives the byte 00h, while F13 gives no key at
  // all.
  std::optional<char> expected;
};

class BrowserKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKeys, GiveThePcKey) {
  const KeyCase& given = GetParam();
  const std::optional<char> got = pcKeyOf(given.key, given.modifiers);
  // Ends the case when only one side has a value, so the dereference of given.expected below is
  // reached only when it holds one.
  ASSERT_EQ(got.has_value(), given.expected.has_value());
  if (got) {
    // Compared as numbers so that a failure prints a code and not a raw control character; going
    // through unsigned char shows '\x82' as 130, even where char is signed.
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(*got)),
              static_cast<int>(static_cast<unsigned char>(*given.expected)));
  }
}

// Some rows fix an order of tests. AltGr with Ctrl and Alt still gives the character, though Ctrl
// and Alt without it give 00h, so AltGr has to be looked at before Alt. Ctrl with a letter keeps
// the low five bits: 'Y' is 59h and gives 19h. Ctrl with 6 does not follow from that mask, as 36h
// would give 16h and not 1Eh.
INSTANTIATE_TEST_SUITE_P(
    Table, BrowserKeys,
    ::testing::Values(
        // The answers, in either case, with Shift or Caps Lock as the browser reports them.
        KeyCase{"y", U"y", NONE, 'y'}, KeyCase{"shift y", U"Y", SHIFT_KEY, 'Y'},
        KeyCase{"n", U"n", NONE, 'n'}, KeyCase{"escape", U"Escape", NONE, '\x1B'},
        KeyCase{"shift escape", U"Escape", SHIFT_KEY, '\x1B'},
        // Other characters are themselves, in code page 437; one it lacks gives 00h.
        KeyCase{"space", U" ", NONE, ' '}, KeyCase{"digit", U"7", NONE, '7'},
        KeyCase{"e acute", U"\u00E9", NONE, '\x82'}, KeyCase{"pound", U"\u00A3", NONE, '\x9C'},
        KeyCase{"euro", U"\u20AC", NONE, '\0'}, KeyCase{"emoji", U"\U0001F600", NONE, '\0'},
        KeyCase{"altgr e acute", U"\u00E9", ALT_GRAPH_KEY | CTRL_KEY | ALT_KEY, '\x82'},
        KeyCase{"altgr at", U"@", ALT_GRAPH_KEY, '@'},
        // Control keys.
        KeyCase{"enter", U"Enter", NONE, '\r'}, KeyCase{"ctrl enter", U"Enter", CTRL_KEY, '\n'},
        KeyCase{"backspace", U"Backspace", NONE, '\x08'},
        KeyCase{"ctrl backspace", U"Backspace", CTRL_KEY, '\x7F'},
        KeyCase{"tab", U"Tab", NONE, '\t'}, KeyCase{"shift tab", U"Tab", SHIFT_KEY, '\0'},
        KeyCase{"ctrl c", U"c", CTRL_KEY, '\x03'},
        KeyCase{"ctrl shift y", U"Y", CTRL_KEY | SHIFT_KEY, '\x19'},
        KeyCase{"ctrl bracket", U"[", CTRL_KEY, '\x1B'}, KeyCase{"ctrl 6", U"6", CTRL_KEY, '\x1E'},
        KeyCase{"ctrl 2", U"2", CTRL_KEY, '\0'}, KeyCase{"ctrl break", U"Cancel", CTRL_KEY, '\0'},
        KeyCase{"ctrl pause", U"Pause", CTRL_KEY, '\0'},
        // Cursor, editing and function keys, and Alt with any key: 00h.
        KeyCase{"up", U"ArrowUp", NONE, '\0'}, KeyCase{"ctrl right", U"ArrowRight", CTRL_KEY, '\0'},
        KeyCase{"home", U"Home", NONE, '\0'}, KeyCase{"delete", U"Delete", NONE, '\0'},
        KeyCase{"f1", U"F1", NONE, '\0'}, KeyCase{"f12", U"F12", SHIFT_KEY, '\0'},
        KeyCase{"alt n", U"n", ALT_KEY, '\0'}, KeyCase{"alt y", U"y", ALT_KEY, '\0'},
        KeyCase{"ctrl alt y", U"y", CTRL_KEY | ALT_KEY, '\0'},
        KeyCase{"alt escape", U"Escape", ALT_KEY, '\0'},
        KeyCase{"alt enter", U"Enter", ALT_KEY, '\0'},
        // Keys that the PC gives no program.
        KeyCase{"shift alone", U"Shift", SHIFT_KEY, std::nullopt},
        KeyCase{"ctrl alone", U"Control", CTRL_KEY, std::nullopt},
        KeyCase{"alt alone", U"Alt", ALT_KEY, std::nullopt},
        KeyCase{"caps lock", U"CapsLock", NONE, std::nullopt},
        KeyCase{"dead key", U"Dead", NONE, std::nullopt},
        KeyCase{"pause alone", U"Pause", NONE, std::nullopt},
        KeyCase{"f13", U"F13", NONE, std::nullopt},
        KeyCase{"unidentified", U"Unidentified", NONE, std::nullopt},
        KeyCase{"meta y", U"y", META_KEY, std::nullopt},
        KeyCase{"meta escape", U"Escape", META_KEY, std::nullopt},
        KeyCase{"ctrl digit", U"5", CTRL_KEY, std::nullopt},
        KeyCase{"ctrl comma", U",", CTRL_KEY, std::nullopt},
        KeyCase{"nothing", U"", NONE, std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      // GoogleTest names may hold only letters, digits and underscores, and these texts hold
      // blanks, so they are not used as they stand.
      return testing::caseName(info.param.what);
    });

}  // namespace
}  // namespace korvalix::browser
