#pragma once
// PNG pictures of the screen and of printed pages.
#include <cstdint>
#include <string>
#include <vector>

namespace kov {

// 8-bit RGB pixels, row by row, width * height * 3 bytes; empty when the picture is
// empty or its pixels do not match its size.
std::string encodePng(int width, int height, const std::vector<std::uint8_t>& rgb);
// The same, made for speed over size (no row filters, the fastest compression): for small
// pictures sent at once, such as the browser view's changed rectangles.
std::string encodePngQuickly(int width, int height, const std::vector<std::uint8_t>& rgb);
// Writes the picture to a file; false when it cannot be written completely.
bool writePngFile(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace kov
