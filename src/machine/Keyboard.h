#pragma once
// The keyboard as the program sees it: the code of the latest key event (a release has
// bit 7 set), the type-ahead buffer and the trap key.
#include <cstdint>
#include <deque>

namespace kov {

namespace scan {
constexpr std::uint8_t esc = 0x00;
constexpr std::uint8_t q = 0x10;
constexpr std::uint8_t p = 0x19;
constexpr std::uint8_t ret = 0x1C;
constexpr std::uint8_t rollUp = 0x36;
constexpr std::uint8_t rollDown = 0x37;
constexpr std::uint8_t up = 0x3A;
constexpr std::uint8_t down = 0x3D;
constexpr std::uint8_t release = 0x80;
}  // namespace scan

namespace shiftKey {
constexpr std::uint8_t shift = 0x01;
constexpr std::uint8_t caps = 0x02;
constexpr std::uint8_t kana = 0x04;
constexpr std::uint8_t grph = 0x08;
constexpr std::uint8_t ctrl = 0x10;
}  // namespace shiftKey

struct KeyboardState {
  // Key events not yet seen by a read of the latest code; each read takes one.
  std::deque<std::uint8_t> pendingEvents;
  // What the last read gave; 0xFF ("nothing yet") so that no key counts as held at start.
  std::uint8_t latestCode = 0xFF;
  std::deque<std::uint8_t> typeAhead;
  static constexpr std::size_t typeAheadCapacity = 16;
};

}  // namespace kov
