#include "recognition/core/whole_image_search.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/whole_image/whole_plan.hpp"

namespace tamblin {

namespace {

std::int32_t clampTolerance(std::int32_t tolerance) { return tolerance <= 0 ? 0 : std::min(tolerance, 255); }

// Bytes a small image's pixels need: every stored row but the last one whole, and the last one's pixels.
std::int64_t pixelBytesNeeded(const ImageFigures& f) { return f.stride * (f.height - 1) + f.width * f.bytesPerPixel; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The definition, plainly.

ImagePoint findImageWholeReference(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                                   std::optional<Colour> transparent, ImagePoint start) {
  const std::optional<ImageFigures> big = imageFigures(bigImage);
  const std::optional<ImageFigures> small = imageFigures(smallImage);
  if (!big || !small) return kNotFound;
  if (static_cast<std::int64_t>(small->pixels.size()) < pixelBytesNeeded(*small)) return kNotFound;
  const std::int32_t limit = tolerance > 0 ? tolerance : 0;
  const bool startGiven = start.x >= 1 && start.y >= 1;

  // Pixel (x, y) of an image, counted from 1 at the top-left: its first byte, or nullptr when its
  // bytes are not all in the array.
  const auto pixelOf = [](const ImageFigures& f, std::int64_t x, std::int64_t y) -> const std::uint8_t* {
    const std::int64_t offset = f.stride * (f.height - y) + f.bytesPerPixel * (x - 1);
    if (offset + f.bytesPerPixel > static_cast<std::int64_t>(f.pixels.size())) return nullptr;
    return f.pixels.data() + offset;
  };
  const auto isTransparent = [&](const std::uint8_t* p) {
    return transparent && p[0] == blueOf(*transparent) && p[1] == greenOf(*transparent) && p[2] == redOf(*transparent);
  };

  for (std::int64_t Y = big->height; Y >= small->height; --Y) {
    for (std::int64_t X = 1; X <= big->width - small->width + 1; ++X) {
      if (startGiven && !(Y < start.y || (Y == start.y && X > start.x))) continue;
      bool matches = true;
      for (std::int64_t y = 1; y <= small->height && matches; ++y) {
        for (std::int64_t x = 1; x <= small->width && matches; ++x) {
          const std::uint8_t* s = pixelOf(*small, x, y);
          if (isTransparent(s)) continue;
          const std::uint8_t* b = pixelOf(*big, X + x - 1, Y - small->height + y);
          matches = b != nullptr;
          for (int k = 0; k < 3 && matches; ++k) matches = std::abs(int{b[k]} - int{s[k]}) <= limit;
        }
      }
      if (matches) return {static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y)};
    }
  }
  return kNotFound;
}

// ---------------------------------------------------------------------------------------------
// The fast search: a plan, a short plain scan, probes chosen on samples, the kernel's scan.

namespace whole {

namespace {

constexpr std::int64_t kPrescanCandidates = 256;
constexpr std::int64_t kMaxPatternBytes = 32 << 20;

// Kernel as the scanFunction index.
int indexOf(Kernel kernel) { return static_cast<int>(kernel); }

std::optional<Kernel>& forcedKernel() {
  static std::optional<Kernel> forced;
  return forced;
}

// Everything but the probes; false when either array holds no image or the small one lacks bytes.
bool buildPlan(Plan& p, ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
               std::optional<Colour> transparent) {
  const std::optional<ImageFigures> big = imageFigures(bigImage);
  const std::optional<ImageFigures> small = imageFigures(smallImage);
  if (!big || !small) return false;
  if (static_cast<std::int64_t>(small->pixels.size()) < pixelBytesNeeded(*small)) return false;
  p.big = big->pixels.data();
  p.bigSize = static_cast<std::int64_t>(big->pixels.size());
  p.W = big->width;
  p.H = big->height;
  p.B = big->bytesPerPixel;
  p.S = big->stride;
  p.small = small->pixels.data();
  p.w = small->width;
  p.h = small->height;
  p.b = small->bytesPerPixel;
  p.s = small->stride;
  p.hasTransparent = transparent.has_value();
  if (transparent) {
    p.transparent[0] = static_cast<std::uint8_t>(blueOf(*transparent));
    p.transparent[1] = static_cast<std::uint8_t>(greenOf(*transparent));
    p.transparent[2] = static_cast<std::uint8_t>(redOf(*transparent));
  }
  p.tolerance = clampTolerance(tolerance);
  if (p.w > p.W || p.h > p.H) return true;  // no candidates
  p.lastRb = p.H - p.h;
  p.lastCx = p.W - p.w;

  p.rowBytes = p.w * p.B;
  p.pitch = (p.rowBytes + 63) / 64 * 64;
  // The rows with a compared pixel; without a transparent colour, all of them.
  p.rows.reserve(static_cast<std::size_t>(p.h));
  for (std::int64_t r = 0; r < p.h; ++r) {
    bool any = !p.hasTransparent;
    for (std::int64_t x = 0; x < p.w && !any; ++x) any = !isTransparentPixel(p, p.small + r * p.s + x * p.b);
    if (any) {
      p.rows.push_back(static_cast<std::int32_t>(r));
      p.topRow = r;
    }
  }
  p.opaque = !p.rows.empty();
  return true;
}

// The small image in the big one's layout, for the vector comparisons; left empty when too large.
void buildPattern(Plan& p) {
  if (p.h * p.pitch > kMaxPatternBytes) return;
  p.pattern.assign(static_cast<std::size_t>(p.h * p.pitch), 0);
  p.care.assign(static_cast<std::size_t>(p.h * p.pitch), 0);
  for (const std::int32_t r : p.rows) {
    const std::uint8_t* row = p.small + r * p.s;
    std::uint8_t* pattern = p.pattern.data() + r * p.pitch;
    std::uint8_t* care = p.care.data() + r * p.pitch;
    if (!p.hasTransparent && p.b == p.B) {
      // The common case: the row as it is, every colour byte compared.
      std::copy(row, row + p.rowBytes, pattern);
      if (p.B == 3) {
        std::fill(care, care + p.rowBytes, std::uint8_t{0xFF});
      } else {
        for (std::int64_t x = 0; x < p.w; ++x) {
          care[4 * x] = care[4 * x + 1] = care[4 * x + 2] = 0xFF;
          pattern[4 * x + 3] = 0;
        }
      }
      continue;
    }
    for (std::int64_t x = 0; x < p.w; ++x) {
      const std::uint8_t* pixel = row + x * p.b;
      if (isTransparentPixel(p, pixel)) continue;
      for (std::int64_t k = 0; k < 3; ++k) {
        pattern[x * p.B + k] = pixel[k];
        care[x * p.B + k] = 0xFF;
      }
    }
  }
}

bool advance(const Plan& p, Cell& cell) {
  if (++cell.cx > p.lastCx) {
    cell.cx = 0;
    ++cell.rb;
  }
  return cell.rb <= p.lastRb;
}

Kernel resolve(std::optional<Kernel> kernel) {
  if (kernel && scanFunction(indexOf(*kernel)) != nullptr) return *kernel;
  return activeKernel();
}

}  // namespace

}  // namespace whole

struct WholeImageSearch::State {
  whole::Plan plan;
  bool valid = false;
  bool probesChosen = false;
  std::optional<whole::Kernel> kernel;  // nullopt: the active one at each search
  whole::Probe quick;                   // the first compared small pixel, for the first candidates
};

WholeImageSearch::WholeImageSearch(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                                   std::optional<Colour> transparent)
    : state_(std::make_unique<State>()) {
  state_->valid = whole::buildPlan(state_->plan, bigImage, smallImage, tolerance, transparent);
  const whole::Plan& p = state_->plan;
  if (state_->valid && p.opaque) {
    const std::int64_t r = p.rows.front();
    for (std::int64_t x = 0; x < p.w; ++x) {
      const std::uint8_t* pixel = p.small + r * p.s + x * p.b;
      if (whole::isTransparentPixel(p, pixel)) continue;
      state_->quick = whole::probeAt(p, x, r);
      break;
    }
  }
}

WholeImageSearch::~WholeImageSearch() = default;
void WholeImageSearch::useKernel(std::optional<whole::Kernel> kernel) { state_->kernel = kernel; }
WholeImageSearch::WholeImageSearch(WholeImageSearch&&) noexcept = default;
WholeImageSearch& WholeImageSearch::operator=(WholeImageSearch&&) noexcept = default;

ImagePoint WholeImageSearch::find(ImagePoint start) {
  State& st = *state_;
  whole::Plan& p = st.plan;
  if (!st.valid || p.lastRb < 0 || p.lastCx < 0) return kNotFound;
  whole::Cell cell;
  if (start.x >= 1 && start.y >= 1 && start.y <= p.H) {
    cell.rb = p.H - start.y;
    cell.cx = start.x;
    if (cell.cx > p.lastCx) {
      cell.cx = 0;
      ++cell.rb;
    }
  }
  if (cell.rb > p.lastRb) return kNotFound;
  const auto answer = [&](const whole::Cell& c) {
    return ImagePoint{static_cast<std::int32_t>(c.cx + 1), static_cast<std::int32_t>(p.H - c.rb)};
  };
  if (!p.opaque) return answer(cell);

  // The first candidates plainly: a match among them is found before any probe is chosen.
  for (std::int64_t n = 0; n < whole::kPrescanCandidates; ++n) {
    if (whole::passesProbe(p, st.quick, cell.rb * p.S + cell.cx * p.B) && whole::matchesAt(p, cell.rb, cell.cx)) {
      return answer(cell);
    }
    if (!whole::advance(p, cell)) return kNotFound;
  }
  if (!st.probesChosen) {
    whole::buildPattern(p);
    whole::chooseProbes(p);
    st.probesChosen = true;
  }
  const whole::ScanFunction scan = whole::scanFunction(static_cast<int>(whole::resolve(st.kernel)));
  for (int prefilters = 1;; prefilters = 2) {
    whole::Cell out;
    const whole::ScanResult result = scan(p, cell, prefilters, out);
    if (result == whole::ScanResult::Found) return answer(out);
    if (result == whole::ScanResult::None || prefilters == 2) return kNotFound;
    cell = out;
  }
}

ImagePoint findImageWhole(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                          std::optional<Colour> transparent, ImagePoint start) {
  return WholeImageSearch(bigImage, smallImage, tolerance, transparent).find(start);
}

std::vector<ImagePoint> findAllImagesWhole(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                                           std::optional<Colour> transparent, ImagePoint start, std::size_t limit) {
  std::vector<ImagePoint> answers;
  WholeImageSearch search(bigImage, smallImage, tolerance, transparent);
  while (answers.size() < limit) {
    const ImagePoint answer = search.find(start);
    if (answer == kNotFound) break;
    answers.push_back(answer);
    start = answer;
  }
  return answers;
}

ImagePoint anchorPoint(ImagePoint answer, std::int32_t smallWidth, std::int32_t smallHeight, Anchor anchor) {
  if (answer == kNotFound) return answer;
  const std::int64_t x = answer.x, y = answer.y;
  switch (anchor) {
    case Anchor::TopLeft:
      return {answer.x, static_cast<std::int32_t>(y - smallHeight + 1)};
    case Anchor::Centre:
      return {static_cast<std::int32_t>(x + (std::int64_t{smallWidth} - 1) / 2),
              static_cast<std::int32_t>(y - (std::int64_t{smallHeight} - 1) / 2)};
    case Anchor::BottomLeft:
      break;
  }
  return answer;
}

namespace whole {

const char* kernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::Portable:
      return "portable";
    case Kernel::Sse2:
      return "sse2";
    case Kernel::Avx2:
      return "avx2";
    case Kernel::Avx512:
      return "avx512";
  }
  return "?";
}

bool kernelAvailable(Kernel kernel) { return scanFunction(indexOf(kernel)) != nullptr; }

Kernel bestKernel() {
  for (const Kernel kernel : {Kernel::Avx512, Kernel::Avx2, Kernel::Sse2}) {
    if (kernelAvailable(kernel)) return kernel;
  }
  return Kernel::Portable;
}

bool setForcedKernel(std::optional<Kernel> kernel) {
  if (kernel && !kernelAvailable(*kernel)) return false;
  forcedKernel() = kernel;
  return true;
}

Kernel activeKernel() {
  const std::optional<Kernel> forced = forcedKernel();
  return forced ? *forced : bestKernel();
}

ImagePoint findImageWholeWith(Kernel kernel, ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                              std::optional<Colour> transparent, ImagePoint start) {
  WholeImageSearch search(bigImage, smallImage, tolerance, transparent);
  search.useKernel(kernel);
  return search.find(start);
}

}  // namespace whole

}  // namespace tamblin
