#include "host/camera/ImageFiles.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <fitsio.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>

#include "host/camera/FitsImage.h"
#include "host/camera/FrameSize.h"

namespace kov {

namespace {

std::string lowerExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  std::string e = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// What the file starts with decides, not its name.
enum class Kind { fits, png, jpeg, unknown };
Kind kindOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  if (std::memcmp(head, "SIMPLE", 6) == 0) return Kind::fits;
  if (std::memcmp(head, "\x89PNG", 4) == 0) return Kind::png;
  if (static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xD8) return Kind::jpeg;
  const std::string e = lowerExtension(path);
  if (e == "fits" || e == "fit" || e == "fts") return Kind::fits;
  return Kind::unknown;
}

bool readFits(const std::string& path, std::uint64_t bytes, FrameImage& frame, std::string& why) {
  fitsfile* file = nullptr;
  int status = 0;
  // "[0]" style suffixes are cfitsio's syntax: open the file exactly as named.
  if (fits_open_diskfile(&file, path.c_str(), READONLY, &status) != 0) {
    why = "not a readable FITS file";
    return false;
  }
  return readFitsImage(file, frame, "the FITS file", why, bytes);
}

// Deflate packs at most about 1032 bytes into one; a pixel is a bit at the least.
constexpr double kPngLeastBytesPerPixel = 1.0 / 8 / 1032;
// A JPEG's Huffman-coded DC scan spends a bit at the least on each 8 x 8 block; arithmetic
// coding can spend less, so only the pixel cap bounds it.
constexpr double kJpegLeastBytesPerPixel = 1.0 / 8 / 64;

bool readPng(const std::string& path, std::uint64_t bytes, FrameImage& frame, std::string& why) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    why = std::string("not a readable PNG file: ") + image.message;
    return false;
  }
  const std::string refused = refusedFrameSize(image.width, image.height, kPngLeastBytesPerPixel, bytes);
  if (!refused.empty()) {
    png_image_free(&image);
    why = "the PNG image cannot be taken: " + refused;
    return false;
  }
  image.format = PNG_FORMAT_LINEAR_Y;  // 16-bit linear grey
  std::vector<png_uint_16> grey(PNG_IMAGE_SIZE(image) / 2);
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) {
    why = std::string("the PNG image cannot be read: ") + image.message;
    png_image_free(&image);
    return false;
  }
  frame.width = static_cast<int>(image.width);
  frame.height = static_cast<int>(image.height);
  frame.pixels.resize(grey.size());
  // Picture rows run from the top: the frame's first row (FITS y = 1) is the lowest.
  const std::size_t w = image.width;
  for (std::size_t y = 0; y < image.height; ++y)
    for (std::size_t x = 0; x < w; ++x) frame.pixels[(image.height - 1 - y) * w + x] = grey[y * w + x];
  return true;
}

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
  char warning[JMSG_LENGTH_MAX];  // the first warning: damaged data, or the file cut short
};

// libjpeg goes on after damaged or missing data (filling in grey) with a warning: kept,
// so that such a frame is refused rather than solved half grey.
void jpegMessage(j_common_ptr info, int level) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  if (level >= 0) return;  // trace messages
  if (info->err->num_warnings++ == 0) (*info->err->format_message)(info, failure->warning);
}

void jpegExit(j_common_ptr info) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  (*info->err->format_message)(info, failure->message);
  std::longjmp(failure->back, 1);
}

bool readJpeg(const std::string& path, std::uint64_t bytes, FrameImage& frame, std::string& why) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    why = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  jpeg_decompress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpegExit;
  failure.manager.emit_message = jpegMessage;
  failure.warning[0] = '\0';
  std::vector<unsigned char> row;
  // Nothing with a destructor is made between here and the decoding's end.
  if (setjmp(failure.back)) {
    jpeg_destroy_decompress(&info);
    std::fclose(in);
    why = std::string("the JPEG image cannot be read: ") + failure.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, in);
  jpeg_read_header(&info, TRUE);
  {
    // In a block of its own: nothing with a destructor is alive when libjpeg jumps back.
    const std::string refused = refusedFrameSize(info.image_width, info.image_height,
                                                 info.arith_code ? 0.0 : kJpegLeastBytesPerPixel, bytes);
    if (!refused.empty()) {
      jpeg_destroy_decompress(&info);
      std::fclose(in);
      why = "the JPEG image cannot be taken: " + refused;
      return false;
    }
  }
  info.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&info);
  frame.width = static_cast<int>(info.output_width);
  frame.height = static_cast<int>(info.output_height);
  frame.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0.0f);
  row.resize(info.output_width);
  while (info.output_scanline < info.output_height) {
    unsigned char* rows[1] = {row.data()};
    const std::size_t y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    const std::size_t lowest = info.output_height - 1 - y;  // the frame's first row is the picture's lowest
    for (std::size_t x = 0; x < row.size(); ++x) frame.pixels[lowest * row.size() + x] = row[x];
  }
  jpeg_finish_decompress(&info);
  const bool damaged = failure.manager.num_warnings > 0;
  jpeg_destroy_decompress(&info);
  std::fclose(in);
  if (damaged) {
    why = std::string("the JPEG image is damaged or cut short: ") + failure.warning;
    return false;
  }
  return true;
}

class ImageFileSource final : public FrameSource {
 public:
  explicit ImageFileSource(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  std::optional<FrameImage> next(std::string& why) override {
    why.clear();
    if (index_ >= paths_.size()) return std::nullopt;
    const std::string& path = paths_[index_++];
    auto frame = readFrameFile(path, why);
    if (!frame) why = path + ": " + why;
    return frame;
  }
  std::string describe() const override { return std::to_string(paths_.size()) + " image files"; }

 private:
  std::vector<std::string> paths_;
  std::size_t index_ = 0;
};

}  // namespace

std::optional<FrameImage> readFrameFile(const std::string& path, std::string& why) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    why = std::string("cannot read: ") + std::strerror(errno);
    return std::nullopt;
  }
  // A FIFO or a device would be waited on for ever, or read without end.
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "a folder, not a frame file" : "not a regular file (a pipe or a device?)";
    return std::nullopt;
  }
  const auto bytes = static_cast<std::uint64_t>(st.st_size);
  FrameImage frame;
  frame.name = path;
  bool ok = false;
  try {
    switch (kindOf(path)) {
      case Kind::fits: ok = readFits(path, bytes, frame, why); break;
      case Kind::png: ok = readPng(path, bytes, frame, why); break;
      case Kind::jpeg: ok = readJpeg(path, bytes, frame, why); break;
      case Kind::unknown: why = "neither FITS, PNG nor JPEG"; break;
    }
  } catch (const std::bad_alloc&) {
    why = "not enough memory for the frame";
    ok = false;
  }
  if (!ok) return std::nullopt;
  if (!frame.timeFromHeader)
    frame.unixSeconds = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec * 1e-9;
  return frame;
}

std::unique_ptr<FrameSource> makeImageFileSource(std::vector<std::string> paths) {
  return std::make_unique<ImageFileSource>(std::move(paths));
}

}  // namespace kov
