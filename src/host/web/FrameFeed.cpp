#include "host/web/FrameFeed.h"

#include <algorithm>
#include <cstring>

#include "machine/Png.h"
#include "machine/Tint.h"

namespace kov::web {
namespace {

constexpr std::size_t kRowBytes = static_cast<std::size_t>(kScreenWidth) * 3;
constexpr Tint kTints[2] = {Tint::day, Tint::night};  // the order of the composers

const std::uint8_t* dotRow(const PictureRows& rows, int y) {
  return rows[static_cast<std::size_t>(y / kRowDots)]->data() + static_cast<std::size_t>(y % kRowDots) * kRowBytes;
}

std::vector<std::uint8_t> rectPixels(const PictureRows& rows, const Rect& r) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(r.w) * r.h * 3);
  for (int y = 0; y < r.h; ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(y) * r.w * 3, dotRow(rows, r.y + y) + static_cast<std::size_t>(r.x) * 3,
                static_cast<std::size_t>(r.w) * 3);
  return out;
}

PictureRows rowsOf(const std::vector<std::uint8_t>& picture) {
  PictureRows rows;
  for (std::size_t r = 0; r < rows.size(); ++r)
    rows[r] = std::make_shared<const std::vector<std::uint8_t>>(picture.begin() + static_cast<std::ptrdiff_t>(r * kPictureRowBytes),
                                                                picture.begin() + static_cast<std::ptrdiff_t>((r + 1) * kPictureRowBytes));
  return rows;
}

}  // namespace

bool compareRows(const std::uint8_t* before, const std::uint8_t* after, int textRow, int left, int right, DotSpans& spans) {
  bool any = false;
  const std::size_t from = static_cast<std::size_t>(left) * 3, to = static_cast<std::size_t>(right) * 3;
  for (int r = 0; r < kRowDots; ++r) {
    const std::uint8_t* a = before + static_cast<std::size_t>(r) * kRowBytes;
    const std::uint8_t* b = after + static_cast<std::size_t>(r) * kRowBytes;
    if (from >= to || std::memcmp(a + from, b + from, to - from) == 0) continue;
    std::size_t first = from, last = to - 1;
    while (a[first] == b[first]) ++first;
    while (a[last] == b[last]) --last;
    spans[static_cast<std::size_t>(textRow * kRowDots + r)] = {static_cast<int>(first / 3), static_cast<int>(last / 3) + 1};
    any = true;
  }
  return any;
}

std::vector<Rect> rectsOf(const DotSpans& spans) {
  std::vector<Rect> rects;
  Rect run;
  bool inRun = false;
  for (int y = 0; y <= kScreenHeight; ++y) {
    const DotSpan s = y < kScreenHeight ? spans[static_cast<std::size_t>(y)] : DotSpan{};
    if (s.left >= s.right) {
      if (inRun) rects.push_back(Rect{run.x, run.y, run.w - run.x, y - run.y});
      inRun = false;
    } else if (!inRun) {
      inRun = true;
      run = Rect{s.left, y, s.right, 0};  // w holds the right edge while the run lasts
    } else {
      run.x = std::min(run.x, s.left);
      run.w = std::max(run.w, s.right);
    }
  }
  return rects;
}

std::vector<Rect> changedRects(const PictureRows& before, const PictureRows& after) {
  DotSpans spans{};
  for (int row = 0; row < kTextRows; ++row) {
    const std::size_t r = static_cast<std::size_t>(row);
    if (before[r] != after[r]) compareRows(before[r]->data(), after[r]->data(), row, 0, kScreenWidth, spans);
  }
  return rectsOf(spans);
}

std::vector<Rect> changedRects(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
  return changedRects(rowsOf(before), rowsOf(after));
}

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool showsReticle(const GraphicsState& graphics) {
  const GfxPage& page = graphics.pages[static_cast<std::size_t>(graphics.displayPage & 1)];
  constexpr int kSide = 400;
  constexpr int kEnough = kSide * kSide / 50 + 1;  // more than 2 % of the square
  int drawn = 0;
  for (int y = 0; y < kSide && drawn < kEnough; ++y) {
    const std::uint8_t* row = page.data() + static_cast<std::size_t>(y) * kGfxWidth;
    for (int x = 0; x < kSide; ++x) drawn += row[x] != 0;
  }
  return drawn >= kEnough;
}

std::vector<std::uint8_t> Frame::picture(Tint tint) const {
  std::vector<std::uint8_t> whole;
  whole.reserve(kPictureRowBytes * kTextRows);
  for (const PictureRow& row : of(tint).rows) whole.insert(whole.end(), row->begin(), row->end());
  return whole;
}

std::string Frame::message(const std::vector<Rect>& rects, bool whole, Tint tint) const {
  std::string m = "data: {\"frame\":" + std::to_string(number_) + ",\"whole\":" + (whole ? "true" : "false") +
                  ",\"split\":" + (split_ ? "true" : "false") + ",\"rects\":[";
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    if (i > 0) m += ',';
    m += '[' + std::to_string(r.x) + ',' + std::to_string(r.y) + ',' + std::to_string(r.w) + ',' + std::to_string(r.h) + ",\"";
    // The whole picture as small as it goes; the changes as fast as they go.
    m += base64(whole ? encodePng(r.w, r.h, rectPixels(of(tint).rows, r)) : encodePngQuickly(r.w, r.h, rectPixels(of(tint).rows, r)));
    m += "\"]";
  }
  m += "]}\n\n";
  return m;
}

const std::string& Frame::wholeMessage(Tint tint) const {
  std::lock_guard lock(encoding_);
  auto& slot = whole_[tint == Tint::night];
  if (!slot) slot = message({Rect{0, 0, kScreenWidth, kScreenHeight}}, true, tint);
  return *slot;
}

const std::string& Frame::changeMessage(Tint tint) const {
  std::lock_guard lock(encoding_);
  auto& slot = change_[tint == Tint::night];
  if (!slot) slot = message(of(tint).changed, false, tint);
  return *slot;
}

void FrameFeed::setWatched(bool watched) { watched_ = watched; }

bool FrameFeed::publish(const Console& console, bool mayWait) {
  if (!watched_) {
    if (wasWatched_) forget(mayWait);
    return false;
  }
  wasWatched_ = true;
  const std::uint64_t textGeneration = console.text().generation, gfxGeneration = console.graphics().generation;
  if (textGeneration != textGeneration_ || gfxGeneration != gfxGeneration_) {
    textGeneration_ = textGeneration;
    gfxGeneration_ = gfxGeneration;
    makeFrame(console);
  }
  if (!pending_) return false;
  std::unique_lock lock(mutex_, std::defer_lock);
  if (mayWait)
    lock.lock();
  else if (!lock.try_lock())
    return false;
  latest_ = handed_ = std::move(pending_);
  pending_.reset();
  return true;
}

// Composes the screen in both tints; when it looks different from the last frame, a new
// frame waits for the hand-off. Only the text rows that the composers composed again are
// copied and compared; the others are shared with the frame before.
void FrameFeed::makeFrame(const Console& console) {
  // No screen of the program blinks; the view shows blinking cells steadily.
  bool composed = false;
  // The night composer follows the day one: the screen is compared once.
  composed = composers_[0].update(console.text(), console.graphics(), true, kTints[0]);
  composed = composers_[1].follow(composers_[0], console.text(), console.graphics(), true, kTints[1]) || composed;
  if (!composed && lastMade_) return;
  TintedPicture tinted[2];
  DotSpans sinceLast[2]{};  // the dots that differ from the last frame made
  bool differs = !lastMade_;
  for (int t = 0; t < 2; ++t) {
    const std::vector<std::uint8_t>& picture = composers_[t].picture();
    for (int row = 0; row < kTextRows; ++row) {
      const std::uint8_t* dots = picture.data() + static_cast<std::size_t>(row) * kPictureRowBytes;
      const PictureRow* before = lastMade_ ? &lastMade_->rows(kTints[t])[static_cast<std::size_t>(row)] : nullptr;
      PictureRow& now = tinted[t].rows[static_cast<std::size_t>(row)];
      // Only the cells composed again can differ.
      const auto [first, last] = composers_[t].cellsChanged(row);
      if (before && (first > last || !compareRows((*before)->data(), dots, row, first * 8, (last + 1) * 8, sinceLast[t]))) {
        now = *before;
      } else {
        now = std::make_shared<const std::vector<std::uint8_t>>(dots, dots + kPictureRowBytes);
        differs = true;
      }
    }
  }
  if (!differs) return;
  for (int t = 0; t < 2; ++t)
    tinted[t].changed = !handed_                ? std::vector<Rect>{Rect{0, 0, kScreenWidth, kScreenHeight}}
                        : handed_ == lastMade_ ? rectsOf(sinceLast[t])
                                               : changedRects(handed_->rows(kTints[t]), tinted[t].rows);
  // Whether the graphics hold a reticle changes only with them.
  if (splitGeneration_ != console.graphics().generation) {
    splitGeneration_ = console.graphics().generation;
    split_ = showsReticle(console.graphics());
  }
  // A frame still waiting for the hand-off is replaced under its own number: the new one
  // carries its changes too, counted from the frame handed over before it.
  const std::uint64_t number = pending_ ? pending_->number() : ++made_;
  lastMade_ = pending_ = std::make_shared<const Frame>(number, std::move(tinted[0]), std::move(tinted[1]), split_);
}

std::shared_ptr<const Frame> FrameFeed::latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

std::shared_ptr<const Frame> FrameFeed::newer(std::uint64_t after) const {
  std::lock_guard lock(mutex_);
  if (closed_ || !latest_ || latest_->number() <= after) return nullptr;
  return latest_;
}

// Nobody watches: the frames go, and the next picture is composed afresh and sent whole.
void FrameFeed::forget(bool mayWait) {
  std::unique_lock lock(mutex_, std::defer_lock);
  if (mayWait)
    lock.lock();
  else if (!lock.try_lock())
    return;
  latest_.reset();
  lock.unlock();
  lastMade_.reset();
  handed_.reset();
  pending_.reset();
  textGeneration_ = gfxGeneration_ = ~0ULL;
  wasWatched_ = false;
}

void FrameFeed::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

bool FrameFeed::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace kov::web
