#include "machine/Png.h"

#include <png.h>

#include <cstdio>

namespace kov {

namespace {

bool validPicture(int width, int height, const std::vector<std::uint8_t>& rgb) {
  return width > 0 && height > 0 &&
         rgb.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

png_image rgbImage(int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  return image;
}

}  // namespace

std::string encodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
  if (!validPicture(width, height, rgb)) return {};
  png_image image = rgbImage(width, height);
  // Written once into room for the largest PNG the picture can make (libpng's own bound).
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

bool writePngFile(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  const std::string png = encodePng(width, height, rgb);
  if (png.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace kov
