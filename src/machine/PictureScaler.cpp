#include "machine/PictureScaler.h"

#include <algorithm>
#include <cstring>

#include "machine/Composition.h"

namespace kov {

// In units where a source pixel is outputSize long and an output pixel sourceSize long,
// output pixel i covers [i * sourceSize, (i + 1) * sourceSize) and source pixel k covers
// [k * outputSize, (k + 1) * outputSize); the overlaps of one output pixel add up to
// sourceSize.
std::vector<PictureScaler::Tap> PictureScaler::taps(int sourceSize, int outputSize) {
  std::vector<Tap> all(static_cast<std::size_t>(outputSize));
  for (int i = 0; i < outputSize; ++i) {
    const long long begin = static_cast<long long>(i) * sourceSize, end = begin + sourceSize;
    Tap& t = all[static_cast<std::size_t>(i)];
    t.from = static_cast<int>(begin / outputSize);
    for (long long k = t.from; k * outputSize < end && k < sourceSize; ++k) {
      const long long overlap = std::min(end, (k + 1) * outputSize) - std::max(begin, k * outputSize);
      t.weights.push_back(static_cast<std::uint32_t>(overlap));
    }
  }
  return all;
}

void PictureScaler::setSize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  columns_ = taps(kScreenWidth, width_);
  rows_ = taps(kScreenHeight, height_);
  across_.assign(static_cast<std::size_t>(kScreenHeight) * width_ * 3, 0);
  sourceValid_ = false;
  out_.assign(static_cast<std::size_t>(width_) * height_ * 3, 0);
}

namespace {

constexpr std::size_t kRowBytes = static_cast<std::size_t>(kScreenWidth) * 3;

}  // namespace

// The source columns [x0, x1) of rows [fromRow, toRow) that differ from the picture as
// last scaled; x0 >= x1 when none does.
inline void PictureScaler::changedColumns(const std::vector<std::uint8_t>& rgb, int fromRow, int toRow, int& x0,
                                   int& x1) const {
  x0 = kScreenWidth;
  x1 = 0;
  for (int y = fromRow; y < toRow; ++y) {
    const std::uint8_t* now = rgb.data() + y * kRowBytes;
    const std::uint8_t* was = source_.data() + y * kRowBytes;
    if (std::memcmp(now, was, kRowBytes) == 0) continue;
    std::size_t a = 0, b = kRowBytes;
    while (now[a] == was[a]) ++a;
    while (now[b - 1] == was[b - 1]) --b;
    x0 = std::min(x0, static_cast<int>(a / 3));
    x1 = std::max(x1, static_cast<int>((b + 2) / 3));
  }
}

// Source rows [fromRow, toRow) scaled across, into the output columns [left, right).
inline void PictureScaler::scaleAcross(const std::vector<std::uint8_t>& rgb, int fromRow, int toRow, int left, int right) {
  for (int y = fromRow; y < toRow; ++y) {
    const std::uint8_t* src = rgb.data() + static_cast<std::size_t>(y) * kRowBytes;
    std::uint32_t* dst = across_.data() + (static_cast<std::size_t>(y) * width_ + left) * 3;
    for (int x = left; x < right; ++x) {
      const Tap& t = columns_[static_cast<std::size_t>(x)];
      std::uint32_t r = 0, g = 0, b = 0;
      const std::uint8_t* p = src + static_cast<std::size_t>(t.from) * 3;
      for (const std::uint32_t w : t.weights) {
        r += w * p[0];
        g += w * p[1];
        b += w * p[2];
        p += 3;
      }
      dst[0] = r;
      dst[1] = g;
      dst[2] = b;
      dst += 3;
    }
  }
}

// The output rows [first, last), columns [left, right), summed down from the rows scaled
// across and rounded to the mean.
inline void PictureScaler::scaleDown(int first, int last, int left, int right) {
  const std::uint32_t total = static_cast<std::uint32_t>(kScreenWidth) * kScreenHeight, half = total / 2;
  const std::size_t rowValues = static_cast<std::size_t>(width_) * 3;
  const std::size_t begin = static_cast<std::size_t>(left) * 3, end = static_cast<std::size_t>(right) * 3;
  sums_.resize(rowValues);
  std::uint32_t* const sums = sums_.data();
  for (int i = first; i < last; ++i) {
    const Tap& t = rows_[static_cast<std::size_t>(i)];
    std::fill(sums + begin, sums + end, 0u);
    const std::uint32_t* a = across_.data() + static_cast<std::size_t>(t.from) * rowValues;
    for (const std::uint32_t w : t.weights) {
      for (std::size_t v = begin; v < end; ++v) sums[v] += w * a[v];
      a += rowValues;
    }
    std::uint8_t* out = out_.data() + static_cast<std::size_t>(i) * rowValues;
    for (std::size_t v = begin; v < end; ++v) out[v] = static_cast<std::uint8_t>((sums[v] + half) / total);
  }
}

PictureScaler::Rows PictureScaler::update(const std::vector<std::uint8_t>& rgb, int fromRow, int toRow) {
  fromRow = std::clamp(fromRow, 0, kScreenHeight);
  toRow = std::clamp(toRow, fromRow, kScreenHeight);
  if (fromRow == toRow || width_ == 0) return {};
  int x0 = 0, x1 = kScreenWidth;
  if (sourceValid_) {
    changedColumns(rgb, fromRow, toRow, x0, x1);
    if (x0 >= x1) return {};
  } else {
    // The first picture after a change of size: all of it.
    source_.assign(rgb.begin(), rgb.begin() + static_cast<std::ptrdiff_t>(kRowBytes * kScreenHeight));
    fromRow = 0;
    toRow = kScreenHeight;
    sourceValid_ = true;
  }
  for (int y = fromRow; y < toRow; ++y)
    std::memcpy(source_.data() + y * kRowBytes, rgb.data() + y * kRowBytes, kRowBytes);
  // The output columns and rows whose footprint reaches into the changed source.
  const int left = static_cast<int>(static_cast<long long>(x0) * width_ / kScreenWidth);
  const int right = std::min(width_, static_cast<int>((static_cast<long long>(x1) * width_ + kScreenWidth - 1) / kScreenWidth));
  const int first = static_cast<int>(static_cast<long long>(fromRow) * height_ / kScreenHeight);
  const int last = std::min(height_, static_cast<int>((static_cast<long long>(toRow) * height_ + kScreenHeight - 1) / kScreenHeight));
  scaleAcross(rgb, fromRow, toRow, left, right);
  scaleDown(first, last, left, right);
  return Rows{first, last, left, right};
}

}  // namespace kov
