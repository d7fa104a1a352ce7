#pragma once
// Choosing the screen of a whole-image scan (WholeImageScreen in kernel_table.hpp) on samples of
// the big image: plain code at the target's baseline, called by the planner
// (whole_image_search.cpp) once per search.
#include <cstdint>
#include <cstddef>
#include <optional>
#include <vector>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/kernels/kernel_table.hpp"
#include "recognition/core/types.hpp"

namespace tamblin::kernels {

// The images a screen is chosen for, and how they are compared (tolerance from 0 to 255).
struct WholeImagePair {
  ImageFigures big, small;
  std::optional<Colour> transparent;
  std::uint8_t tolerance = 0;
};

// job.screen for job.image (complete, its candidates up to job.image.last, some small pixel
// compared) from the images it was made of.
void chooseWholeImageScreen(WholeScanJob& job, const WholeImagePair& images);

// The pigeonhole of a near scan (NearScanJob): misses + 1 disjoint groups of the small image's
// compared pixels (it has more of them than the misses), each of up to kNearGroupPixels, as
// offsets and ranges in the big image's layout. Group g's first pixel is the g-th rarest on samples
// of the big image; the rarest of those left follow, a round at a time.
inline constexpr std::size_t kNearGroupPixels = 4;
struct NearGroups {
  std::vector<WholeImageScreen::Pixel> pixels;
  std::vector<std::size_t> groupEnd;
  // Each group's first pixel's rarest byte, when those let few sampled pixels through; else none.
  std::vector<WholeImageScreen::Byte> firstBytes;
};
void chooseNearGroups(NearGroups& groups, const WholeImagePair& images, std::size_t misses);

// The runs of an exact near scan (NearScanJob's grams), when the small image holds misses + 1 of
// them; pitch is the ranges' (NearScanJob::image). Runs as long as they can be (up to 12 pixels),
// those whose grams fewest sampled probes of the big image meet. perProbe: how many grams a probe
// is expected to meet there.
struct NearGrams {
  std::vector<NearGram> grams;
  std::vector<std::uint32_t> bucket;
  std::vector<std::uint64_t> hashed;
  std::vector<std::size_t> runOffsets, runRanges;
  unsigned hashBits = 0;
  std::uint64_t mask = 0;
  std::size_t runPixels = 0, probeStep = 0, mostRowsUp = 0;
  double perProbe = 0;
};
bool chooseNearGrams(NearGrams& grams, const WholeImagePair& images, std::size_t misses, std::size_t pitch);

}  // namespace tamblin::kernels
