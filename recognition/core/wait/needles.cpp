#include "recognition/core/wait/needles.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/byte_scan.hpp"
#include "recognition/core/colour_search.hpp"
#include "recognition/core/image_search.hpp"
#include "recognition/core/kernels/kernel_table.hpp"
#include "recognition/core/whole_image_search.hpp"

namespace tamblin::wait {

Needle Needle::ofImage(ByteArray image, std::int32_t tolerance) {
  Needle needle;
  needle.kind = Kind::Image;
  needle.image = std::move(image);
  needle.tolerance = tolerance;
  return needle;
}

Needle Needle::ofWholeImage(ByteArray image, std::int32_t tolerance, std::optional<Colour> transparent) {
  Needle needle = Needle::ofImage(std::move(image), tolerance);
  needle.kind = Kind::WholeImage;
  needle.transparent = transparent;
  return needle;
}

Needle Needle::ofColour(Colour colour, std::int32_t tolerance) {
  Needle needle;
  needle.kind = Kind::Colour;
  needle.colour = colour;
  needle.tolerance = tolerance;
  return needle;
}

const char* needleProblem(const Needle& needle) {
  if (needle.kind == Needle::Kind::Colour) return nullptr;
  const std::optional<ImageFigures> figures = imageFigures(needle.image);
  if (!figures || !figures->bottomRow()) return "the needle is not an image in the class's layout";
  return nullptr;
}

struct NeedleSearches::Prepared {
  virtual ~Prepared() = default;
  virtual ImagePoint find() = 0;
};

namespace {

// The class's search (findImage) with its byte scan kept: the scan's needle ranges and probes are
// made at the first tick, and it goes on learning from tick to tick. Its probes only pass
// candidates on to a full comparison, so what it learnt from an older picture costs time at worst,
// never an answer.
class RowSearch final : public NeedleSearches::Prepared {
 public:
  RowSearch(ByteView picture, const Needle& needle)
      : picture_(picture), needle_(needle), table_(kernels::kernelTable(kernels::activeKernel())) {
    big_ = imageFigures(picture);
    const std::optional<ImageFigures> small = imageFigures(needle.image);
    const std::optional<ByteView> bottomRow = small ? small->bottomRow() : std::nullopt;
    if (table_ != nullptr && big_ && bottomRow) {
      scan_.emplace(*table_, big_->pixels, *bottomRow, needle.tolerance > 0 ? needle.tolerance : 0);
    }
  }

  ImagePoint find() override {
    if (table_ == nullptr) return findImageReference(picture_, needle_.image, needle_.tolerance);
    if (!scan_) return kNotFound;
    // As findImage walks its hits: one that begins in row padding belongs to no pixel.
    std::int64_t from = 0;
    while (true) {
      const std::int64_t hit = scan_->next(from);
      if (hit < 0 || hit >= big_->claimedBlockSize()) return kNotFound;
      if (big_->inPicturePixel(hit)) return big_->pointAt(hit);
      from = hit + 1;
    }
  }

 private:
  ByteView picture_;
  const Needle& needle_;
  const kernels::KernelTable* table_;
  std::optional<ImageFigures> big_;
  std::optional<ByteScan> scan_;
};

// The whole-image search planned once: its plan rests on the two sizes and the needle; only the
// screen it tests candidates with first was chosen on samples of the first picture, which again
// costs time at worst when the picture changes.
class WholeSearch final : public NeedleSearches::Prepared {
 public:
  WholeSearch(ByteView picture, const Needle& needle)
      : search_(picture, needle.image, needle.tolerance, needle.transparent) {}
  ImagePoint find() override { return search_.find(); }

 private:
  WholeImageSearch search_;
};

// findColour prepares nothing that lasts.
class ColourSearch final : public NeedleSearches::Prepared {
 public:
  ColourSearch(ByteView picture, const Needle& needle) : picture_(picture), needle_(needle) {}
  ImagePoint find() override { return findColour(picture_, needle_.colour, needle_.tolerance); }

 private:
  ByteView picture_;
  const Needle& needle_;
};

}  // namespace

NeedleSearches::NeedleSearches(std::span<const Needle> needles, ByteView picture)
    : picture_(picture), remember_(needles.size() >= 2) {
  prepared_.reserve(needles.size());
  for (const Needle& needle : needles) {
    switch (needle.kind) {
      case Needle::Kind::Image:
        prepared_.push_back(std::make_unique<RowSearch>(picture, needle));
        break;
      case Needle::Kind::WholeImage:
        prepared_.push_back(std::make_unique<WholeSearch>(picture, needle));
        break;
      case Needle::Kind::Colour:
        prepared_.push_back(std::make_unique<ColourSearch>(picture, needle));
        break;
    }
  }
}

NeedleSearches::~NeedleSearches() = default;
NeedleSearches::NeedleSearches(NeedleSearches&&) noexcept = default;
NeedleSearches& NeedleSearches::operator=(NeedleSearches&&) noexcept = default;

namespace {

// memcmp's equality over a piece, in words the compiler can put in vectors: the C runtime's memcmp
// may go byte by byte (under Wine it took nearly twice as long over a screen).
bool samePiece(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
  std::size_t at = 0;
  std::uint64_t differ = 0;
  for (; at + 8 <= length; at += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    differ |= x ^ y;
  }
  for (; at < length; ++at) differ |= a[at] ^ b[at];
  return differ == 0;
}

}  // namespace

bool NeedleSearches::pictureChanged() {
  if (seen_.size() != picture_.size()) {
    seen_.assign(picture_.begin(), picture_.end());
    return true;
  }
  // Compared and copied in pieces: a change of a few rows copies a few pieces.
  constexpr std::size_t kPiece = 16384;
  bool changed = false;
  for (std::size_t at = 0; at < picture_.size(); at += kPiece) {
    const std::size_t length = std::min(kPiece, picture_.size() - at);
    if (!samePiece(seen_.data() + at, picture_.data() + at, length)) {
      std::memcpy(seen_.data() + at, picture_.data() + at, length);
      changed = true;
    }
  }
  return changed;
}

std::optional<Sighting> NeedleSearches::search() {
  for (std::size_t i = 0; i < prepared_.size(); ++i) {
    const ImagePoint point = prepared_[i]->find();
    if (point != kNotFound) return Sighting{i, point};
  }
  return std::nullopt;
}

std::optional<Sighting> NeedleSearches::first() {
  if (remember_ && !pictureChanged() && searched_) return answer_;
  searched_ = false;
  answer_ = search();
  searched_ = true;
  return answer_;
}

}  // namespace tamblin::wait
