#pragma once
// Choosing the screen of a whole-image scan (WholeImageScreen in kernel_table.hpp) on samples of
// the big image: plain code at the target's baseline, called by the planner
// (whole_image_search.cpp) once per search.
#include <cstdint>
#include <optional>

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

}  // namespace tamblin::kernels
