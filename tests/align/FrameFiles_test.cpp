// Frames from PNG and JPEG files through the kept libraries: the grey levels, the rows
// turned so that the first row is the picture's lowest (as in FITS), and the file's
// modification time as the instant; a file of another kind is refused with the reason.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <utime.h>
#include <zlib.h>

#include "host/camera/ImageFiles.h"

namespace kov {
namespace {

// 8 x 4 pixels: the top row bright (200), the rest dark (10).
std::vector<unsigned char> picture() {
  std::vector<unsigned char> p(8 * 4, 10);
  for (int x = 0; x < 8; ++x) p[x] = 200;
  return p;
}

void writePng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 8;
  image.height = 4;
  image.format = PNG_FORMAT_GRAY;
  const auto p = picture();
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, p.data(), 0, nullptr));
}

// The 8 x 4 picture, or a larger one of the same rows repeated and speckled.
void writeJpeg(const std::string& path, int width = 8, int height = 4) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  const auto p = picture();
  std::vector<unsigned char> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) row[x] = static_cast<unsigned char>(p[(y % 4) * 8 + x % 8] + (x * 7 + y * 13) % 31);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
}

TEST(FrameFiles, PngAndJpegReadAsGreyWithTheFileTime) {
  char pattern[] = "/tmp/kov-frames-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string png = dir + "/f.png", jpeg = dir + "/f.jpg", text = dir + "/f.txt", fits = dir + "/f.fits";
  writePng(png);
  writeJpeg(jpeg);
  std::ofstream(text) << "not an image\n";
  std::ofstream(fits) << "not an image either\n";
  const utimbuf when{1798203600, 1798203600};
  for (const std::string& path : {png, jpeg}) {
    ASSERT_EQ(utime(path.c_str(), &when), 0);
    std::string why;
    const auto frame = readFrameFile(path, why);
    ASSERT_TRUE(frame) << path << ": " << why;
    EXPECT_EQ(frame->width, 8);
    EXPECT_EQ(frame->height, 4);
    EXPECT_FALSE(frame->timeFromHeader);
    EXPECT_DOUBLE_EQ(frame->unixSeconds, 1798203600.0);
    // The picture's top row is the frame's last; PNG gives 16-bit linear levels.
    EXPECT_GT(frame->pixels[3 * 8 + 2], 4 * frame->pixels[0]) << path;
  }
  std::string why;
  EXPECT_FALSE(readFrameFile(text, why));
  EXPECT_NE(why.find("neither FITS, PNG nor JPEG"), std::string::npos) << why;
  EXPECT_FALSE(readFrameFile(fits, why));
  EXPECT_NE(why.find("not a readable FITS file"), std::string::npos) << why;
  EXPECT_FALSE(readFrameFile(dir + "/missing.fits", why));
  EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
  std::filesystem::remove_all(dir);
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A FITS header of 2880 bytes and no data, declaring width x height 16-bit pixels.
std::string fitsHeader(long width, long height) {
  std::string h;
  for (const std::string& card : {std::string("SIMPLE  =                    T"), std::string("BITPIX  =                   16"),
                                  std::string("NAXIS   =                    2"),
                                  "NAXIS1  = " + std::string(20 - std::to_string(width).size(), ' ') + std::to_string(width),
                                  "NAXIS2  = " + std::string(20 - std::to_string(height).size(), ' ') + std::to_string(height),
                                  std::string("END")})
    h += card + std::string(80 - card.size(), ' ');
  return h + std::string(2880 - h.size(), ' ');
}

// A small PNG whose header (IHDR, with its CRC made again) declares width x height.
std::string pngDeclaring(const std::string& smallPng, std::uint32_t width, std::uint32_t height) {
  std::string p = smallPng;
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  };
  put(16, width);  // after the signature (8), IHDR's length (4) and name (4)
  put(20, height);
  put(29, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(p.data() + 12), 17)));
  return p;
}

// Files that declare more than they hold, are cut short or are no files at all: each is
// refused with its reason, at once and without allocating what the header claims.
TEST(FrameFiles, RefusesWhatCannotBeTakenAndSaysWhy) {
  char pattern[] = "/tmp/kov-frames-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  writePng(dir + "/small.png");
  writeJpeg(dir + "/whole.jpg", 256, 256);
  const std::string jpeg = bytesOf(dir + "/whole.jpg");
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"huge.fits", fitsHeader(100000, 100000), "more than the 120 megapixels kov takes"},
      {"large.fits", fitsHeader(30000, 3000), "more than its 2880 bytes can hold"},
      {"huge.png", pngDeclaring(bytesOf(dir + "/small.png"), 1000000, 1000000), "more than the 120 megapixels"},
      {"large.png", pngDeclaring(bytesOf(dir + "/small.png"), 10000, 10000), "bytes can hold"},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), "cut short"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir + "/" + c.name, std::ios::binary) << c.bytes;
    std::string why;
    EXPECT_FALSE(readFrameFile(dir + "/" + c.name, why)) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
  std::string why;
  ASSERT_TRUE(readFrameFile(dir + "/whole.jpg", why)) << why;
  // A FIFO would be waited on for ever.
  ASSERT_EQ(mkfifo((dir + "/pipe.fits").c_str(), 0600), 0);
  EXPECT_FALSE(readFrameFile(dir + "/pipe.fits", why));
  EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kov
