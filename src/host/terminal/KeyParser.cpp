#include "host/terminal/KeyParser.h"

#include <array>

#include "machine/Console.h"
#include "machine/Keyboard.h"

namespace kov {

namespace {

constexpr char kEsc = 0x1B;
constexpr std::uint8_t kNone = 0xFF;
// A sequence longer than this is garbage, not a key.
constexpr std::size_t kMaxSequence = 64;

namespace pc98 {
constexpr std::uint8_t bs = 0x0E, tab = 0x0F, space = 0x34, ins = 0x38, del = 0x39;
constexpr std::uint8_t left = 0x3B, right = 0x3C, home = 0x3E, help = 0x3F, f1 = 0x62, f9 = f1 + 8;
}  // namespace pc98

struct PrintableKey {
  std::uint8_t scan = kNone;
  bool shifted = false;
};

// Printable ASCII on the PC-98 keyboard (JIS layout).
constexpr std::array<PrintableKey, 0x80> makePrintableKeys() {
  std::array<PrintableKey, 0x80> t{};
  constexpr std::uint8_t letters[26] = {0x1D, 0x2D, 0x2B, 0x1F, 0x12, 0x20, 0x21, 0x22, 0x17, 0x23, 0x24, 0x25, 0x2F,
                                        0x2E, 0x18, 0x19, 0x10, 0x13, 0x1E, 0x14, 0x16, 0x2C, 0x11, 0x2A, 0x15, 0x29};
  for (int i = 0; i < 26; ++i) {
    t['a' + i] = {letters[i], false};
    t['A' + i] = {letters[i], true};
  }
  for (int d = 1; d <= 9; ++d) t['0' + d] = {static_cast<std::uint8_t>(d), false};
  t['0'] = {0x0A, false};
  constexpr const char* shiftedDigits = "!\"#$%&'()";
  for (int d = 0; d < 9; ++d) t[static_cast<unsigned char>(shiftedDigits[d])] = {static_cast<std::uint8_t>(d + 1), true};
  struct Pair {
    char plain, shifted;
    std::uint8_t scan;
  };
  constexpr Pair symbols[] = {{'-', '=', 0x0B}, {'^', '~', 0x0C}, {'\\', '|', 0x0D}, {'@', '`', 0x1A},
                              {'[', '{', 0x1B}, {';', '+', 0x26}, {':', '*', 0x27}, {']', '}', 0x28},
                              {',', '<', 0x30}, {'.', '>', 0x31}, {'/', '?', 0x32}};
  for (const Pair& p : symbols) {
    t[static_cast<unsigned char>(p.plain)] = {p.scan, false};
    t[static_cast<unsigned char>(p.shifted)] = {p.scan, true};
  }
  t['_'] = {0x33, false};
  t[' '] = {pc98::space, false};
  return t;
}
constexpr std::array<PrintableKey, 0x80> kPrintable = makePrintableKeys();

// The xterm modifier parameter (1 + bits: 1 shift, 2 alt, 4 ctrl) as a PC-98 shift state.
std::uint8_t shiftOfModifier(int m) {
  if (m < 2) return 0;
  const int bits = m - 1;
  return static_cast<std::uint8_t>(((bits & 1) ? shiftKey::shift : 0) | ((bits & 2) ? shiftKey::grph : 0) |
                                   ((bits & 4) ? shiftKey::ctrl : 0));
}

std::uint8_t scanOfCursorFinal(char f) {
  switch (f) {
    case 'A': return scan::up;
    case 'B': return scan::down;
    case 'C': return pc98::right;
    case 'D': return pc98::left;
    case 'H': return pc98::home;
    case 'F': return pc98::help;  // End: the PC-98 has no End key
    case 'P': return pc98::f1;
    case 'Q': return pc98::f1 + 1;
    case 'R': return pc98::f1 + 2;
    case 'S': return pc98::f1 + 3;
    default: return kNone;
  }
}

std::uint8_t scanOfTildeCode(int n) {
  switch (n) {
    case 1: case 7: return pc98::home;
    case 2: return pc98::ins;
    case 3: return pc98::del;
    case 4: case 8: return pc98::help;
    case 5: return scan::rollDown;  // Page Up
    case 6: return scan::rollUp;    // Page Down
    case 11: case 12: case 13: case 14: case 15: return static_cast<std::uint8_t>(pc98::f1 + (n - 11));
    case 17: case 18: case 19: case 20: case 21: return static_cast<std::uint8_t>(pc98::f1 + 5 + (n - 17));
    default: return kNone;
  }
}

void push(std::vector<KeyStroke>& out, std::uint8_t scanCode, std::uint8_t shift, int typed = -1) {
  if (scanCode != kNone) out.push_back(KeyStroke{scanCode, shift, typed, false});
}

int utf8Tail(std::uint8_t b) {
  if ((b & 0xE0) == 0xC0) return 1;
  if ((b & 0xF0) == 0xE0) return 2;
  if ((b & 0xF8) == 0xF0) return 3;
  return 0;
}

}  // namespace

void KeyParser::plainByte(std::uint8_t b, std::vector<KeyStroke>& out) {
  if (utf8Continuation_ > 0) {
    --utf8Continuation_;
    if ((b & 0xC0) == 0x80) return;
    utf8Continuation_ = 0;
  }
  if (b >= 0x80) {
    // Characters beyond ASCII (an input method, a paste) have no key of their own.
    utf8Continuation_ = utf8Tail(b);
    return;
  }
  if (b >= 0x20 && b < 0x7F) {
    const PrintableKey k = kPrintable[b];
    push(out, k.scan, k.shifted ? shiftKey::shift : 0, b);
    return;
  }
  switch (b) {
    case 0x03: out.push_back(KeyStroke{.interrupt = true}); return;
    case 0x1A: out.push_back(KeyStroke{.suspend = true}); return;
    case 0x0D: case 0x0A: push(out, scan::ret, 0, 0x0D); return;
    case 0x09: push(out, pc98::tab, 0, 0x09); return;
    case 0x08: case 0x7F: push(out, pc98::bs, 0, 0x08); return;
    case 0x00: push(out, pc98::space, shiftKey::ctrl); return;
    default: break;
  }
  if (b >= 0x01 && b <= 0x1A) push(out, kPrintable['a' + b - 1].scan, shiftKey::ctrl);
  // 0x1C..0x1F (Ctrl with a symbol key) mean nothing here.
}

KeyParser::Seq KeyParser::parseEscape(std::string_view s, std::size_t& used, std::vector<KeyStroke>& out) {
  if (s.size() < 2) return Seq::incomplete;
  switch (s[1]) {
    case '[':
      if (s.size() >= 3 && s[2] == '[') return parseLinuxFunctionKey(s, used, out);
      return parseControlSequence(s, used, out);
    case 'O': return parseSingleShift(s, used, out);
    case ']': case 'P': case '_': case '^': return skipString(s, used);
    default: return Seq::notASequence;
  }
}

// The Linux console's F1..F5: ESC [ [ A..E.
KeyParser::Seq KeyParser::parseLinuxFunctionKey(std::string_view s, std::size_t& used, std::vector<KeyStroke>& out) {
  if (s.size() < 4) return Seq::incomplete;
  if (s[3] >= 'A' && s[3] <= 'E') push(out, static_cast<std::uint8_t>(pc98::f1 + (s[3] - 'A')), 0);
  used = 4;
  return Seq::done;
}

// ESC [ parameters intermediates final: a cursor key, a tilde key, back-tab, or a reply
// of the terminal (skipped).
KeyParser::Seq KeyParser::parseControlSequence(std::string_view s, std::size_t& used, std::vector<KeyStroke>& out) {
  ControlSequence seq;
  const Seq found = splitControlSequence(s, used, seq);
  if (found != Seq::done || !seq.complete) return found;
  int numbers[2] = {0, 0};
  bool any = false;
  if (seq.intermediates || !readParameters(seq.parameters, numbers, any)) return Seq::done;
  keysOfControlSequence(seq.final, numbers, any, out);
  return Seq::done;
}

// Finds where the sequence ends. A sequence broken off by a byte that cannot end it is
// dropped up to that byte; one that runs on too long is garbage and dropped whole.
KeyParser::Seq KeyParser::splitControlSequence(std::string_view s, std::size_t& used, ControlSequence& seq) {
  std::size_t i = 2;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const std::size_t paramEnd = i;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i >= s.size()) {
    if (s.size() <= kMaxSequence) return Seq::incomplete;
    used = s.size();
    return Seq::done;
  }
  if (s[i] < 0x40 || s[i] > 0x7E) {
    used = i;
    return Seq::done;
  }
  used = i + 1;
  seq = ControlSequence{s.substr(2, paramEnd - 2), paramEnd != i, s[i], true};
  return Seq::done;
}

// Up to two numbers separated by ';'; false for private parameters (<, =, >, ?: replies)
// or anything else that no key sends.
bool KeyParser::readParameters(std::string_view params, int (&numbers)[2], bool& any) {
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return false;
  int count = 0;
  for (char c : params) {
    if (c == ';') {
      if (++count > 1) break;
    } else if (c >= '0' && c <= '9') {
      if (numbers[count] < 1000) numbers[count] = numbers[count] * 10 + (c - '0');
      any = true;
    } else {
      return false;
    }
  }
  return true;
}

// The key of a complete sequence: the first number names a tilde key, the second holds
// the modifiers. F9 is the front end's own key: night colours on or off.
void KeyParser::keysOfControlSequence(char final, const int (&numbers)[2], bool any, std::vector<KeyStroke>& out) {
  const std::uint8_t shift = shiftOfModifier(numbers[1]);
  if (final == '~') {
    const std::uint8_t code = scanOfTildeCode(numbers[0]);
    if (code == pc98::f9)
      out.push_back(KeyStroke{.toggleNight = true});
    else
      push(out, code, shift);
  } else if (final == 'Z') {
    push(out, pc98::tab, shiftKey::shift);
  } else if (!any || numbers[0] == 1) {
    push(out, scanOfCursorFinal(final), shift);
  }
}

// ESC O final: keys in the terminal's application mode.
KeyParser::Seq KeyParser::parseSingleShift(std::string_view s, std::size_t& used, std::vector<KeyStroke>& out) {
  if (s.size() < 3) return Seq::incomplete;
  const char f = s[2];
  used = 3;
  if (f == 'M') {
    push(out, scan::ret, 0, 0x0D);
  } else if (f >= 'p' && f <= 'y') {  // keypad digits
    const char digit = static_cast<char>('0' + (f - 'p'));
    push(out, kPrintable[static_cast<unsigned char>(digit)].scan, 0, digit);
  } else {
    push(out, scanOfCursorFinal(f), 0);
  }
  return Seq::done;
}

// A string (OSC, DCS, ...): skipped up to BEL or ESC backslash.
KeyParser::Seq KeyParser::skipString(std::string_view s, std::size_t& used) {
  for (std::size_t i = 2; i < s.size(); ++i) {
    if (s[i] == 0x07) {
      used = i + 1;
      return Seq::done;
    }
    if (s[i] == kEsc) {
      if (i + 1 >= s.size()) break;
      used = s[i + 1] == '\\' ? i + 2 : i;
      return Seq::done;
    }
  }
  if (s.size() <= kMaxSequence * 4) return Seq::incomplete;
  used = s.size();
  return Seq::done;
}

std::vector<KeyStroke> KeyParser::feed(std::string_view bytes) {
  std::string data = std::move(pending_);
  pending_.clear();
  data.append(bytes);
  std::vector<KeyStroke> out;
  std::size_t i = 0;
  while (i < data.size()) {
    const auto b = static_cast<std::uint8_t>(data[i]);
    if (b != static_cast<std::uint8_t>(kEsc)) {
      plainByte(b, out);
      ++i;
      continue;
    }
    utf8Continuation_ = 0;
    std::size_t used = 0;
    switch (parseEscape(std::string_view(data).substr(i), used, out)) {
      case Seq::incomplete:
        pending_ = data.substr(i);
        return out;
      case Seq::done:
        i += used;
        break;
      case Seq::notASequence: {
        const auto next = static_cast<std::uint8_t>(data[i + 1]);
        if (next == static_cast<std::uint8_t>(kEsc)) {
          push(out, scan::esc, 0);
          ++i;
        } else {
          // ESC before a key is how terminals send Alt (GRPH) with it.
          const std::size_t before = out.size();
          plainByte(next, out);
          for (std::size_t k = before; k < out.size(); ++k) {
            out[k].shiftState |= shiftKey::grph;
            out[k].typedByte = -1;
          }
          i += 2;
        }
        break;
      }
    }
  }
  return out;
}

std::vector<KeyStroke> KeyParser::timeout() {
  std::vector<KeyStroke> out;
  if (pending_ == std::string(1, kEsc)) push(out, scan::esc, 0);
  pending_.clear();
  return out;
}

void deliverKeyStroke(const KeyStroke& stroke, Console& console) {
  if (stroke.interrupt || stroke.suspend || stroke.toggleNight) return;
  console.keyEvent(stroke.scanCode, true);
  console.keyEvent(stroke.scanCode, false);
  if (stroke.typedByte >= 0) console.typed(static_cast<std::uint8_t>(stroke.typedByte));
  console.trapKeyStruck(stroke.shiftState, stroke.scanCode);
}

}  // namespace kov
