#pragma once
// Bytes from a terminal -> PC-98 key strokes. A terminal reports presses only (each
// auto-repeat is one more press), so every stroke stands for a press and its release.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

class Console;

struct KeyStroke {
  std::uint8_t scanCode = 0;
  std::uint8_t shiftState = 0;  // shiftKey bits held with the key
  int typedByte = -1;           // what goes into the type-ahead buffer, or -1
  bool interrupt = false;       // Ctrl+C: end the program as SIGINT does
  bool suspend = false;         // Ctrl+Z: stop as SIGTSTP does
  bool toggleNight = false;     // F9: night colours on or off (the front end's own key)
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

class KeyParser {
 public:
  // Parses the bytes of one read; an escape sequence cut off at the end is kept for
  // the next read.
  std::vector<KeyStroke> feed(std::string_view bytes);
  // True while an ESC (or the start of a sequence) waits for the rest.
  bool pending() const { return !pending_.empty(); }
  // Nothing more came in time: a lone ESC is the Esc key, a cut-off sequence is dropped.
  std::vector<KeyStroke> timeout();

 private:
  enum class Seq { incomplete, done, notASequence };
  struct ControlSequence {
    std::string_view parameters;
    bool intermediates = false;
    char final = 0;
    bool complete = false;  // a well-formed sequence (else it was dropped)
  };
  // Tries to read one escape sequence at the start of s (s[0] is ESC); `used` is how
  // many bytes it took when done.
  Seq parseEscape(std::string_view s, std::size_t& used, std::vector<KeyStroke>& out);
  static Seq parseLinuxFunctionKey(std::string_view s, std::size_t& used, std::vector<KeyStroke>& out);
  static Seq parseControlSequence(std::string_view s, std::size_t& used, std::vector<KeyStroke>& out);
  static Seq splitControlSequence(std::string_view s, std::size_t& used, ControlSequence& seq);
  static bool readParameters(std::string_view params, int (&numbers)[2], bool& any);
  static void keysOfControlSequence(char final, const int (&numbers)[2], bool any, std::vector<KeyStroke>& out);
  static Seq parseSingleShift(std::string_view s, std::size_t& used, std::vector<KeyStroke>& out);
  static Seq skipString(std::string_view s, std::size_t& used);
  void plainByte(std::uint8_t b, std::vector<KeyStroke>& out);

  std::string pending_;
  int utf8Continuation_ = 0;  // bytes of a multi-byte character still to skip
};

// Hands one stroke to the console: the press, then its release, the type-ahead byte
// and the trap key check.
void deliverKeyStroke(const KeyStroke& stroke, Console& console);

}  // namespace kov
