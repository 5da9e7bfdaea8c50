// The frame readers (FITS through cfitsio, PNG through libpng, JPEG through libjpeg) on any
// bytes, as a file of the kind its first bytes say: a frame or a reason, never a crash, a
// hang or an allocation of what a header merely claims.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "host/camera/ImageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/kov-fuzz-frame-" + std::to_string(getpid()) + ".fits";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  std::string why;
  const auto frame = kov::readFrameFile(path, why);
  if (frame && frame->pixels.size() != static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height))
    __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
