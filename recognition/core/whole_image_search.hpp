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
//
// Near matches. With misses M, a candidate matches when at most M of the small image's compared
// pixels fail the test above (those over bytes missing from the big array fail too); everything
// else is as above. M = 0 (or below) is the whole-image search itself; an M at or above the number
// of compared pixels matches at the first candidate. A share S of the compared pixels that must
// pass (0 < S <= 1) stands for M = floor((1 - S) x compared + 0.0000001): missesForShare.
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

// The near search: the first near match after start with at most `misses` failing pixels, on the
// active kernel; its plain reference; the same on the kernel named; every match after start.
ImagePoint findImageNear(ByteView bigImage, ByteView smallImage, std::int64_t misses, std::int32_t tolerance = 0,
                         std::optional<Colour> transparent = std::nullopt, ImagePoint start = {});
ImagePoint findImageNearReference(ByteView bigImage, ByteView smallImage, std::int64_t misses,
                                  std::int32_t tolerance = 0, std::optional<Colour> transparent = std::nullopt,
                                  ImagePoint start = {});
// How the near search screens its candidates before counting them (tests and benchmarks choose):
// Groups, the pigeonhole over vectors of candidates (misses + 1 disjoint groups of pixels, one of
// which a near match passes whole, each tested at every candidate); Runs, for exact searches
// (tolerance 0; otherwise Groups), the groups as runs of pixels side by side, looked up by probes
// along the big image's rows, whatever their number; Chosen, the one the search estimates cheaper
// from samples of the big image.
enum class NearScreen { Chosen, Groups, Runs };
ImagePoint findImageNearWith(kernels::Kernel kernel, ByteView bigImage, ByteView smallImage, std::int64_t misses,
                             std::int32_t tolerance, std::optional<Colour> transparent, ImagePoint start,
                             NearScreen screen = NearScreen::Chosen);
std::vector<ImagePoint> findAllImagesNear(ByteView bigImage, ByteView smallImage, std::int64_t misses,
                                          std::int32_t tolerance = 0, std::optional<Colour> transparent = std::nullopt,
                                          ImagePoint start = {},
                                          std::size_t limit = std::numeric_limits<std::size_t>::max());

// The small image's compared pixels (those not of the transparent colour); nullopt when the array
// holds no image or lacks any of its pixels' bytes (a small image found nowhere).
std::optional<std::int64_t> comparedPixels(ByteView smallImage, std::optional<Colour> transparent);
// The misses a share of compared pixels allows: floor((1 - share) x compared + 0.0000001), for
// 0 < share <= 1; nullopt for any other share (NaN included). The one home of the rule.
std::optional<std::int64_t> missesForShare(double share, std::int64_t compared);
// The same for a small image's compared pixels; nullopt as comparedPixels, or for a share out of range.
std::optional<std::int64_t> missesForShare(ByteView smallImage, std::optional<Colour> transparent, double share);
// How many of the small image's compared pixels fail at candidate `at` (its bottom-left pixel on
// it), for tuning a share; nullopt when `at` is no candidate, either array holds no image, or the
// small one lacks any of its pixels' bytes.
std::optional<std::int64_t> countMisses(ByteView bigImage, ByteView smallImage, ImagePoint at,
                                        std::int32_t tolerance = 0, std::optional<Colour> transparent = std::nullopt);

// A search prepared once for one big and one small image (neither copied: both must outlive it),
// answering for any number of start points; what findAllImagesWhole walks with. With misses above
// 0, the near search.
class WholeImageSearch {
 public:
  WholeImageSearch(ByteView bigImage, ByteView smallImage, std::int32_t tolerance = 0,
                   std::optional<Colour> transparent = std::nullopt, std::int64_t misses = 0);
  ~WholeImageSearch();
  WholeImageSearch(WholeImageSearch&&) noexcept;
  WholeImageSearch& operator=(WholeImageSearch&&) noexcept;

  ImagePoint find(ImagePoint start = {});
  // Searches on this kernel (when this CPU runs it) instead of the active one; Scalar answers by
  // the reference.
  void useKernel(std::optional<kernels::Kernel> kernel);
  // The near search's screen (before the first search that plans it).
  void useNearScreen(NearScreen screen);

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
