#include "platform/window/PictureScaler.h"

#include <algorithm>

#include "platform/Composition.h"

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
  out_.assign(static_cast<std::size_t>(width_) * height_ * 3, 0);
}

PictureScaler::Rows PictureScaler::update(const std::vector<std::uint8_t>& rgb, int fromRow, int toRow) {
  fromRow = std::clamp(fromRow, 0, kScreenHeight);
  toRow = std::clamp(toRow, fromRow, kScreenHeight);
  if (fromRow == toRow || width_ == 0) return {};
  for (int y = fromRow; y < toRow; ++y) {
    const std::uint8_t* src = rgb.data() + static_cast<std::size_t>(y) * kScreenWidth * 3;
    std::uint32_t* dst = across_.data() + static_cast<std::size_t>(y) * width_ * 3;
    for (const Tap& t : columns_) {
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
  // The output rows whose footprint reaches into the changed source rows.
  const int first = static_cast<int>(static_cast<long long>(fromRow) * height_ / kScreenHeight);
  const int last = std::min(height_, static_cast<int>((static_cast<long long>(toRow) * height_ + kScreenHeight - 1) / kScreenHeight));
  const std::uint32_t total = static_cast<std::uint32_t>(kScreenWidth) * kScreenHeight, half = total / 2;
  const std::size_t rowValues = static_cast<std::size_t>(width_) * 3;
  sums_.resize(rowValues);
  for (int i = first; i < last; ++i) {
    const Tap& t = rows_[static_cast<std::size_t>(i)];
    std::fill(sums_.begin(), sums_.end(), 0u);
    const std::uint32_t* a = across_.data() + static_cast<std::size_t>(t.from) * rowValues;
    for (const std::uint32_t w : t.weights) {
      for (std::size_t v = 0; v < rowValues; ++v) sums_[v] += w * a[v];
      a += rowValues;
    }
    std::uint8_t* out = out_.data() + static_cast<std::size_t>(i) * rowValues;
    for (std::size_t v = 0; v < rowValues; ++v) out[v] = static_cast<std::uint8_t>((sums_[v] + half) / total);
  }
  return Rows{first, last};
}

}  // namespace kov
