// Fuzzes the key decoder with bytes and pauses, as a slow or hostile link delivers them.
// The input is read as a list of steps:
//  - a well-formed key (from a table of every form the decoder reads), split into pieces
//    with pauses between them: it must give exactly what it gives when it arrives whole;
//  - the same key with one control byte (or a byte above ASCII) put inside the sequence:
//    nothing may type, whatever the byte, and only Ctrl+C may act (as the break);
//  - raw bytes with pauses: no crash, nothing left waiting once the longest timeout has
//    passed, and every extended key a 0 followed by a scan code.
// Pauses inside a key stay below the decoder's limits: after ESC less than the Esc
// timeout until the sequence's introducer has arrived, then less than the sequence limit
// in all.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "term/key_decoder.h"
#include "term/mouse_event.h"

namespace {

using term::KeyDecoder;
using term::MouseEvent;

struct KeyBytes {
  std::string bytes;
  // How many leading bytes must arrive together (no pause reaching the Esc timeout):
  // ESC with its introducer, ESC with the key it modifies, CR with its LF.
  size_t together;
  // An ECMA-48 sequence (introducer, parameter bytes, one final byte) that a foreign byte
  // may be put into after the introducer.
  bool sequence;
};

void AddSequence(std::vector<KeyBytes>& keys, const std::string& body, bool corruptible) {
  keys.push_back({"\x1b" + body, 2, corruptible});
  keys.push_back({"\x1b\x1b" + body, 3, corruptible});  // with Alt as an ESC prefix
}

std::vector<KeyBytes> WellFormedKeys() {
  std::vector<KeyBytes> keys;
  for (int b = 0; b < 0x80; ++b) {
    if (b != 0x1B) keys.push_back({std::string(1, static_cast<char>(b)), 1, false});
  }
  keys.push_back({"\r\n", 2, false});
  keys.push_back({"\x1b", 1, false});  // Esc, once the timeout has passed
  for (int b = 0x20; b < 0x7F; ++b) {
    if (b != '[' && b != 'O') {
      keys.push_back({std::string("\x1b") + static_cast<char>(b), 2, false});
    }
  }
  keys.push_back({"\x1b\r", 2, false});
  keys.push_back({"\x1b\x7f", 2, false});
  for (const char* utf8 : {"\xC3\xA9", "\xC3\xBC", "\xC2\xA3", "\xE2\x96\x91", "\xE2\x96\x88",
                           "\xE2\x95\x90", "\xE2\x86\x90", "\xF0\x9F\x98\x80"}) {
    keys.push_back({utf8, 1, false});
    keys.push_back({std::string("\x1b") + utf8, 2, false});
  }

  const std::string modifiers = "2345678";
  for (const char letter : std::string("ABCDHFPQRS")) {
    AddSequence(keys, std::string("[") + letter, true);
    AddSequence(keys, std::string("O") + letter, true);
    for (const char m : modifiers) {
      AddSequence(keys, std::string("[1;") + m + letter, true);
      AddSequence(keys, std::string("O") + m + letter, true);
    }
  }
  for (const int n : {1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 15, 17,
                      18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34}) {
    const std::string number = "[" + std::to_string(n);
    for (const char final_byte : std::string("~^$@")) AddSequence(keys, number + final_byte, true);
    for (const char m : modifiers) AddSequence(keys, number + ";" + m + "~", true);
  }
  for (const char c : std::string("abcd")) {
    AddSequence(keys, std::string("[") + c, true);
    AddSequence(keys, std::string("O") + c, true);
  }
  for (const char c : std::string("jklmnopqrstuvwxyXM")) {
    AddSequence(keys, std::string("O") + c, true);
  }
  AddSequence(keys, "[Z", true);
  for (const char c : std::string("ABCDE")) AddSequence(keys, std::string("[[") + c, false);
  // The keyboard protocol's key reports.
  for (const int code : {27, 13, 9, 127, 97, 65, 122, 32, 91, 233, 57399, 57414, 57417, 57426}) {
    AddSequence(keys, "[" + std::to_string(code) + "u", true);
    for (const char m : modifiers) {
      AddSequence(keys, "[" + std::to_string(code) + ";" + m + "u", true);
    }
  }
  // SGR mouse reports.
  for (const char* report : {"[<0;10;5M", "[<0;10;5m", "[<2;200;100M", "[<32;3;4M", "[<64;1;1M",
                             "[<65;80;25M", "[<20;7;7M"}) {
    AddSequence(keys, report, true);
  }
  return keys;
}

const std::vector<KeyBytes>& Keys() {
  static const std::vector<KeyBytes> keys = WellFormedKeys();
  return keys;
}

// What came out of the decoder: the codes, the mouse event of each mouse key, the break
// and the suspend.
struct Outcome {
  std::vector<uint8_t> codes;
  std::vector<MouseEvent> mouse;
  bool break_key = false;
  bool suspend = false;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

void Fail(const char* what, std::string_view bytes) {
  std::fprintf(stderr, "key decoder: %s; key bytes:", what);
  for (const char c : bytes) {
    std::fprintf(stderr, " %02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

// Takes what the decoder has into `out` (whose storage is kept from one call to the next).
void Drain(KeyDecoder& decoder, std::string_view bytes, Outcome& out) {
  out.codes.clear();
  out.mouse.clear();
  while (decoder.HasCode()) {
    const uint8_t code = decoder.NextCode();
    out.codes.push_back(code);
    if (code != 0) continue;
    if (!decoder.HasCode()) Fail("an extended key without its scan code", bytes);
    const uint8_t scan = decoder.NextCode();
    if (scan == 0) Fail("an extended key with scan code 0", bytes);
    out.codes.push_back(scan);
    if (scan == term::kMouseScanCode) out.mouse.push_back(decoder.LastMouseEvent());
  }
  out.break_key = decoder.TakeBreak();
  out.suspend = decoder.TakeSuspend();
}

// What `key` gives when all its bytes arrive in one read and the line then stays quiet.
// Worked out the first time a key is asked for, then kept by the key's index.
const Outcome& Whole(size_t index) {
  static std::vector<Outcome> outcomes(Keys().size());
  static std::vector<bool> known(Keys().size());
  if (!known[index]) {
    KeyDecoder decoder;
    for (const char c : Keys()[index].bytes) decoder.Add(static_cast<uint8_t>(c));
    decoder.Elapsed(KeyDecoder::kSequenceLimitMs);
    Drain(decoder, Keys()[index].bytes, outcomes[index]);
    known[index] = true;
  }
  return outcomes[index];
}

// A pause of `ms`, told once or as a pause that goes on.
void Pause(KeyDecoder& decoder, int ms, FuzzedDataProvider& in) {
  if (ms <= 0) return;
  if (in.ConsumeBool()) decoder.Elapsed(ms / 2);
  decoder.Elapsed(ms);
}

// Sends `bytes` with pauses from the input: below the Esc timeout within the first
// `together` bytes, below the sequence limit in all after them.
void SendSplit(KeyDecoder& decoder, std::string_view bytes, size_t together,
               FuzzedDataProvider& in) {
  int budget = KeyDecoder::kSequenceLimitMs - 1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      int ms = in.ConsumeIntegralInRange<int>(0, KeyDecoder::kSequenceLimitMs);
      if (i < together) {
        ms %= KeyDecoder::kEscTimeoutMs;
      } else {
        ms = std::min(ms, budget);
        budget -= ms;
      }
      Pause(decoder, ms, in);
    }
    decoder.Add(static_cast<uint8_t>(bytes[i]));
  }
}

// The quiet after a key: long enough to settle a lone ESC or a CR (whose LF would be the
// same Enter) that ends it.
void Gap(KeyDecoder& decoder, std::string_view bytes, FuzzedDataProvider& in) {
  const char last = bytes.back();
  const int least = last == '\x1b' || last == '\r' ? KeyDecoder::kEscTimeoutMs : 0;
  Pause(decoder, least + in.ConsumeIntegralInRange<int>(0, 3000), in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  KeyDecoder decoder;
  const std::vector<KeyBytes>& keys = Keys();
  // What the decoder gave, and a corrupted key's bytes: their storage is kept from one step
  // (and one input) to the next.
  static Outcome out;
  static std::string corrupt;
  while (in.remaining_bytes() > 0) {
    const int step = in.ConsumeIntegralInRange<int>(0, 7);
    if (step <= 4) {
      const size_t index = in.ConsumeIntegralInRange<size_t>(0, keys.size() - 1);
      const KeyBytes& key = keys[index];
      SendSplit(decoder, key.bytes, key.together, in);
      Gap(decoder, key.bytes, in);
      if (decoder.Waiting()) Fail("still waiting after a whole key", key.bytes);
      Drain(decoder, key.bytes, out);
      if (!(out == Whole(index))) {
        Fail("a split key gave other codes than the whole key", key.bytes);
      }
    } else if (step <= 6) {
      size_t index = in.ConsumeIntegralInRange<size_t>(0, keys.size() - 1);
      while (!keys[index].sequence) index = (index + 1) % keys.size();
      const KeyBytes& key = keys[index];
      // Inside the sequence: after its introducer, before its final byte.
      const size_t at = in.ConsumeIntegralInRange<size_t>(key.together, key.bytes.size() - 1);
      uint8_t foreign = in.ConsumeIntegral<uint8_t>();
      if (foreign >= 0x20 && foreign < 0x7F) foreign &= 0x1F;
      if (foreign == 0x1B) foreign = 0x7F;  // ESC begins a new sequence: not a foreign byte
      std::string& bytes = corrupt;
      bytes.assign(key.bytes);
      bytes.insert(at, 1, static_cast<char>(foreign));
      SendSplit(decoder, bytes, key.together, in);
      Gap(decoder, bytes, in);
      if (decoder.Waiting()) Fail("still waiting after a corrupt sequence", bytes);
      Drain(decoder, bytes, out);
      if (!out.codes.empty()) Fail("a corrupt sequence typed", bytes);
      if (out.suspend) Fail("a corrupt sequence suspended", bytes);
      if (out.break_key != (foreign == 0x03)) Fail("the break key inside a sequence", bytes);
    } else {
      // The next bytes of the input (as many as there are), without an allocation.
      char raw[24];
      const size_t length = in.ConsumeData(raw, in.ConsumeIntegralInRange<size_t>(0, 24));
      const std::string_view bytes(raw, length);
      for (const char c : bytes) {
        decoder.Add(static_cast<uint8_t>(c));
        Pause(decoder, in.ConsumeIntegralInRange<int>(0, 2 * KeyDecoder::kSequenceLimitMs), in);
      }
      decoder.Elapsed(KeyDecoder::kSequenceLimitMs);
      if (decoder.Waiting()) Fail("still waiting after the sequence limit", bytes);
      Drain(decoder, bytes, out);
    }
  }
  return 0;
}
