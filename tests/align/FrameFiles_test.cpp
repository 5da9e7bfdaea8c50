// Frames from PNG and JPEG files through the kept libraries: the grey levels, the rows
// turned so that the first row is the picture's lowest (as in FITS), and the file's
// modification time as the instant; a file of another kind is refused with the reason.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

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

void writeJpeg(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = 8;
  info.image_height = 4;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  auto p = picture();
  for (int y = 0; y < 4; ++y) {
    JSAMPROW row = p.data() + y * 8;
    jpeg_write_scanlines(&info, &row, 1);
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

}  // namespace
}  // namespace kov
