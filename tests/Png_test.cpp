#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "machine/Png.h"

namespace kov {
namespace {

// The pixels of a PNG as 8-bit RGB, read back with libpng.
std::vector<std::uint8_t> decode(const std::string& png, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return rgb;
}

TEST(Png, PixelsComeBackAsTheyWere) {
  for (const auto [w, h] : {std::pair{1, 1}, std::pair{640, 400}, std::pair{3, 7}}) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 37 + i / 3);
    for (const std::string& png : {encodePng(w, h, rgb), encodePngQuickly(w, h, rgb)}) {
      ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
      int width = 0, height = 0;
      EXPECT_EQ(decode(png, width, height), rgb);
      EXPECT_EQ(width, w);
      EXPECT_EQ(height, h);
    }
  }
}

TEST(Png, APictureWhosePixelsDoNotMatchItsSizeIsNotWritten) {
  EXPECT_EQ(encodePng(0, 5, {}), "");
  EXPECT_EQ(encodePng(2, 2, std::vector<std::uint8_t>(11)), "");
  EXPECT_EQ(encodePngQuickly(2, 2, std::vector<std::uint8_t>(11)), "");
  EXPECT_FALSE(writePngFile("/nonexistent-kov-dir/x.png", 1, 1, {0, 0, 0}));
}

}  // namespace
}  // namespace kov
