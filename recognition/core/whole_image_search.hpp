#pragma once
// Whole-image search: an extension beside the class's own findImage (image_search.hpp), which
// compares only the small image's bottom row and stays as it is.
//
// Definition. Big and small images are read by the readers' rules (bitmap_image.hpp), 3 or 4 bytes
// per pixel each, in any combination. Only the three colour bytes of a pixel are compared, never
// the fourth byte or row padding. A candidate is a pixel (X, Y) of the big image on which the small
// image's bottom-left pixel would lie with the whole small image inside the big one:
// 1 <= X <= W - w + 1 and h <= Y <= H. It matches when every small pixel that is not of the
// transparent colour (when one is given; exactly, by its three colour bytes) has each colour byte
// within tolerance of the big pixel under it (tolerance 0 or below: equal). Candidates are visited
// bottom row first, each row left to right; the answer is the first match as (X, Y), the small
// image's bottom-left pixel as findImage answers. A start point with both fields at least 1
// continues with the candidates after it in that order (rows above it, or its own row to its
// right); otherwise the search begins with the first candidate. A small image with no pixel of
// another colour than the transparent one matches at the first candidate.
//
// Arrays shorter than their headers claim: a big pixel whose bytes are not all in the array matches
// no compared small pixel (it may lie under a transparent one); a small image that lacks any of its
// pixels' bytes is found nowhere. Answer (-1, -1): no match, or either array holds no image.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "recognition/core/types.hpp"

namespace tamblin {

namespace kernels {
enum class Kernel;  // recognition/core/kernels/kernel.hpp names them
}

// The first match after start as defined above, on the active kernel (kernels::activeKernel()).
ImagePoint findImageWhole(ByteView bigImage, ByteView smallImage, std::int32_t tolerance = 0,
                          std::optional<Colour> transparent = std::nullopt, ImagePoint start = {});

// The definition, followed plainly: every candidate in order, every small pixel in turn. The
// yardstick of the fast search (the Scalar kernel); slow.
ImagePoint findImageWholeReference(ByteView bigImage, ByteView smallImage, std::int32_t tolerance = 0,
                                   std::optional<Colour> transparent = std::nullopt, ImagePoint start = {});
// With the kernel named (tests and benchmarks); Scalar, or a kernel this CPU cannot run, gives the
// reference.
ImagePoint findImageWholeWith(kernels::Kernel kernel, ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                              std::optional<Colour> transparent, ImagePoint start);

// Every match after start in search order (each answer is the start point of the next search), at
// most limit of them.
std::vector<ImagePoint> findAllImagesWhole(ByteView bigImage, ByteView smallImage, std::int32_t tolerance = 0,
                                           std::optional<Colour> transparent = std::nullopt, ImagePoint start = {},
                                           std::size_t limit = std::numeric_limits<std::size_t>::max());

// A search prepared once for one big and one small image (neither copied: both must outlive it),
// answering for any number of start points; what findAllImagesWhole walks with.
class WholeImageSearch {
 public:
  WholeImageSearch(ByteView bigImage, ByteView smallImage, std::int32_t tolerance = 0,
                   std::optional<Colour> transparent = std::nullopt);
  ~WholeImageSearch();
  WholeImageSearch(WholeImageSearch&&) noexcept;
  WholeImageSearch& operator=(WholeImageSearch&&) noexcept;

  ImagePoint find(ImagePoint start = {});
  // Searches on this kernel (when this CPU runs it) instead of the active one; Scalar answers by
  // the reference.
  void useKernel(std::optional<kernels::Kernel> kernel);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Anchors of an answer (X, Y), the small image's bottom-left pixel, for a small image w x h:
// its top-left pixel (X, Y - h + 1), or its middle pixel (X + (w - 1) / 2, Y - (h - 1) / 2), the
// left and lower one of two. (-1, -1) stays (-1, -1).
enum class Anchor { BottomLeft, TopLeft, Centre };
ImagePoint anchorPoint(ImagePoint answer, std::int32_t smallWidth, std::int32_t smallHeight, Anchor anchor);

}  // namespace tamblin
