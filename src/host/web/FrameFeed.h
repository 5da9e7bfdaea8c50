#pragma once
// The screen as the browser view sends it: every change of the composed picture becomes
// one numbered frame, handed from the program's thread to the viewers' threads without
// waiting on them. A frame carries the whole picture and the rectangles that changed
// since the frame before (numbers run on without a gap, so that a viewer that took every
// frame never needs the picture whole again); its messages are encoded on first use, once for all viewers.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "machine/Composition.h"
#include "machine/Console.h"
#include "machine/Tint.h"

namespace kov::web {


struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// The picture of the screen by text rows: each holds the 16 dot rows of one text row.
// A frame shares the rows that did not change with the frame before, so that a change
// costs the rows it touched, not the whole picture.
constexpr int kRowDots = 16;
constexpr std::size_t kPictureRowBytes = static_cast<std::size_t>(kScreenWidth) * kRowDots * 3;
using PictureRow = std::shared_ptr<const std::vector<std::uint8_t>>;
using PictureRows = std::array<PictureRow, kTextRows>;

// The changed dots of each dot row of the screen: [left, right), none when left >= right.
struct DotSpan {
  int left = 0, right = 0;
};
using DotSpans = std::array<DotSpan, kScreenHeight>;
// Compares the 16 dot rows of one text row of two pictures between dots `left` and
// `right`, noting what differs in `spans`; true when anything does.
bool compareRows(const std::uint8_t* before, const std::uint8_t* after, int textRow, int left, int right, DotSpans& spans);
// One rectangle for each run of dot rows with changes, as wide as the changes in that run.
std::vector<Rect> rectsOf(const DotSpans& spans);

// The rectangles in which two pictures of the screen differ: one for each run of changed
// dot rows, as wide as the changes in that run. Rows held in common are not looked at.
std::vector<Rect> changedRects(const PictureRows& before, const PictureRows& after);
// The same for two whole pictures.
std::vector<Rect> changedRects(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after);

std::string base64(const std::string& bytes);

// Whether the shown graphics page holds a reticle in the screen's left square (more than a
// frame or a box: at least 2 % of its dots drawn), so that the panel stands on the right.
bool showsReticle(const GraphicsState& graphics);

// The picture of the screen in one tint, and the rectangles in which it differs from the
// frame before.
struct TintedPicture {
  PictureRows rows;
  std::vector<Rect> changed;
};

class Frame {
 public:
  // The day and the night picture, each composed by the screen's own composition (at night
  // text and graphics colours are tinted apart, which a tinted day picture cannot do).
  // `split`: the screen is the reticle beside its panel, which a tall page may show one
  // above the other.
  Frame(std::uint64_t number, TintedPicture day, TintedPicture night, bool split = false)
      : number_(number), split_(split), tinted_{std::move(day), std::move(night)} {}
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  std::uint64_t number() const { return number_; }
  bool split() const { return split_; }
  // The whole picture, row by row.
  std::vector<std::uint8_t> picture(Tint tint = Tint::day) const;
  const PictureRows& rows(Tint tint = Tint::day) const { return of(tint).rows; }
  const std::vector<Rect>& changed(Tint tint = Tint::day) const { return of(tint).changed; }
  // One server-sent event: the whole picture, or only what changed since the frame before.
  const std::string& wholeMessage(Tint tint) const;
  const std::string& changeMessage(Tint tint) const;

 private:
  const TintedPicture& of(Tint tint) const { return tinted_[tint == Tint::night]; }
  std::string message(const std::vector<Rect>& rects, bool whole, Tint tint) const;
  std::uint64_t number_;
  bool split_;
  TintedPicture tinted_[2];
  mutable std::mutex encoding_;
  mutable std::optional<std::string> whole_[2], change_[2];
};

class FrameFeed {
 public:
  // Program thread: composes the console's screen in both tints and, when it looks
  // different, hands a new frame over. With mayWait false it never waits for a viewer's
  // thread: when the hand-off is busy the frame goes out at the next call. True when a
  // frame went out.
  bool publish(const Console& console, bool mayWait);

  // Any thread: whether anybody watches. While nobody does, publish composes nothing and
  // keeps no frame; the first publish after a viewer came sends the picture whole.
  void setWatched(bool watched);

  // Viewers' threads: the newest frame (null before the first), or the newest frame if it
  // is newer than `after` (else null). Neither waits for the program.
  std::shared_ptr<const Frame> latest() const;
  std::shared_ptr<const Frame> newer(std::uint64_t after) const;
  // The feed ends for good: no frame after this.
  void close();
  bool closed() const;

 private:
  void forget(bool mayWait);
  void makeFrame(const Console& console);

  // Program thread only: by tint, day and night.
  ScreenComposer composers_[2];
  std::shared_ptr<const Frame> lastMade_;  // its pictures are what the composers hold
  // The last frame handed over: the one that the next frame's changes are counted from,
  // so that a frame replaced before its hand-off costs no viewer a whole picture.
  std::shared_ptr<const Frame> handed_;
  std::uint64_t textGeneration_ = ~0ULL, gfxGeneration_ = ~0ULL;
  std::uint64_t made_ = 0;
  std::uint64_t splitGeneration_ = ~0ULL;
  bool split_ = false;
  std::shared_ptr<const Frame> pending_;

  // Nobody watched at the last publish: the frames made before are dropped.
  bool wasWatched_ = true;

  // Shared with the viewers.
  std::atomic<bool> watched_{true};
  mutable std::mutex mutex_;
  std::shared_ptr<const Frame> latest_;
  bool closed_ = false;
};

}  // namespace kov::web
