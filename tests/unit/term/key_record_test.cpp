// Windows console key events to DOS key codes.

#include "term/key_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace term {
namespace {

using Codes = std::vector<uint8_t>;
constexpr uint32_t kShift = control_keys::kShift;
constexpr uint32_t kLeftCtrl = control_keys::kLeftCtrl;
constexpr uint32_t kLeftAlt = control_keys::kLeftAlt;
constexpr uint32_t kRightAlt = control_keys::kRightAlt;

ConsoleKeyEvent Key(uint16_t virtual_key, uint16_t scan_code, char16_t character,
                    uint32_t control = 0) {
  ConsoleKeyEvent event;
  event.virtual_key = virtual_key;
  event.scan_code = scan_code;
  event.character = character;
  event.control_keys = control;
  return event;
}

struct Case {
  std::string name;
  ConsoleKeyEvent event;
  Codes codes;
};

class KeyEventTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyEventTest, GivesTheBiosCodes) {
  const DosKeyCodes result = DosCodesForKeyEvent(GetParam().event);
  EXPECT_FALSE(result.break_key);
  EXPECT_EQ(result.codes, GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEventTest,
    ::testing::Values(
        // Navigation and function keys by their virtual key, whatever the scan code says
        // (wine's console leaves some 0); the enhanced-key flag changes nothing.
        Case{"Up", Key(0x26, 72, 0), {0, 72}},
        Case{"UpWithoutScanCode", Key(0x26, 0, 0), {0, 72}},
        Case{"PgUp", Key(0x21, 73, 0), {0, 73}},
        Case{"PgDn", Key(0x22, 81, 0, 0x0100), {0, 81}},
        Case{"Home", Key(0x24, 71, 0), {0, 71}},
        Case{"End", Key(0x23, 79, 0), {0, 79}},
        Case{"Del", Key(0x2E, 83, 0), {0, 83}},
        Case{"F1", Key(0x70, 59, 0), {0, 59}},
        Case{"F10", Key(0x79, 68, 0), {0, 68}},
        Case{"F12", Key(0x7B, 88, 0), {0, 134}},
        Case{"ShiftF6", Key(0x75, 64, 0, kShift), {0, 89}},
        Case{"AltF7", Key(0x76, 65, 0, kLeftAlt), {0, 110}},
        Case{"CtrlF1", Key(0x70, 59, 0, kLeftCtrl), {0, 94}},
        Case{"AltBeforeCtrlBeforeShift", Key(0x25, 75, 0, kLeftAlt | kLeftCtrl | kShift),
             {0, 155}},
        Case{"CtrlLeft", Key(0x25, 75, 0, kLeftCtrl), {0, 115}},
        Case{"ShiftTab", Key(0x09, 15, u'\t', kShift), {0, 15}},
        // Typing keys give their character.
        Case{"Digit", Key(0x32, 3, u'2'), {'2'}},
        Case{"ShiftedLetter", Key(0x59, 21, u'Y', kShift), {'Y'}},
        Case{"Enter", Key(0x0D, 28, u'\r'), {13}},
        Case{"Esc", Key(0x1B, 1, 27), {27}},
        Case{"EscWithoutCharacter", Key(0x1B, 1, 0), {27}},  // as wine's console gives it
        Case{"Backspace", Key(0x08, 14, 8), {8}},
        Case{"CtrlLetter", Key(0x41, 30, 1, kLeftCtrl), {1}},
        Case{"Cp437Letter", Key(0xDE, 40, u'\u00e9'), {0x82}},
        Case{"NotInCp437", Key(0x41, 30, u'\u0100'), {}},
        // Alt with a typing key: the top row is 120 up, the others their own scan code.
        Case{"Alt2", Key(0x32, 3, u'2', kLeftAlt), {0, 121}},
        Case{"Alt0", Key(0x30, 11, u'0', kLeftAlt), {0, 129}},
        Case{"AltEquals", Key(0xBB, 13, u'=', kLeftAlt), {0, 131}},
        Case{"AltA", Key(0x41, 30, u'a', kLeftAlt), {0, 30}},
        Case{"RightAltQ", Key(0x51, 16, u'q', kRightAlt), {0, 16}},
        Case{"AltSpaceIsSpace", Key(0x20, 57, u' ', kLeftAlt), {' '}},
        // AltGr (Ctrl with the right Alt) types a character.
        Case{"AltGr", Key(0x51, 16, u'@', kRightAlt | kLeftCtrl), {'@'}},
        // Modifiers alone and keys without a DOS code give nothing.
        Case{"ShiftAlone", Key(0x10, 42, 0, kShift), {}},
        Case{"AltAlone", Key(0x12, 56, 0, kLeftAlt), {}},
        Case{"CapsLock", Key(0x14, 58, 0), {}},
        // The lock keys' state changes no key.
        Case{"EnterWithNumLock", Key(0x0D, 28, u'\r', 0x0020), {13}},
        Case{"LetterWithCapsLock", Key(0x41, 30, u'a', 0x0080), {'a'}},
        Case{"AltAWithNumLockAndScrollLock", Key(0x41, 30, u'a', kLeftAlt | 0x0060), {0, 30}},
        // A virtual key or scan code beyond a byte is no key, never cut to one; nor is Alt
        // with a scan code no key makes, which would land on other codes (255 is the
        // mouse's).
        Case{"VirtualKeyBeyondAByte", Key(0x0126, 72, 0), {}},
        Case{"ScanCodeBeyondAByte", Key(0x41, 0x011E, u'a'), {}},
        Case{"AltScanCodeBeyondAByte", Key(0x41, 0x011E, u'a', kLeftAlt), {}},
        Case{"AltWithAScanCodeNoKeyMakes", Key(0x41, 0xFF, u'a', kLeftAlt), {}},
        Case{"AltWithABreakCode", Key(0x41, 0x9E, u'a', kLeftAlt), {}}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(KeyEvent, ReleaseGivesNothing) {
  ConsoleKeyEvent event = Key(0x26, 72, 0);
  event.key_down = false;
  EXPECT_TRUE(DosCodesForKeyEvent(event).codes.empty());
}

TEST(KeyEvent, RepeatCountRepeatsTheWholeCode) {
  ConsoleKeyEvent event = Key(0x28, 80, 0);
  event.repeat_count = 3;
  EXPECT_EQ(DosCodesForKeyEvent(event).codes, (Codes{0, 80, 0, 80, 0, 80}));
}

TEST(KeyEvent, CtrlCIsTheBreakNotAKey) {
  // As a character (processed input off) and as the C key held with Ctrl.
  for (const ConsoleKeyEvent& event :
       {Key(0x43, 46, 3, kLeftCtrl), Key(0x43, 46, 0, control_keys::kRightCtrl)}) {
    const DosKeyCodes result = DosCodesForKeyEvent(event);
    EXPECT_TRUE(result.break_key);
    EXPECT_TRUE(result.codes.empty());
  }
  // Alt+Ctrl+C (AltGr+C) is no break.
  EXPECT_FALSE(DosCodesForKeyEvent(Key(0x43, 46, u'c', kRightAlt | kLeftCtrl)).break_key);
}

}  // namespace
}  // namespace term
