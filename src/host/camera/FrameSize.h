#pragma once
// A frame's declared size, checked before anything is allocated for it: a header can claim
// any size, and a claim of 10^10 pixels must be refused with its reason, not end the run.
#include <cstdint>
#include <string>

namespace kov {

// The most pixels a frame may have: 120 megapixels (the largest camera sensors have about
// 100; as grey levels 480 MB).
constexpr std::uint64_t kMostFramePixels = 120'000'000;

// Why a frame of width x height cannot be taken, empty when it can: more pixels than
// kMostFramePixels, or, where `fileBytes` is known (not 0), a file too small to hold them
// at `leastBytesPerPixel` (what the format needs a pixel at the least).
std::string refusedFrameSize(std::uint64_t width, std::uint64_t height, double leastBytesPerPixel,
                             std::uint64_t fileBytes);

}  // namespace kov
