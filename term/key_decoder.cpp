// Terminal input to DOS key codes: the key tables and the sequence reader.

#include "term/key_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "term/cp437.h"
#include "term/scan_codes.h"

namespace term {
namespace {

// The keys that terminals send as sequences, in the order of kPlainScan.
enum Key : uint8_t {
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kNoKey,
};

// The plain scan code of each Key; ExtendedScanCode gives its codes with modifiers.
constexpr std::array<uint8_t, kNoKey> kPlainScan = {
    scan_codes::kHome, scan_codes::kUp, scan_codes::kPgUp, scan_codes::kLeft,
    scan_codes::kRight, scan_codes::kEnd, scan_codes::kDown, scan_codes::kPgDn,
    scan_codes::kIns, scan_codes::kDel,
    scan_codes::kF1, scan_codes::kF2, scan_codes::kF3, scan_codes::kF4, scan_codes::kF5,
    scan_codes::kF6, scan_codes::kF7, scan_codes::kF8, scan_codes::kF9, scan_codes::kF10,
    scan_codes::kF11, scan_codes::kF12,
};

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// xterm's modifier parameter: 1 + Shift(1) + Alt(2) + Ctrl(4) + Meta(8), Meta read as Alt;
// the keyboard protocol's bits above (Hyper, Meta, Caps Lock, Num Lock) are not read.
// REQUIRES: 1 <= parameter <= kMaxModifierParameter.
Modifiers FromParameter(int parameter) {
  const int bits = parameter - 1;
  Modifiers m;
  m.shift = (bits & 1) != 0;
  m.alt = (bits & 2) != 0 || (bits & 8) != 0;
  m.ctrl = (bits & 4) != 0;
  return m;
}

// The keyboard protocol's modifier parameter: 1 + Shift(1) + Alt(2) + Ctrl(4), and Super,
// Hyper, Meta, Caps Lock and Num Lock, which a DOS key never had and are not read (Enter
// with Num Lock on is Enter).
// REQUIRES: 1 <= parameter <= kMaxModifierParameter.
Modifiers FromReportParameter(int parameter) {
  const int bits = parameter - 1;
  Modifiers m;
  m.shift = (bits & 1) != 0;
  m.alt = (bits & 2) != 0;
  m.ctrl = (bits & 4) != 0;
  return m;
}

uint8_t ScanFor(Key key, Modifiers m) {
  return ExtendedScanCode(kPlainScan[key], m.shift, m.ctrl, m.alt);
}

// The number in ESC [ n ~ (also with rxvt's finals ^ $ @). rxvt and the Linux console
// send Shift+F3 to Shift+F10 as the function keys F13 to F20 (25 to 34); their Shift+F1
// and Shift+F2 are F11 and F12 and cannot be told apart from those.
struct TildeKey {
  Key key;
  bool shift;
};
TildeKey FromTildeNumber(int n) {
  switch (n) {
    case 1: case 7: return {kHome, false};
    case 2: return {kIns, false};
    case 3: return {kDel, false};
    case 4: case 8: return {kEnd, false};
    case 5: return {kPgUp, false};
    case 6: return {kPgDn, false};
    case 11: case 12: case 13: case 14: case 15:
      return {static_cast<Key>(kF1 + (n - 11)), false};
    case 17: case 18: case 19: case 20: case 21:
      return {static_cast<Key>(kF6 + (n - 17)), false};
    case 23: return {kF11, false};
    case 24: return {kF12, false};
    case 25: return {kF3, true};
    case 26: return {kF4, true};
    case 28: return {kF5, true};
    case 29: return {kF6, true};
    case 31: case 32: case 33: case 34:
      return {static_cast<Key>(kF7 + (n - 31)), true};
    default: return {kNoKey, false};
  }
}

// The final letter of ESC [ 1 ; m X and ESC O m X.
Key FromLetter(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNoKey;
  }
}

// rxvt's lower-case arrows: ESC [ a-d with Shift, ESC O a-d with Ctrl.
Key FromLowerArrow(uint8_t final_byte) {
  switch (final_byte) {
    case 'a': return kUp;
    case 'b': return kDown;
    case 'c': return kRight;
    case 'd': return kLeft;
    default: return kNoKey;
  }
}

// The scan code of a letter key, for Alt+letter (Alt+Q is 16, Alt+A 30, Alt+Z 44).
constexpr std::array<uint8_t, 26> kLetterScan = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
};

// An empty field of a parameter string: the field's default.
constexpr int kDefault = -1;
// The most digits of a field: the largest number a report holds is a key code up to
// U+10FFFF (1114111). A longer field is no report, whatever its digits.
constexpr size_t kMaxDigits = 7;
constexpr int kMaxUnicode = 0x10FFFF;
// 1 + the eight modifier bits of the keyboard protocol, the most any modifier field holds.
constexpr int kMaxModifierParameter = 256;
// The largest column or row of an SGR mouse report taken as one; a click beyond the
// screen but within this is a click no screen has, and ignored as such.
constexpr int kMaxMouseCell = 9999;

// Numbers of a parameter string "1;5"; an empty field is kDefault. False when it holds
// anything but digits and semicolons (private or intermediate bytes: not a key), or a
// field of more than kMaxDigits digits.
bool ParseParameters(std::string_view text, std::vector<int>& numbers) {
  numbers.assign(1, kDefault);
  size_t digits = 0;
  for (const char c : text) {
    if (c == ';') {
      numbers.push_back(kDefault);
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > kMaxDigits) return false;
      int& n = numbers.back();
      n = (n == kDefault ? 0 : n * 10) + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

// The modifier parameter in field `index` (1, no modifier, where that field is absent or
// empty); 0 when it lies outside 1 to kMaxModifierParameter, which no terminal sends.
int ModifierParameter(const std::vector<int>& fields, size_t index) {
  const int m = index < fields.size() && fields[index] != kDefault ? fields[index] : 1;
  return m >= 1 && m <= kMaxModifierParameter ? m : 0;
}

constexpr size_t kMaxParameterBytes = 16;

// The mark that ends a bracketed paste.
constexpr std::string_view kPasteEnd = "\x1B[201~";

}  // namespace

void KeyDecoder::EmitExtended(uint8_t scan) {
  if (scan == 0) return;  // a combination DOS had no code for
  codes_.Add(0);
  codes_.Add(scan);
}

bool KeyDecoder::InSequence() const {
  return state_ == State::kCsi || state_ == State::kSs3 || state_ == State::kLinuxF ||
         state_ == State::kX10Mouse ||
         state_ == State::kUtf8;
}

void KeyDecoder::StartSequence(State state, bool alt) {
  state_ = state;
  alt_ = alt;
  broken_ = false;
  sequence_ms_ = 0;
  pending_.clear();
}

void KeyDecoder::DropSequence() {
  const bool bare = pending_.empty() && !alt_ && !broken_;
  if (bare && state_ == State::kCsi) EmitExtended(26);  // ESC [ and nothing more: Alt+[
  if (bare && state_ == State::kSs3) EmitExtended(24);  // ESC O and nothing more: Alt+O
  state_ = State::kGround;
}

void KeyDecoder::Add(uint8_t byte) {
  if (InSequence()) {
    sequence_ms_ += idle_ms_;
    if (sequence_ms_ >= kSequenceLimitMs) DropSequence();
  }
  idle_ms_ = 0;
  switch (state_) {
    case State::kGround:
      Ground(byte);
      return;
    case State::kUtf8:
      Utf8Byte(byte);
      return;
    case State::kEsc:
    case State::kEscEsc: {
      const bool prefixed = state_ == State::kEscEsc;
      if (byte == '[' || byte == 'O') {
        StartSequence(byte == '[' ? State::kCsi : State::kSs3, prefixed);
      } else if (byte == 0x1B) {
        if (prefixed) Emit(27);  // ESC ESC ESC: one Esc, and ESC ESC still open
        state_ = State::kEscEsc;
      } else {
        if (prefixed) Emit(27);
        state_ = State::kGround;
        AltKey(byte);
      }
      return;
    }
    case State::kCsi:
    case State::kSs3: {
      const bool csi = state_ == State::kCsi;
      if (csi && byte == '[' && pending_.empty() && !broken_) {
        state_ = State::kLinuxF;
        return;
      }
      // rxvt ends Shift+key sequences with '$', which is otherwise an intermediate byte.
      const bool rxvt_dollar = csi && byte == '$' && !pending_.empty() &&
                               pending_.find_first_not_of("0123456789") == std::string::npos;
      if (byte >= 0x20 && byte <= 0x3F && !rxvt_dollar) {
        if (pending_.size() < kMaxParameterBytes) {
          pending_ += static_cast<char>(byte);
        } else {
          broken_ = true;
        }
      } else if ((byte >= 0x40 && byte <= 0x7E) || rxvt_dollar) {
        state_ = State::kGround;
        if (!broken_) {
          if (csi && byte == 'M' && pending_.empty()) {
            // A terminal without SGR reports (mode 1006) sends ESC [ M and three bytes.
            state_ = State::kX10Mouse;
          } else if (csi) {
            Csi(byte);
          } else {
            Ss3(byte);
          }
        }
      } else {
        Foreign(byte);
      }
      return;
    }
    case State::kX10Mouse:
      pending_ += static_cast<char>(byte);
      if (pending_.size() == 3) {
        state_ = State::kGround;
        X10Mouse();
      }
      return;
    case State::kPaste:
      PasteByte(byte);
      return;
    case State::kLinuxF:
      if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::kGround;
        if (byte >= 'A' && byte <= 'E' && !broken_) {
          Modifiers m;
          m.alt = alt_;
          EmitExtended(ScanFor(static_cast<Key>(kF1 + (byte - 'A')), m));
        }
      } else {
        Foreign(byte);
      }
      return;
  }
}

void KeyDecoder::Foreign(uint8_t byte) {
  if (byte == 0x1B) {
    // A new sequence begins: the broken one is dropped.
    state_ = State::kGround;
    Ground(byte);
    return;
  }
  // A control byte or a byte above ASCII inside a sequence: the sequence is corrupt and
  // dropped whole at its final byte. The break key still acts.
  if (byte == 0x03) break_ = true;
  broken_ = true;
}

void KeyDecoder::Ground(uint8_t byte) {
  const bool after_cr = after_cr_;
  after_cr_ = byte == '\r';
  if (byte == 0x1B) {
    state_ = State::kEsc;
  } else if (byte == '\n') {
    if (!after_cr) Emit(13);  // CR LF is one Enter
  } else if (byte == '\r') {
    Emit(13);
  } else if (byte == 0x03) {
    break_ = true;
  } else if (byte == 0x7F || byte == 0x08) {
    Emit(8);
  } else if (byte == 0x00) {
    EmitExtended(3);  // Ctrl+@ (Ctrl+Space), as DOS gave it
  } else if (byte < 0x7F) {
    Emit(byte);  // Ctrl+letter 1-26, Tab, the other control keys, printable ASCII
  } else {
    StartUtf8(byte, false);
  }
}

void KeyDecoder::AltKey(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') {
    EmitExtended(kLetterScan[byte - 'a']);
  } else if (byte >= 'A' && byte <= 'Z') {
    EmitExtended(kLetterScan[byte - 'A']);
  } else if (byte >= '1' && byte <= '9') {
    EmitExtended(static_cast<uint8_t>(120 + (byte - '1')));
  } else if (byte >= 0x80) {
    StartUtf8(byte, true);
  } else {
    switch (byte) {
      case '0': EmitExtended(129); break;
      case '-': EmitExtended(130); break;
      case '=': EmitExtended(131); break;
      case ']': EmitExtended(27); break;
      case ';': EmitExtended(39); break;
      case '\'': EmitExtended(40); break;
      case '`': EmitExtended(41); break;
      case '\\': EmitExtended(43); break;
      case ',': EmitExtended(51); break;
      case '.': EmitExtended(52); break;
      case '/': EmitExtended(53); break;
      case '\r': case '\n': EmitExtended(28); break;
      case 0x7F: case 0x08: EmitExtended(14); break;
      case ' ': Emit(' '); break;
      case 0x03: break_ = true; break;
      default: break;  // no DOS code: swallowed
    }
  }
}

void KeyDecoder::StartUtf8(uint8_t lead, bool drop) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    utf8_length_ = 2;
    utf8_code_ = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    utf8_length_ = 3;
    utf8_code_ = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    utf8_length_ = 4;
    utf8_code_ = lead & 0x07u;
  } else {
    return;  // not a lead byte: dropped
  }
  utf8_left_ = utf8_length_ - 1;
  utf8_drop_ = drop;
  sequence_ms_ = 0;
  state_ = State::kUtf8;
}

void KeyDecoder::Utf8Byte(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    state_ = State::kGround;  // the unfinished character is dropped
    Ground(byte);
    return;
  }
  utf8_code_ = (utf8_code_ << 6) | (byte & 0x3Fu);
  if (--utf8_left_ > 0) return;
  state_ = State::kGround;
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  const char32_t code = utf8_code_;
  if (utf8_drop_ || code < kLeast[utf8_length_] || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    return;
  }
  // Only the upper half: the glyphs of the control range (← is 27) must not become
  // control keys.
  const auto cp437 = UnicodeToCp437(code);
  if (cp437 && *cp437 >= 0x80) Emit(*cp437);
}

void KeyDecoder::Csi(uint8_t final_byte) {
  if (!pending_.empty() && pending_[0] == '<') {
    if (final_byte == 'M' || final_byte == 'm') Mouse(final_byte);
    return;
  }
  std::vector<int>& p = fields_;
  if (!pending_.empty() && pending_[0] == '?') {
    // The terminal's keyboard protocol flags, answering the query sent at start.
    if (final_byte == 'u' && ParseParameters(std::string_view(pending_).substr(1), p)) {
      protocol_answer_ = true;
    }
    return;
  }
  // A key's sequence has its number (or nothing) and a modifier parameter at most.
  if (!ParseParameters(pending_, p) || p.size() > 2) return;
  if (final_byte == '~' && p.size() == 1 && p[0] == 200) {
    // The paste's start mark: what follows up to its end mark is pasted text.
    state_ = State::kPaste;
    paste_.clear();
    paste_bytes_ = 0;
    paste_end_seen_ = 0;
    return;
  }
  const int parameter = ModifierParameter(p, 1);
  if (parameter == 0) return;
  if (final_byte == 'u') {
    if (p[0] != kDefault && p[0] <= kMaxUnicode) KeyReport(p[0], parameter);
    return;
  }
  Modifiers m = FromParameter(parameter);
  m.alt = m.alt || alt_;
  if (final_byte == 'Z') {
    EmitExtended(scan_codes::kShiftTab);
    return;
  }
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    const TildeKey k = FromTildeNumber(p[0]);  // kDefault is no key
    if (k.key == kNoKey) return;
    m.shift = m.shift || k.shift || final_byte == '$' || final_byte == '@';
    m.ctrl = m.ctrl || final_byte == '^' || final_byte == '@';
    EmitExtended(ScanFor(k.key, m));
    return;
  }
  Key key = FromLetter(final_byte);
  if (key == kNoKey) {
    key = FromLowerArrow(final_byte);
    m.shift = true;
  }
  if (key != kNoKey) EmitExtended(ScanFor(key, m));
}

// ESC [ < button ; column ; row M (press, drag, wheel) or m (release). The button number
// holds the button (0-2, 3 none) plus Shift 4, Alt 8, Ctrl 16, motion 32 and wheel 64.
void KeyDecoder::Mouse(uint8_t final_byte) {
  std::vector<int>& p = fields_;
  if (!ParseParameters(std::string_view(pending_).substr(1), p) || p.size() != 3 ||
      p[0] == kDefault) {
    return;
  }
  // Columns and rows count from 1.
  for (const int cell : {p[1], p[2]}) {
    if (cell < 1 || cell > kMaxMouseCell) return;
  }
  PushMouse(p[0], p[1], p[2], final_byte == 'M');
}

// ESC [ M b x y, each of the three 32 more than its number; a release is button 3.
void KeyDecoder::X10Mouse() {
  const int bits = static_cast<uint8_t>(pending_[0]) - 32;
  const int column = static_cast<uint8_t>(pending_[1]) - 32;
  const int row = static_cast<uint8_t>(pending_[2]) - 32;
  if (bits < 0 || column < 1 || row < 1) return;
  if ((bits & 3) == 3 && (bits & 96) == 0) return;  // a release: which button is not said
  PushMouse(bits, column, row, true);
}

void KeyDecoder::PushMouse(int bits, int column, int row, bool press) {
  if (bits >= 128) return;  // buttons 8 to 11: none of ours
  MouseEvent event;
  event.column = column;
  event.row = row;
  event.shift = (bits & 4) != 0;
  event.alt = (bits & 8) != 0;
  event.ctrl = (bits & 16) != 0;
  const int button = bits & 3;
  if ((bits & 64) != 0) {
    if (!press || button > 1 || (bits & 32) != 0) return;  // sideways wheels: nothing here
    event.action = button == 0 ? MouseEvent::Action::kWheelUp : MouseEvent::Action::kWheelDown;
  } else {
    if (button == 3) return;  // moved with no button held
    event.button = static_cast<MouseEvent::Button>(
        static_cast<int>(MouseEvent::Button::kLeft) + button);
    if ((bits & 32) != 0) {
      if (!press) return;
      event.action = MouseEvent::Action::kDrag;
    } else {
      event.action = press ? MouseEvent::Action::kPress : MouseEvent::Action::kRelease;
    }
  }
  codes_.AddMouse(event);
}

// The keyboard protocol's report of a key: its Unicode code (the key without Shift) and
// its modifier parameter (see FromReportParameter).
// REQUIRES: 0 <= code <= kMaxUnicode, 1 <= parameter <= kMaxModifierParameter.
void KeyDecoder::KeyReport(int code, int parameter) {
  const Modifiers m = FromReportParameter(parameter);
  switch (code) {
    case 27:
      if (m.alt) {
        EmitExtended(1);
      } else {
        Emit(27);
      }
      return;
    case 13:
      if (m.alt) {
        EmitExtended(28);
      } else {
        Emit(m.ctrl ? 10 : 13);
      }
      return;
    case 9:
      if (m.alt) {
        EmitExtended(scan_codes::kAltTab);
      } else if (m.ctrl) {
        EmitExtended(scan_codes::kCtrlTab);
      } else if (m.shift) {
        EmitExtended(scan_codes::kShiftTab);
      } else {
        Emit(9);
      }
      return;
    case 8:
    case 127:
      if (m.alt) {
        EmitExtended(14);
      } else {
        Emit(m.ctrl ? 127 : 8);
      }
      return;
    default:
      break;
  }
  // The keypad's own keys, in the protocol's private use area.
  constexpr int kKeypadZero = 57399;
  constexpr int kKeypadLeft = 57417;
  if (code >= kKeypadZero && code < kKeypadLeft) {
    constexpr char kKeypad[] = "0123456789./*-+\r=,";
    const char c = kKeypad[code - kKeypadZero];
    if (c == '\r' && m.alt) {
      EmitExtended(28);
    } else {
      Emit(static_cast<uint8_t>(c));
    }
    return;
  }
  if (code >= kKeypadLeft && code <= kKeypadLeft + 9) {
    constexpr Key kKeypadKeys[] = {kLeft, kRight, kUp,  kDown, kPgUp,
                                   kPgDn, kHome,  kEnd, kIns,  kDel};
    EmitExtended(ScanFor(kKeypadKeys[code - kKeypadLeft], m));
    return;
  }
  if (code >= 32 && code < 127) {
    auto c = static_cast<uint8_t>(code);
    if (m.alt) {
      AltKey(c);  // Alt counts before Ctrl, as the BIOS did
    } else if (m.ctrl) {
      if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
      if (c == 'Z') {
        suspend_ = true;  // where the terminal's own suspend character would have acted
      } else if (c == ' ' || c == '@' || c == '2') {
        EmitExtended(3);  // Ctrl+@
      } else if (c == '[') {
        Emit(27);
      } else if (c >= '@' && c <= '_') {
        Ground(static_cast<uint8_t>(c & 0x1F));  // Ctrl+C is the break; Ctrl+J is Enter
      }
    } else {
      if (m.shift && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
      Emit(c);
    }
    return;
  }
  if (code >= 0x80 && !m.alt && !m.ctrl) {
    const auto cp437 = UnicodeToCp437(static_cast<char32_t>(code));
    if (cp437 && *cp437 >= 0x80) Emit(*cp437);
  }
}

void KeyDecoder::Ss3(uint8_t final_byte) {
  std::vector<int>& p = fields_;
  if (!ParseParameters(pending_, p) || p.size() > 2) return;
  // ESC O 2 P (older xterm) or ESC O 1 ; 2 P: the last number is the modifier.
  const int parameter = ModifierParameter(p, p.size() - 1);
  if (parameter == 0) return;
  Modifiers m = FromParameter(parameter);
  m.alt = m.alt || alt_;
  if (final_byte == 'M') {
    if (m.alt) {
      EmitExtended(28);
    } else {
      Emit(13);  // keypad Enter
    }
    return;
  }
  // The keypad in application mode: ESC O j to y are * + , - . / 0-9, ESC O X is =.
  if (final_byte >= 'j' && final_byte <= 'y') {
    Emit(static_cast<uint8_t>("*+,-./0123456789"[final_byte - 'j']));
    return;
  }
  if (final_byte == 'X') {
    Emit('=');
    return;
  }
  Key key = FromLetter(final_byte);
  if (key == kNoKey) {
    key = FromLowerArrow(final_byte);
    m.ctrl = true;
  }
  if (key != kNoKey) EmitExtended(ScanFor(key, m));
}

void KeyDecoder::PasteByte(uint8_t byte) {
  ++paste_bytes_;
  // Kept with room for the end mark, which comes off when it is whole.
  if (paste_.size() < kPasteKeptBytes + kPasteEnd.size()) paste_ += static_cast<char>(byte);
  if (byte == static_cast<uint8_t>(kPasteEnd[paste_end_seen_])) {
    if (++paste_end_seen_ == kPasteEnd.size()) EndPaste(true);
  } else {
    // Only the mark's first byte, ESC, can begin it again.
    paste_end_seen_ = byte == 0x1B ? 1 : 0;
  }
}

void KeyDecoder::EndPaste(bool marked) {
  state_ = State::kGround;
  size_t length = paste_bytes_ - (marked ? kPasteEnd.size() : 0);
  length = std::min({length, paste_.size(), kPasteKeptBytes});
  paste_.resize(length);
  codes_.AddPaste(std::move(paste_));
  paste_.clear();
}

void KeyDecoder::Elapsed(int elapsed_ms) {
  idle_ms_ = std::max(idle_ms_, elapsed_ms);
  if (idle_ms_ < kEscTimeoutMs) return;
  after_cr_ = false;
  switch (state_) {
    case State::kEsc:
      Emit(27);
      state_ = State::kGround;
      break;
    case State::kEscEsc:
      Emit(27);
      Emit(27);
      state_ = State::kGround;
      break;
    case State::kCsi:
    case State::kSs3:
    case State::kLinuxF:
    case State::kX10Mouse:
    case State::kUtf8:
      if (sequence_ms_ + idle_ms_ >= kSequenceLimitMs) DropSequence();
      break;
    case State::kPaste:
      // A paste may be long and come in many reads: only a silence as long as the limit
      // ends one whose end mark never came. What came of it is still a paste.
      if (idle_ms_ >= kSequenceLimitMs) EndPaste(false);
      break;
    case State::kGround:
      break;
  }
}

bool KeyDecoder::Waiting() const { return state_ != State::kGround; }

int KeyDecoder::SettlesAfterMs() const {
  if (state_ == State::kGround) return -1;
  if (state_ == State::kEsc || state_ == State::kEscEsc) return kEscTimeoutMs;
  if (state_ == State::kPaste) return kSequenceLimitMs;
  return std::max(kEscTimeoutMs, kSequenceLimitMs - sequence_ms_);
}

bool KeyDecoder::TakeSuspend() {
  const bool was = suspend_;
  suspend_ = false;
  return was;
}

bool KeyDecoder::TakeKeyboardProtocolAnswer() {
  const bool was = protocol_answer_;
  protocol_answer_ = false;
  return was;
}

bool KeyDecoder::TakeBreak() {
  const bool was = break_;
  break_ = false;
  return was;
}

}  // namespace term
