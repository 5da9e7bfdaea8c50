#pragma once
// The composed 640 x 400 picture scaled to any size by area averaging: each shown pixel
// is the mean of the picture under it, weighted by how much of each picture pixel it
// covers. At a whole scale that is exactly the picture's pixels repeated; at any other
// scale no row or column is dropped, and a one-dot line stays visible (blended with its
// neighbours) down to half size.
#include <cstdint>
#include <vector>

namespace kov {

class PictureScaler {
 public:
  // The size of the scaled picture; changing it scales everything again at the next call.
  void setSize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Scales the picture rows [fromRow, toRow) again (rgb: 640 x 400 triples), as far as
  // they differ from what was scaled before, and gives the output rows [first, last) and
  // columns [left, right) that changed.
  struct Rows {
    int first = 0, last = 0;
    int left = 0, right = 0;
  };
  Rows update(const std::vector<std::uint8_t>& rgb, int fromRow, int toRow);
  // width() x height() RGB triples, row by row.
  const std::vector<std::uint8_t>& picture() const { return out_; }

 private:
  struct Tap {
    int from;                        // first source index
    std::vector<std::uint32_t> weights;  // overlap with source from, from + 1, ...
  };
  static std::vector<Tap> taps(int sourceSize, int outputSize);
  void changedColumns(const std::vector<std::uint8_t>& rgb, int fromRow, int toRow, int& x0, int& x1) const;
  void scaleAcross(const std::vector<std::uint8_t>& rgb, int fromRow, int toRow, int left, int right);
  void scaleDown(int first, int last, int left, int right);

  int width_ = 0, height_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<std::uint8_t> source_;    // the picture as last scaled
  bool sourceValid_ = false;
  std::vector<std::uint32_t> across_;  // each source row scaled across: 400 x width_ x 3 sums
  std::vector<std::uint32_t> sums_;   // one output row being summed
  std::vector<std::uint8_t> out_;
};

}  // namespace kov
