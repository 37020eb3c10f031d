// Terminal bytes to DOS key codes, compared by key name so that a failure reads
// "Shift+F6" and not "89".

#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "term/paste.h"
#include "tests/support/mouse_text.h"
#include "tests/support/scripted_console.h"

namespace term {
namespace {

using testing_support::DescribeKeys;
using testing_support::DescribeMouse;
using testing_support::KeyCodes;
using testing_support::ScanCodeName;

struct DecodeCase {
  const char* name;
  // Bursts of bytes; after each one a pause longer than every limit.
  std::vector<std::string> bursts;
  KeyCodes expected;  // after the last burst and then the timeout
  // True when the last burst leaves something for the timeout to settle.
  bool waits = false;
};

std::string Visible(const std::vector<std::string>& bursts) {
  std::string out;
  for (const std::string& burst : bursts) {
    if (!out.empty()) out += " | ";
    for (const char c : burst) {
      const auto b = static_cast<unsigned char>(c);
      if (b == 0x1B) {
        out += "ESC ";
      } else if (b > 32 && b < 127) {
        out += static_cast<char>(b);
        out += ' ';
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X ", b);
        out += hex;
      }
    }
  }
  return out;
}

KeyCodes Drain(KeyDecoder& decoder) {
  KeyCodes codes;
  while (decoder.HasCode()) codes.push_back(decoder.NextCode());
  return codes;
}

const std::string E = "\x1B";

const DecodeCase kCases[] = {
    // Plain keys.
    {"Letter", {"a"}, {'a'}},
    {"PrintableRun", {"Q1 ~"}, {'Q', '1', ' ', '~'}},
    {"EnterFromCR", {"\r"}, {13}},
    {"EnterFromLF", {"\n"}, {13}},
    {"CRLFIsOneEnter", {"\r\n"}, {13}},
    {"TwoCRsAreTwoEnters", {"\r\r"}, {13, 13}},
    {"LFCRIsTwoEnters", {"\n\r"}, {13, 13}},
    {"BackspaceFromDEL", {"\x7F"}, {8}},
    {"BackspaceFromBS", {"\x08"}, {8}},
    {"Tab", {"\t"}, {9}},
    {"CtrlA", {"\x01"}, {1}},
    {"CtrlZ", {"\x1A"}, {26}},
    {"CtrlCIsNoKey", {"x\x03y"}, {'x', 'y'}},
    {"CtrlSpace", {std::string(1, '\0')}, {0, 3}},
    // UTF-8.
    {"EAcute", {"\xC3\xA9"}, {130}},
    {"DoubleLine", {"\xE2\x95\x90"}, {205}},
    {"FullBlock", {"\xE2\x96\x88"}, {219}},
    {"NoBreakSpace", {"\xC2\xA0"}, {255}},
    {"EuroNotInCodePageIsDropped", {"\xE2\x82\xAC" "x"}, {'x'}},
    {"EmojiIsDropped", {"\xF0\x9F\x98\x80" "x"}, {'x'}},
    {"ArrowGlyphIsNotEsc", {"\xE2\x86\x90" "x"}, {'x'}},
    {"CutCharacterIsDropped", {"\xC3" "a"}, {'a'}},
    {"StrayContinuationIsDropped", {"\xA9" "a"}, {'a'}},
    {"OverlongIsDropped", {"\xC0\x80\xE0\x80\x80" "a"}, {'a'}},
    // Cursor keys, normal and application mode.
    {"Up", {E + "[A"}, {0, 72}},
    {"Down", {E + "[B"}, {0, 80}},
    {"Right", {E + "[C"}, {0, 77}},
    {"Left", {E + "[D"}, {0, 75}},
    {"Home", {E + "[H"}, {0, 71}},
    {"End", {E + "[F"}, {0, 79}},
    {"UpSS3", {E + "OA"}, {0, 72}},
    {"DownSS3", {E + "OB"}, {0, 80}},
    {"HomeSS3", {E + "OH"}, {0, 71}},
    {"EndSS3", {E + "OF"}, {0, 79}},
    {"HomeTilde", {E + "[1~"}, {0, 71}},
    {"Ins", {E + "[2~"}, {0, 82}},
    {"Del", {E + "[3~"}, {0, 83}},
    {"EndTilde", {E + "[4~"}, {0, 79}},
    {"PgUp", {E + "[5~"}, {0, 73}},
    {"PgDn", {E + "[6~"}, {0, 81}},
    {"HomeRxvt", {E + "[7~"}, {0, 71}},
    {"EndRxvt", {E + "[8~"}, {0, 79}},
    {"ShiftUpIsUp", {E + "[1;2A"}, {0, 72}},
    {"CtrlLeft", {E + "[1;5D"}, {0, 115}},
    {"CtrlRight", {E + "[1;5C"}, {0, 116}},
    {"CtrlEnd", {E + "[1;5F"}, {0, 117}},
    {"CtrlPgDn", {E + "[6;5~"}, {0, 118}},
    {"CtrlHome", {E + "[1;5H"}, {0, 119}},
    {"CtrlPgUp", {E + "[5;5~"}, {0, 132}},
    {"CtrlShiftLeftIsCtrlLeft", {E + "[1;6D"}, {0, 115}},
    {"AltUpByParameter", {E + "[1;3A"}, {0, 152}},
    {"AltUpByPrefix", {E + E + "[A"}, {0, 152}},
    {"RxvtShiftUp", {E + "[a"}, {0, 72}},
    {"RxvtCtrlLeft", {E + "Od"}, {0, 115}},
    {"RxvtShiftIns", {E + "[2$"}, {0, 82}},
    // Function keys.
    {"F1SS3", {E + "OP"}, {0, 59}},
    {"F4SS3", {E + "OS"}, {0, 62}},
    {"F1Tilde", {E + "[11~"}, {0, 59}},
    {"F3Tilde", {E + "[13~"}, {0, 61}},
    {"F5", {E + "[15~"}, {0, 63}},
    {"F6", {E + "[17~"}, {0, 64}},
    {"F10", {E + "[21~"}, {0, 68}},
    {"F11", {E + "[23~"}, {0, 133}},
    {"F12", {E + "[24~"}, {0, 134}},
    {"LinuxF1", {E + "[[A"}, {0, 59}},
    {"LinuxF5", {E + "[[E"}, {0, 63}},
    {"ShiftF1Csi", {E + "[1;2P"}, {0, 84}},
    {"ShiftF1SS3", {E + "O2P"}, {0, 84}},
    {"ShiftF1SS3Long", {E + "O1;2P"}, {0, 84}},
    {"CtrlF2SS3", {E + "O5Q"}, {0, 95}},
    {"AltF4", {E + "[1;3S"}, {0, 107}},
    {"ShiftF6", {E + "[17;2~"}, {0, 89}},
    {"ShiftF6LinuxConsole", {E + "[29~"}, {0, 89}},
    {"ShiftF3LinuxConsole", {E + "[25~"}, {0, 86}},
    {"ShiftF10LinuxConsole", {E + "[34~"}, {0, 93}},
    {"CtrlF1", {E + "[1;5P"}, {0, 94}},
    {"CtrlF1Rxvt", {E + "[11^"}, {0, 94}},
    {"CtrlF10", {E + "[21;5~"}, {0, 103}},
    {"AltF1", {E + "[1;3P"}, {0, 104}},
    {"AltF7", {E + "[18;3~"}, {0, 110}},
    {"AltF7ByPrefix", {E + E + "[18~"}, {0, 110}},
    {"AltF1ByPrefixSS3", {E + E + "OP"}, {0, 104}},
    {"AltF1LinuxByPrefix", {E + E + "[[A"}, {0, 104}},
    {"AltF10", {E + "[21;3~"}, {0, 113}},
    {"ShiftF11", {E + "[23;2~"}, {0, 135}},
    {"ShiftF12", {E + "[24;2~"}, {0, 136}},
    {"CtrlF11", {E + "[23;5~"}, {0, 137}},
    {"CtrlF12", {E + "[24;5~"}, {0, 138}},
    {"AltF11", {E + "[23;3~"}, {0, 139}},
    {"AltF12", {E + "[24;3~"}, {0, 140}},
    {"CtrlShiftF5IsCtrlF5", {E + "[15;6~"}, {0, 98}},
    {"CtrlAltF5IsAltF5", {E + "[15;7~"}, {0, 108}},
    {"MetaF5IsAltF5", {E + "[15;9~"}, {0, 108}},
    {"ShiftTab", {E + "[Z"}, {0, 15}},
    // Alt with a character.
    {"AltQ", {E + "q"}, {0, 16}},
    {"AltPUpperCase", {E + "P"}, {0, 25}},
    {"AltA", {E + "a"}, {0, 30}},
    {"AltL", {E + "l"}, {0, 38}},
    {"AltZ", {E + "z"}, {0, 44}},
    {"AltM", {E + "m"}, {0, 50}},
    {"Alt1", {E + "1"}, {0, 120}},
    {"Alt2", {E + "2"}, {0, 121}},
    {"Alt9", {E + "9"}, {0, 128}},
    {"Alt0", {E + "0"}, {0, 129}},
    {"AltMinus", {E + "-"}, {0, 130}},
    {"AltEquals", {E + "="}, {0, 131}},
    {"AltBackspace", {E + "\x7F"}, {0, 14}},
    {"AltEnter", {E + "\r"}, {0, 28}},
    {"AltWithUnicodeIsSwallowed", {E + "\xC3\xA9" "x"}, {'x'}},
    {"EscThenAltX", {E + E + "x"}, {27, 0, 45}},
    // Esc and what the timeout settles.
    {"EscAlone", {E}, {27}, true},
    {"EscTwice", {E + E}, {27, 27}, true},
    {"EscThriceInOneBurst", {E + E + E}, {27, 27, 27}, true},
    {"EscThenLetterLater", {E, "a"}, {27, 'a'}},
    {"EscBracketAloneIsAltBracket", {E + "["}, {0, 26}, true},
    {"EscOAloneIsAltO", {E + "O"}, {0, 24}, true},
    // Unknown and broken sequences are swallowed whole.
    {"UnknownTilde", {E + "[99~x"}, {'x'}},
    {"UnknownFinal", {E + "[1;2Xx"}, {'x'}},
    {"PrivateReply", {E + "[?1;2cx"}, {'x'}},
    {"FocusIn", {E + "[Ix"}, {'x'}},
    {"UnknownSS3", {E + "OZx"}, {'x'}},
    {"UnknownLinux", {E + "[[Zx"}, {'x'}},
    {"KeypadFive", {E + "[E"}, {}},
    // A paste is one paste, never keys (its text: PasteTest).
    {"BracketedPaste", {E + "[200~ab" + E + "[201~x"}, {0, kPasteScanCode, 'x'}},
    {"BracketedPasteOfKeys", {E + "[200~yy\r" + E + "[A" + E + "[27u" + E + "[201~x"},
     {0, kPasteScanCode, 'x'}},
    {"BracketedPasteUnterminated", {E + "[200~yy", "x"}, {0, kPasteScanCode, 'x'}},
    {"PasteEndMarkAloneIsNoKey", {E + "[201~x"}, {'x'}},
    {"PasteStartMarkWithAModifierIsNoPaste", {E + "[200;5~x"}, {'x'}},
    {"OverlongParameters", {E + "[" + std::string(40, '1') + "~x"}, {'x'}},
    // Corrupt sequences are dropped whole, up to their final byte: nothing of them types.
    {"CrInsideASequence", {E + "[1;\r5Ax"}, {'x'}},
    {"TabInsideASequence", {E + "[1\t5~x"}, {'x'}},
    {"DelInsideASequence", {E + "[1\x7F" "5~x"}, {'x'}},
    {"Utf8InsideASequence", {E + "[1\xC3\xA9" "5~x"}, {'x'}},
    {"CrInsideSS3", {E + "O\rPx"}, {'x'}},
    {"CrInsideLinuxF", {E + "[[\rAx"}, {'x'}},
    {"UnfinishedSequenceWaits", {E + "[1;"}, {}, true},
    {"SequenceCutLongerThanTheLimitIsDropped", {E + "[1;", "x"}, {'x'}},
    {"EscRestartsASequence", {E + "[5" + E + "[A"}, {0, 72}},
    // The keyboard protocol's key reports (CSI code ; modifiers u), once pushed: the same
    // codes as the legacy sequences, with no wait for the Esc.
    {"ReportedEsc", {E + "[27u"}, {27}},
    {"ReportedEscWithCapsLock", {E + "[27;65u"}, {27}},
    {"ReportedAltEsc", {E + "[27;3u"}, {0, 1}},
    {"ReportedEnter", {E + "[13u"}, {13}},
    {"ReportedAltEnter", {E + "[13;3u"}, {0, 28}},
    {"ReportedBackspace", {E + "[127u"}, {8}},
    {"ReportedAltBackspace", {E + "[127;3u"}, {0, 14}},
    {"ReportedTab", {E + "[9u"}, {9}},
    {"ReportedShiftTab", {E + "[9;2u"}, {0, 15}},
    {"ReportedAlt2", {E + "[50;3u"}, {0, 121}},
    {"ReportedAltShiftA", {E + "[97;4u"}, {0, 30}},
    {"ReportedCtrlAltA", {E + "[97;7u"}, {0, 30}},
    {"ReportedCtrlA", {E + "[97;5u"}, {1}},
    {"ReportedCtrlJIsEnter", {E + "[106;5u"}, {13}},
    {"ReportedCtrlSpace", {E + "[32;5u"}, {0, 3}},
    {"ReportedCtrlBracketIsEsc", {E + "[91;5u"}, {27}},
    {"ReportedShiftLetter", {E + "[97;2u"}, {'A'}},
    {"ReportedEAcute", {E + "[233u"}, {130}},
    {"ReportedAltEAcuteIsSwallowed", {E + "[233;3ux"}, {'x'}},
    {"ReportedKeypadEnter", {E + "[57414u"}, {13}},
    {"ReportedKeypadFive", {E + "[57404u"}, {'5'}},
    {"ReportedKeypadUp", {E + "[57419u"}, {0, 72}},
    {"ReportedKeypadCtrlPgDn", {E + "[57422;5u"}, {0, 118}},
    {"ReportedF13IsSwallowed", {E + "[57376ux"}, {'x'}},
    {"ProtocolF1", {E + "[P"}, {0, 59}},
    {"ProtocolF3", {E + "[13~"}, {0, 61}},
    {"ProtocolShiftF6", {E + "[17;2~"}, {0, 89}},
    {"ProtocolAltF7", {E + "[18;3~"}, {0, 110}},
    {"ProtocolPgUp", {E + "[5~"}, {0, 73}},
    {"ProtocolPgDn", {E + "[6~"}, {0, 81}},
    {"ProtocolCtrlUp", {E + "[1;5A"}, {0, 141}},
    {"ProtocolAnswerIsNoKey", {E + "[?0ux"}, {'x'}},
    // The lock modifiers change no key.
    {"ReportedEnterWithNumLock", {E + "[13;129u"}, {13}},
    {"ReportedEnterWithCapsAndNumLock", {E + "[13;193u"}, {13}},
    {"ReportedCtrlAWithNumLock", {E + "[97;133u"}, {1}},
    {"ReportedAltEscWithCapsLock", {E + "[27;67u"}, {0, 1}},
    {"CtrlUpWithNumLock", {E + "[1;133A"}, {0, 141}},
    {"ReportedEnterEveryModifierBit", {E + "[13;256u"}, {0, 28}},
    {"ReportedModifierEmptyIsNone", {E + "[13;u"}, {13}},
    // Reports with a number no terminal sends are dropped whole, never cut or masked into
    // a key, and what comes after them is read as usual.
    {"ReportedModifierBeyondItsDigits", {E + "[27;4294967296ux"}, {'x'}},
    {"ReportedModifierZero", {E + "[13;0ux"}, {'x'}},
    {"ReportedModifierZeroTwice", {E + "[13;0u" + E + "[13;0ux"}, {'x'}},
    {"ReportedModifierAbove256", {E + "[13;257ux"}, {'x'}},
    {"ReportedModifierThatMaskedWasCtrl", {E + "[97;261ux"}, {'x'}},
    {"ReportedCodeAboveUnicode", {E + "[1114112ux"}, {'x'}},
    {"ReportedCodeLargestUnicodeIsNoKey", {E + "[1114111ux"}, {'x'}},
    {"ReportedCodeBeyondSevenDigits", {E + "[00000013ux"}, {'x'}},
    {"ReportedCodeThatCappedWasAKey", {E + "[1300000000ux"}, {'x'}},
    {"ReportedEmptyCode", {E + "[;5ux"}, {'x'}},
    {"ReportedWithAThirdField", {E + "[13;1;13ux"}, {'x'}},
    {"ModifierZero", {E + "[1;0Ax"}, {'x'}},
    {"ModifierAbove256", {E + "[1;257Ax"}, {'x'}},
    {"TildeModifierBeyondItsDigits", {E + "[5;99999999~x"}, {'x'}},
    {"TildeNumberNoTerminalSends", {E + "[35~x"}, {'x'}},
    {"TildeNumberBeyondItsDigits", {E + "[100000003~x"}, {'x'}},
    {"TildeWithAThirdField", {E + "[5;1;5~x"}, {'x'}},
    {"SS3ModifierZero", {E + "O0Px"}, {'x'}},
    {"SS3ModifierAbove256", {E + "O1;300Px"}, {'x'}},
    // Mouse reports come as the mouse's extended code (the events: MouseReportTest).
    {"MouseReport", {E + "[<0;10;5M"}, {0, kMouseScanCode}},
    {"MouseReportAtTheLargestCell", {E + "[<0;9999;9999M"}, {0, kMouseScanCode}},
    {"MouseReportColumnZero", {E + "[<0;0;5Mx"}, {'x'}},
    {"MouseReportRowZero", {E + "[<0;5;0Mx"}, {'x'}},
    {"MouseReportColumnAbove9999", {E + "[<0;10000;5Mx"}, {'x'}},
    {"MouseReportRowAbove9999", {E + "[<0;5;10000mx"}, {'x'}},
    {"MouseReportEmptyButton", {E + "[<;5;5Mx"}, {'x'}},
    {"KeypadEnterApplicationMode", {E + "OM"}, {13}},
    {"KeypadDigitApplicationMode", {E + "Oq"}, {'1'}},
};

void Check(const DecodeCase& c, bool byte_by_byte) {
  KeyDecoder decoder;
  KeyCodes got;
  for (size_t i = 0; i < c.bursts.size(); ++i) {
    for (const char byte : c.bursts[i]) {
      decoder.Add(static_cast<uint8_t>(byte));
      // A slow sender, still inside the timeout.
      if (byte_by_byte) decoder.Elapsed(KeyDecoder::kEscTimeoutMs - 1);
    }
    if (i + 1 == c.bursts.size()) {
      EXPECT_EQ(decoder.Waiting(), c.waits) << c.name << ": " << Visible(c.bursts);
    }
    decoder.Elapsed(KeyDecoder::kEscTimeoutMs);
    decoder.Elapsed(KeyDecoder::kSequenceLimitMs);
    const KeyCodes codes = Drain(decoder);
    got.insert(got.end(), codes.begin(), codes.end());
  }
  EXPECT_EQ(DescribeKeys(got), DescribeKeys(c.expected)) << c.name << ": " << Visible(c.bursts);
  EXPECT_FALSE(decoder.Waiting());
}

TEST(KeyDecoderTest, DecodesEachSequenceArrivingAtOnce) {
  for (const DecodeCase& c : kCases) Check(c, false);
}

TEST(KeyDecoderTest, DecodesEachSequenceArrivingByteByByteWithinTheTimeout) {
  for (const DecodeCase& c : kCases) Check(c, true);
}

TEST(KeyDecoderTest, CompleteSequencesAreDeliveredWithoutWaitingForTheTimeout) {
  KeyDecoder decoder;
  for (const char byte : E + "[17;2~" + E + "[[A" + E + "2") {
    decoder.Add(static_cast<uint8_t>(byte));
  }
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(DescribeKeys(Drain(decoder)), "Shift+F6, F1, Alt+2");
}

// `pieces` one after the other with `pause_ms` of silence between them, then every limit
// passes; the codes of it all.
KeyCodes DecodePieces(const std::vector<std::string>& pieces, int pause_ms) {
  KeyDecoder decoder;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) decoder.Elapsed(pause_ms);
    for (const char byte : pieces[i]) decoder.Add(static_cast<uint8_t>(byte));
  }
  decoder.Elapsed(KeyDecoder::kEscTimeoutMs);
  decoder.Elapsed(KeyDecoder::kSequenceLimitMs);
  return Drain(decoder);
}

// The length of the ESC [ or ESC O (with an Alt ESC before it) that opens `bytes`; 0 when
// they open with something else.
size_t IntroducerLength(const std::string& bytes) {
  const size_t escs = bytes.find_first_not_of('\x1B');
  if (escs == 0 || escs > 2 || escs == std::string::npos) return 0;
  return bytes[escs] == '[' || bytes[escs] == 'O' ? escs + 1 : 0;
}

// The xterm forms of every cursor, editing and function key with each modifier parameter.
std::vector<std::string> XtermKeySequences() {
  std::vector<std::string> out;
  for (int m = 1; m <= 8; ++m) {
    const std::string mod = m == 1 ? "" : std::string(";").append(std::to_string(m));
    for (const char letter : std::string("ABCDHFPQRS")) {
      out.push_back(E + (m == 1 ? "[" : "[1") + mod + letter);
      out.push_back(E + "O" + (m == 1 ? "" : std::to_string(m)) + letter);
    }
    for (const int n : {2, 3, 5, 6, 15, 17, 18, 19, 20, 21, 23, 24}) {
      out.push_back(E + "[" + std::to_string(n) + mod + "~");
    }
  }
  return out;
}

// A slow link (ssh) splits a key's bytes across reads more than the Esc timeout apart: once
// ESC [ or ESC O has come together, the rest belongs to the sequence, so each key is still
// exactly its key, and a sequence that is not a key still types nothing.
TEST(KeyDecoderTest, EveryKeySplitAtEveryBoundaryAfterItsIntroducerGivesExactlyItsKey) {
  constexpr int kPause = 2 * KeyDecoder::kEscTimeoutMs;
  std::vector<std::pair<std::string, KeyCodes>> keys;  // bytes and their codes, whole
  for (const DecodeCase& c : kCases) {
    if (c.bursts.size() != 1) continue;
    const std::string& bytes = c.bursts[0];
    const size_t intro = IntroducerLength(bytes);
    if (intro > 0 && bytes.find('\x1B', intro) == std::string::npos) {
      keys.emplace_back(bytes, c.expected);
    }
  }
  for (const std::string& bytes : XtermKeySequences()) {
    const KeyCodes whole = DecodePieces({bytes}, 0);
    ASSERT_EQ(whole.size(), 2u) << Visible({bytes});
    ASSERT_EQ(whole[0], 0) << Visible({bytes});
    keys.emplace_back(bytes, whole);
  }
  for (const auto& [bytes, expected] : keys) {
    const size_t intro = IntroducerLength(bytes);
    for (size_t cut = intro; cut < bytes.size(); ++cut) {
      const std::vector<std::string> pieces = {bytes.substr(0, cut), bytes.substr(cut)};
      EXPECT_EQ(DescribeKeys(DecodePieces(pieces, kPause)), DescribeKeys(expected))
          << Visible(pieces);
    }
    std::vector<std::string> bytewise = {bytes.substr(0, intro)};
    for (size_t i = intro; i < bytes.size(); ++i) bytewise.push_back(bytes.substr(i, 1));
    if (static_cast<int>(bytewise.size() - 1) * kPause < KeyDecoder::kSequenceLimitMs) {
      EXPECT_EQ(DescribeKeys(DecodePieces(bytewise, kPause)), DescribeKeys(expected))
          << Visible(bytewise);
    }
  }
}

TEST(KeyDecoderTest, ASplitUtf8CharacterIsStillItsCharacter) {
  EXPECT_EQ(DescribeKeys(DecodePieces({"\xE2\x95", "\x90"}, 100)), DescribeKeys({205}));
}

// The pauses inside one sequence add up; at the limit the sequence is given up and what
// comes after it is read afresh.
TEST(KeyDecoderTest, ASequenceUnfinishedForTheLimitIsDropped) {
  for (const int last_pause : {399, 400}) {
    KeyDecoder decoder;
    for (const char byte : E + "[1") decoder.Add(static_cast<uint8_t>(byte));
    EXPECT_EQ(decoder.SettlesAfterMs(), KeyDecoder::kSequenceLimitMs);
    decoder.Elapsed(600);
    decoder.Add('5');
    EXPECT_EQ(decoder.SettlesAfterMs(), 400);
    decoder.Elapsed(last_pause);
    EXPECT_EQ(decoder.Waiting(), last_pause < 400) << last_pause;
    decoder.Add('~');
    EXPECT_EQ(DescribeKeys(Drain(decoder)), last_pause < 400 ? "F5" : "'~'") << last_pause;
  }
}

TEST(KeyDecoderTest, CtrlCInsideASequenceIsTheBreakAndTheSequenceIsDropped) {
  KeyDecoder decoder;
  for (const char byte : E + "[1\x03" "5~x") decoder.Add(static_cast<uint8_t>(byte));
  EXPECT_TRUE(decoder.TakeBreak());
  EXPECT_EQ(DescribeKeys(Drain(decoder)), "'x'");
}

TEST(KeyDecoderTest, LoneEscBecomesEscOnlyWhenTheTimeoutIsReached) {
  KeyDecoder decoder;
  decoder.Add(0x1B);
  EXPECT_EQ(decoder.SettlesAfterMs(), KeyDecoder::kEscTimeoutMs);
  decoder.Elapsed(24);
  EXPECT_FALSE(decoder.HasCode());
  EXPECT_TRUE(decoder.Waiting());
  decoder.Elapsed(25);
  ASSERT_TRUE(decoder.HasCode());
  EXPECT_EQ(decoder.NextCode(), 27);
  EXPECT_FALSE(decoder.HasCode());
  EXPECT_FALSE(decoder.Waiting());
}

TEST(KeyDecoderTest, ReportedCtrlCIsTheBreakAndCtrlZTheSuspend) {
  KeyDecoder decoder;
  for (const char byte : E + "[99;5u") decoder.Add(static_cast<uint8_t>(byte));
  EXPECT_TRUE(decoder.TakeBreak());
  EXPECT_FALSE(decoder.TakeSuspend());
  for (const char byte : E + "[122;5u") decoder.Add(static_cast<uint8_t>(byte));
  EXPECT_TRUE(decoder.TakeSuspend());
  EXPECT_FALSE(decoder.TakeBreak());
  EXPECT_FALSE(decoder.HasCode());
}

TEST(KeyDecoderTest, TheKeyboardProtocolAnswerIsSeenOnce) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.TakeKeyboardProtocolAnswer());
  for (const char byte : E + "[?1u") decoder.Add(static_cast<uint8_t>(byte));
  EXPECT_TRUE(decoder.TakeKeyboardProtocolAnswer());
  EXPECT_FALSE(decoder.TakeKeyboardProtocolAnswer());
  for (const char byte : E + "[?1;2c" + E + "[1u") decoder.Add(static_cast<uint8_t>(byte));
  EXPECT_FALSE(decoder.TakeKeyboardProtocolAnswer()) << "another reply, or a key report";
}

// The events of the mouse codes among what `bursts` decode to, and the other codes
// described after them.
std::string DecodeMouse(const std::vector<std::string>& bursts, int pause_ms) {
  KeyDecoder decoder;
  std::string out;
  auto drain = [&] {
    while (decoder.HasCode()) {
      const uint8_t code = decoder.NextCode();
      if (!out.empty()) out += "; ";
      if (code == 0 && decoder.HasCode()) {
        const uint8_t scan = decoder.NextCode();
        out += scan == kMouseScanCode ? DescribeMouse(decoder.LastMouseEvent())
                                      : DescribeKeys({0, scan});
      } else {
        out += DescribeKeys({code});
      }
    }
  };
  for (size_t i = 0; i < bursts.size(); ++i) {
    if (i > 0) decoder.Elapsed(pause_ms);
    for (const char byte : bursts[i]) decoder.Add(static_cast<uint8_t>(byte));
    drain();
  }
  decoder.Elapsed(KeyDecoder::kSequenceLimitMs);
  drain();
  return out;
}

TEST(MouseReportTest, SgrReportsBecomeMouseEvents) {
  const struct {
    std::vector<std::string> bursts;
    const char* expected;
  } cases[] = {
      {{E + "[<0;10;5M"}, "press left at 10,5"},
      {{E + "[<0;10;5m"}, "release left at 10,5"},
      {{E + "[<1;1;1M"}, "press middle at 1,1"},
      {{E + "[<2;80;25M"}, "press right at 80,25"},
      {{E + "[<2;80;25m"}, "release right at 80,25"},
      {{E + "[<64;40;12M"}, "wheel-up - at 40,12"},
      {{E + "[<65;40;12M"}, "wheel-down - at 40,12"},
      {{E + "[<32;11;5M"}, "drag left at 11,5"},
      {{E + "[<34;11;5M"}, "drag right at 11,5"},
      {{E + "[<4;3;4M"}, "press left at 3,4 +shift"},
      {{E + "[<8;3;4M"}, "press left at 3,4 +alt"},
      {{E + "[<16;3;4M"}, "press left at 3,4 +ctrl"},
      {{E + "[<28;3;4M"}, "press left at 3,4 +shift +alt +ctrl"},
      {{E + "[<81;3;4M"}, "wheel-down - at 3,4 +ctrl"},
      {{E + "[<0;200;60M"}, "press left at 200,60"},  // a terminal larger than the screen
      // A terminal without SGR reports: ESC [ M and three bytes, each 32 more.
      {{E + "[M %%"}, "press left at 5,5"},
      {{E + "[M\"%%"}, "press right at 5,5"},
      {{E + "[M`%%"}, "wheel-up - at 5,5"},
      {{E + "[M@%%"}, "drag left at 5,5"},
      {{E + "[M#%%x"}, "'x'"},  // a release says no button: nothing
      {{E + "[M ", "%", "%"}, "press left at 5,5"},
      // Split across reads, however slow the link.
      {{E + "[<0;1", "0;5M"}, "press left at 10,5"},
      {{E + "[", "<", "2;3", ";", "4", "M"}, "press right at 3,4"},
      // Several in one read, between keys.
      {{"a" + E + "[<0;1;2M" + E + "[<0;1;2mb"},
       "'a'; press left at 1,2; release left at 1,2; 'b'"},
      // Nothing a button-less move, a sideways wheel or an extra button means to us.
      {{E + "[<35;3;4Mx"}, "'x'"},
      {{E + "[<66;3;4Mx"}, "'x'"},
      {{E + "[<128;3;4Mx"}, "'x'"},
      {{E + "[<64;3;4mx"}, "'x'"},
      // Malformed: dropped whole, nothing of them typed.
      {{E + "[<0;3Mx"}, "'x'"},
      {{E + "[<0;3;4;5Mx"}, "'x'"},
      {{E + "[<0;0;4Mx"}, "'x'"},
      {{E + "[<0;3;4x"}, ""},  // 'x' is the final byte: an unknown sequence
      {{E + "[<0;3\r;4Mx"}, "'x'"},
      {{E + "[<0:1;3;4Mx"}, "'x'"},
      {{E + "[<0;3;" + std::string(20, '9') + "Mx"}, "'x'"},
      {{E + "[<0;3;4Ax"}, "'x'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeMouse(c.bursts, 2 * KeyDecoder::kEscTimeoutMs), c.expected)
        << Visible(c.bursts);
  }
}

TEST(MouseReportTest, EachMouseCodeCarriesItsOwnEventAndAPlainCodeNone) {
  KeyDecoder decoder;
  // 0xFF typed as a character (U+00A0, code page 437's 255) is a plain code, no event.
  for (const char byte : E + "[<0;1;1M" + "\xC2\xA0" + E + "[<2;2;2M") {
    decoder.Add(static_cast<uint8_t>(byte));
  }
  EXPECT_EQ(decoder.NextCode(), 0);
  EXPECT_EQ(decoder.NextCode(), kMouseScanCode);
  EXPECT_EQ(DescribeMouse(decoder.LastMouseEvent()), "press left at 1,1");
  EXPECT_EQ(decoder.NextCode(), 255);
  EXPECT_EQ(DescribeMouse(decoder.LastMouseEvent()), "press left at 1,1");
  EXPECT_EQ(decoder.NextCode(), 0);
  EXPECT_EQ(decoder.NextCode(), kMouseScanCode);
  EXPECT_EQ(DescribeMouse(decoder.LastMouseEvent()), "press right at 2,2");
}

// What `bursts` (with `pause_ms` between them, then every limit) decode to, each paste
// shown as its text in brackets among the keys: "'a'; [yy]; Enter".
std::string DecodePastes(const std::vector<std::string>& bursts, int pause_ms) {
  KeyDecoder decoder;
  std::string out;
  auto drain = [&] {
    while (decoder.HasCode()) {
      const uint8_t code = decoder.NextCode();
      if (!out.empty()) out += "; ";
      if (code == 0 && decoder.HasCode()) {
        const uint8_t scan = decoder.NextCode();
        out += scan == kPasteScanCode ? "[" + decoder.LastPaste() + "]"
                                      : DescribeKeys({0, scan});
      } else {
        out += DescribeKeys({code});
      }
    }
  };
  for (size_t i = 0; i < bursts.size(); ++i) {
    if (i > 0) decoder.Elapsed(pause_ms);
    for (const char byte : bursts[i]) decoder.Add(static_cast<uint8_t>(byte));
    drain();
  }
  decoder.Elapsed(KeyDecoder::kSequenceLimitMs);
  drain();
  EXPECT_FALSE(decoder.TakeBreak());
  return out;
}

TEST(PasteTest, TheTextBetweenTheMarksIsOnePaste) {
  const std::string start = E + "[200~";
  const std::string end = E + "[201~";
  const struct {
    std::vector<std::string> bursts;
    const char* expected;
  } cases[] = {
      {{start + "250" + end}, "[250]"},
      {{"a" + start + "yy" + end + "b"}, "'a'; [yy]; 'b'"},
      {{start + end + "x"}, "[]; 'x'"},
      {{start + "1" + end + start + "2" + end}, "[1]; [2]"},
      // Keys, reports, Ctrl+C and a start mark inside are text.
      {{start + "y\r" + E + "[13u\x03" + E + "x" + start + "z" + end},
       "[y\r\x1B[13u\x03\x1Bx\x1B[200~z]"},
      {{start + "\xC3\xA9" + end}, "[\xC3\xA9]"},
      // What looks like the end mark but is not is text.
      {{start + E + "[20x" + E + "[2011~" + E + E + "[201~"},
       "[\x1B[20x\x1B[2011~\x1B]"},
      // Split anywhere, marks included, with pauses below the limit.
      {{E + "[2", "00~2", "5", "0" + E + "[2", "01~x"}, "[250]; 'x'"},
      {{start + "25", "0" + E, "[201", "~"}, "[250]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodePastes(c.bursts, KeyDecoder::kSequenceLimitMs - 1), c.expected)
        << Visible(c.bursts);
  }
}

// A long paste comes in many reads: however long it lasts in all, only a silence of the
// sequence limit ends one whose end mark never came, and what came is a paste all the same.
TEST(PasteTest, AnUnterminatedPasteEndsAfterASilenceOfTheSequenceLimit) {
  for (const int last_pause : {KeyDecoder::kSequenceLimitMs - 1, KeyDecoder::kSequenceLimitMs}) {
    KeyDecoder decoder;
    for (const char byte : E + "[200~1") decoder.Add(static_cast<uint8_t>(byte));
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(decoder.SettlesAfterMs(), KeyDecoder::kSequenceLimitMs);
      decoder.Elapsed(KeyDecoder::kSequenceLimitMs - 1);
      decoder.Add('2');
    }
    decoder.Elapsed(last_pause);
    const bool ended = last_pause == KeyDecoder::kSequenceLimitMs;
    EXPECT_EQ(decoder.Waiting(), !ended) << last_pause;
    for (const char byte : "y" + E + "[201~") decoder.Add(static_cast<uint8_t>(byte));
    EXPECT_FALSE(decoder.Waiting());
    const KeyCodes expected =
        ended ? KeyCodes{0, kPasteScanCode, 'y'} : KeyCodes{0, kPasteScanCode};
    ASSERT_EQ(DescribeKeys(Drain(decoder)), DescribeKeys(expected)) << last_pause;
    EXPECT_EQ(decoder.LastPaste(), ended ? "122222" : "122222y") << last_pause;
  }
}

TEST(PasteTest, ALongPasteKeepsItsFirstBytesAndEndsAtItsMark) {
  const std::string text(3 * kPasteKeptBytes, '7');
  EXPECT_EQ(DecodePastes({E + "[200~" + text + E + "[201~y"}, 0),
            "[" + text.substr(0, kPasteKeptBytes) + "]; 'y'");
  // Cut just before its mark, and the mark itself beyond what is kept.
  EXPECT_EQ(DecodePastes({E + "[200~" + text.substr(0, kPasteKeptBytes - 2) + E + "[201~"}, 0),
            "[" + text.substr(0, kPasteKeptBytes - 2) + "]");
  EXPECT_EQ(DecodePastes({E + "[200~" + text.substr(0, kPasteKeptBytes + 3) + E + "[201~"}, 0),
            "[" + text.substr(0, kPasteKeptBytes) + "]");
}

TEST(KeyDecoderTest, CtrlCIsTheBreakKeyTakenOnce) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.TakeBreak());
  decoder.Add(0x03);
  EXPECT_FALSE(decoder.HasCode());
  EXPECT_TRUE(decoder.TakeBreak());
  EXPECT_FALSE(decoder.TakeBreak());
}

// The names above are what the comparisons print; two codes with one name would let a
// wrong code pass.
TEST(KeyNamesTest, EveryNamedScanCodeHasItsOwnName) {
  std::set<std::string> names;
  for (int scan = 0; scan < 256; ++scan) {
    const std::string name = ScanCodeName(static_cast<uint8_t>(scan));
    if (!name.empty()) {
      EXPECT_TRUE(names.insert(name).second) << name << " twice";
    }
  }
  EXPECT_EQ(ScanCodeName(89), "Shift+F6");
  EXPECT_EQ(ScanCodeName(121), "Alt+2");
  EXPECT_EQ(ScanCodeName(110), "Alt+F7");
  EXPECT_EQ(DescribeKeys({0, 72, 13, 'y', 0}), "Up, Enter, 'y', 0 (alone)");
}

}  // namespace
}  // namespace term
