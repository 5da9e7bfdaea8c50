#include "host/camera/FrameSize.h"

namespace kov {

std::string refusedFrameSize(std::uint64_t width, std::uint64_t height, double leastBytesPerPixel,
                             std::uint64_t fileBytes) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0) return "it declares a size of " + size + " pixels";
  // Each side below the cap first, so that the product cannot overflow.
  if (width > kMostFramePixels || height > kMostFramePixels || width * height > kMostFramePixels)
    return "it declares " + size + " pixels, more than the " + std::to_string(kMostFramePixels / 1'000'000) +
           " megapixels kov takes";
  if (fileBytes > 0 && static_cast<double>(width * height) * leastBytesPerPixel > static_cast<double>(fileBytes))
    return "it declares " + size + " pixels, more than its " + std::to_string(fileBytes) + " bytes can hold";
  return "";
}

}  // namespace kov
