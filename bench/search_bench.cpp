// Search speed on 1920 x 1080 screens: every kernel against memchr over the same pixel block (the
// stand-in for the speed at which the machine reads the bytes at all) and against the scalar
// reference, all measured in one run, then printed as one table.
//
//   tamblin_search_bench [--screens=DIR] [--quick] [google benchmark flags]
//
// --quick: the real screens only, and of the vector kernels only the one chosen here. Times are CPU
// time of this thread, the fastest of five repetitions.
//
// DIR (default $TAMBLIN_BENCH_SCREENS, else ../shared/bench beside the source tree) holds the two
// real screens desktop-1920x1080.bmp and photo-1920x1080.bmp; without them only the screens built
// here are measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/colour_search.hpp"
#include "recognition/core/image_search.hpp"
#include "recognition/core/kernels/cpu_features.hpp"
#include "recognition/core/kernels/kernel.hpp"

#include "bench_support.hpp"

namespace {

using namespace tamblin::bench;


// ---------------------------------------------------------------------------------------------
// Screens

struct Screen {
  std::string name;
  bool real = false;
  ByteArray image;
  ByteView pixels() const { return ByteView(image).subspan(tamblin::kPrefixSize); }
  int bytesPerPixel() const { return static_cast<int>(tamblin::imageFigures(image)->bytesPerPixel); }
};

// Colour values of a picture, row 1 (top) first.
Picture pictureOf(const ByteArray& image) {
  Picture picture;
  for (int y = 1; y <= kHeight; ++y) {
    for (int x = 1; x <= kWidth; ++x) picture.at(x, y) = tamblin::getImagePixel(image, x, y);
  }
  return picture;
}

// The built screens here also hold one lone pixel at (1900, 2): like everything the searches find
// on them, late in the bottom-up search order.
constexpr Colour kLone = tamblin::makeColour(0, 100, 200);

Picture builtScreen(bool checker) {
  Picture picture = builtPicture(checker);
  picture.at(1900, 2) = kLone;
  return picture;
}

// ---------------------------------------------------------------------------------------------
// Cases

struct Case {
  std::string screen;
  bool real = false;
  std::string search;  // "colour" or "image WxH"
  std::string what;    // "absent" or "near top"
  int tolerance = 0;
  ImagePoint answer;
  std::function<ImagePoint(Kernel)> run;
};

// A needle image: w x h pixels cut from picture at (x, y) (its top-left), at the screen's depth.
ByteArray cut(const Screen& screen, int x, int y, int w, int h) {
  const auto figures = *tamblin::imageFigures(screen.image);
  const int b = static_cast<int>(figures.bytesPerPixel);
  const std::int64_t stride = tamblin::rowStride(w, b);
  ByteArray block(static_cast<std::size_t>(stride * h), 0);
  for (int row = 0; row < h; ++row) {
    // Stored row r of the needle is its picture row h - r, picture row y + h - 1 - r of the screen.
    const std::int64_t from = figures.stride * (kHeight - (y + h - 1 - row)) + b * (x - 1);
    std::memcpy(block.data() + stride * row, screen.pixels().data() + from, static_cast<std::size_t>(w * b));
  }
  return tamblin::makeBitmapImage(w, h, static_cast<std::uint16_t>(8 * b), block);
}

// Puts colour into pixel (x, 1) of a needle's bottom row.
void paint(ByteArray& needle, int x, Colour colour) {
  const auto figures = *tamblin::imageFigures(needle);
  const std::size_t at = tamblin::kPrefixSize + static_cast<std::size_t>(figures.bytesPerPixel * (x - 1));
  needle[at] = static_cast<std::uint8_t>(tamblin::blueOf(colour));
  needle[at + 1] = static_cast<std::uint8_t>(tamblin::greenOf(colour));
  needle[at + 2] = static_cast<std::uint8_t>(tamblin::redOf(colour));
}

ImagePoint findImage(const Screen& s, const ByteArray& needle, int tolerance) {
  return tamblin::findImage(s.image, needle, tolerance, {});
}

// Of a few needles cut near the top, the one found last in the search order (the highest answer);
// nullopt when every one is found far below the top.
std::optional<ByteArray> nearTopNeedle(const Screen& s, int w, int h, int tolerance, ImagePoint& answer) {
  std::optional<ByteArray> best;
  int bestY = kHeight + 1;
  forEachTopCut(w, [&](int x, int y) {
    ByteArray needle = cut(s, x, y, w, h);
    const ImagePoint found = findImage(s, needle, tolerance);
    if (found.y >= 1 && found.y < bestY) {
      bestY = found.y;
      best = std::move(needle);
      answer = found;
    }
  });
  return best;
}

// A needle that occurs nowhere: cut from another screen, or else a cut with a foreign pixel.
std::optional<ByteArray> absentNeedle(const Screen& s, const Screen* other, int w, int h, int tolerance) {
  if (other) {
    for (int x = 101; x + w <= kWidth; x += 397) {
      for (int y = 200; y + h <= kHeight; y += 301) {
        ByteArray needle = cut(*other, x, y, w, h);
        if (findImage(s, needle, tolerance) == tamblin::kNotFound) return needle;
      }
    }
  }
  for (int x = 1; x + w <= kWidth; x += 97) {
    ByteArray needle = cut(s, x, 500, w, h);
    paint(needle, (w + 1) / 2, kAbsent);
    if (findImage(s, needle, tolerance) == tamblin::kNotFound) return needle;
  }
  return std::nullopt;
}

// On the checkerboard every byte of the needle below occurs everywhere: its bottom row follows the
// pattern, slips by one pixel halfway, and so occurs nowhere.
ByteArray slippedNeedle(const Screen& s, int w, int h) {
  const int top = 600, bottom = top + h - 1;
  ByteArray needle = cut(s, 1, top, w, h);
  if (w > 1) {
    // The checkerboard's pixel (x, y) is dark when x + y is odd. Its stored rows already meet with
    // two pixels of one colour, so the slip here repeats one colour three times.
    auto colourAt = [&](int x) { return (x + bottom) % 2 ? kDark : kBackground; };
    const int half = w / 2;
    std::vector<Colour> row(static_cast<std::size_t>(w) + 1);
    for (int x = 1; x <= w; ++x) {
      const Colour before = row[static_cast<std::size_t>(x) - 1];
      row[static_cast<std::size_t>(x)] = x <= half ? colourAt(x) : x <= half + 2 ? colourAt(half) : before == kDark ? kBackground : kDark;
      if (x > half) paint(needle, x, row[static_cast<std::size_t>(x)]);
    }
  } else {
    paint(needle, 1, kAbsent);
  }
  return needle;
}

// A colour absent within tolerance, for the real screens found by trying a coarse grid.
std::optional<Colour> absentColour(const Screen& s, int tolerance) {
  if (!s.real) return kAbsent;
  for (int r = 0; r < 256; r += 17) {
    for (int g = 255; g >= 0; g -= 17) {
      for (int b = 0; b < 256; b += 17) {
        const Colour c = tamblin::makeColour(r, g, b);
        if (tamblin::findColour(s.image, c, tolerance, {}) == tamblin::kNotFound) return c;
      }
    }
  }
  return std::nullopt;
}

// Colours in the order of how high their first pixel in search order lies, highest first: the
// candidates for a colour (or a 1 x 1 needle) found late.
std::vector<Colour> coloursFoundLate(const Screen& s) {
  std::unordered_map<Colour, int> firstRow;  // picture row of the first pixel in search order
  for (int y = kHeight; y >= 1; --y) {
    for (int x = 1; x <= kWidth; ++x) firstRow.emplace(tamblin::getImagePixel(s.image, x, y), y);
  }
  std::vector<std::pair<int, Colour>> order;
  for (const auto& [colour, row] : firstRow) order.emplace_back(row, colour);
  std::sort(order.begin(), order.end());
  std::vector<Colour> colours;
  for (std::size_t i = 0; i < order.size() && i < 64; ++i) colours.push_back(order[i].second);
  return colours;
}

// Of those, the one whose first match at this tolerance is highest.
template <typename Search>
std::optional<Colour> latestOf(const std::vector<Colour>& candidates, Search search, ImagePoint& answer) {
  std::optional<Colour> best;
  int bestY = kHeight + 1;
  for (const Colour c : candidates) {
    const ImagePoint found = search(c);
    if (found.y >= 1 && found.y < bestY) {
      bestY = found.y;
      best = c;
      answer = found;
    }
  }
  return best;
}

std::optional<Colour> colourNearTop(const Screen& s, const std::vector<Colour>& late, int tolerance,
                                    ImagePoint& answer) {
  if (!s.real) {
    answer = tamblin::findColour(s.image, kLone, tolerance, {});
    return kLone;
  }
  return latestOf(
      late, [&](Colour c) { return tamblin::findColour(s.image, c, tolerance, {}); }, answer);
}

ByteArray pixelNeedle(const Screen& s, Colour colour) {
  const int b = s.bytesPerPixel();
  ByteArray block(4, 0);
  ByteArray needle = tamblin::makeBitmapImage(1, 1, static_cast<std::uint16_t>(8 * b), block);
  paint(needle, 1, colour);
  return needle;
}

std::vector<Case> casesFor(const std::shared_ptr<const Screen>& screen, const Screen* other) {
  std::vector<Case> cases;
  const Screen& s = *screen;
  const std::vector<Colour> late = s.real ? coloursFoundLate(s) : std::vector<Colour>{};
  for (const int tolerance : {0, 8, 40}) {
    Case base;
    base.screen = s.name;
    base.real = s.real;
    base.tolerance = tolerance;
    if (const auto colour = absentColour(s, tolerance)) {
      Case c = base;
      c.search = "colour";
      c.what = "absent";
      c.answer = tamblin::kNotFound;
      c.run = [screen, colour = *colour, tolerance](Kernel k) {
        return tamblin::findColourWith(k, screen->image, colour, tolerance, {});
      };
      cases.push_back(c);
    }
    ImagePoint answer;
    if (const auto colour = colourNearTop(s, late, tolerance, answer)) {
      Case c = base;
      c.search = "colour";
      c.what = "near top";
      c.answer = answer;
      c.run = [screen, colour = *colour, tolerance](Kernel k) {
        return tamblin::findColourWith(k, screen->image, colour, tolerance, {});
      };
      cases.push_back(c);
    }
  }
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{1, 1}, Size{16, 16}, Size{64, 32}}) {
    for (const int tolerance : {0, 8, 40}) {
      Case base;
      base.screen = s.name;
      base.real = s.real;
      base.tolerance = tolerance;
      base.search = "image " + std::to_string(size.w) + "x" + std::to_string(size.h);
      auto add = [&](const std::string& what, std::shared_ptr<const ByteArray> needle, ImagePoint answer) {
        Case c = base;
        c.what = what;
        c.answer = answer;
        c.run = [screen, needle, tolerance](Kernel k) {
          return tamblin::findImageWith(k, screen->image, *needle, tolerance, {});
        };
        cases.push_back(c);
      };
      ImagePoint answer;
      std::optional<ByteArray> found;
      if (s.real && size.w == 1) {
        const auto colour = latestOf(
            late, [&](Colour c) { return findImage(s, pixelNeedle(s, c), tolerance); }, answer);
        if (colour) found = pixelNeedle(s, *colour);
      } else if (s.real) {
        found = nearTopNeedle(s, size.w, size.h, tolerance, answer);
      } else {
        // Cut from the patch: its rows hold a few strong colours in no order.
        found = cut(s, kPatchX + 11, kPatchY + 2, size.w, std::min(size.h, kPatchHeight - 2));
        answer = findImage(s, *found, tolerance);
      }
      if (found) add("near top", std::make_shared<const ByteArray>(std::move(*found)), answer);
      if (auto absent = absentNeedle(s, other, size.w, size.h, tolerance)) {
        add("absent", std::make_shared<const ByteArray>(std::move(*absent)), tamblin::kNotFound);
      }
      if (s.name.rfind("checker", 0) == 0 && size.w > 1) {
        ByteArray slipped = slippedNeedle(s, size.w, size.h);
        if (findImage(s, slipped, tolerance) == tamblin::kNotFound) {
          add("absent, slipped", std::make_shared<const ByteArray>(std::move(slipped)), tamblin::kNotFound);
        }
      }
    }
  }
  return cases;
}

// ---------------------------------------------------------------------------------------------
// Measuring and the table

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = screensDirectory(argc, argv);
  const bool quick = takeFlag(argc, argv, "--quick");  // real screens only, the chosen kernel only
  initialiseBenchmark(argc, argv);

  // The machine first: which CPU, which kernel the searches run on it.
  const Kernel best = tamblin::kernels::bestKernel();
  std::vector<Kernel> kernels = {Kernel::Scalar};
  for (const Kernel k : {Kernel::Sse2, Kernel::Avx2, Kernel::Avx512}) {
    if (tamblin::kernels::kernelAvailable(k) && (!quick || k == best)) kernels.push_back(k);
  }
  if (std::find(kernels.begin(), kernels.end(), best) == kernels.end()) kernels.push_back(best);
  printMachine(best, {Kernel::Avx512, Kernel::Avx2, Kernel::Sse2});

  // Screens: the real ones as read and in 32-bit form, and the adversarial ones built here.
  std::vector<std::shared_ptr<const Screen>> screens;
  std::vector<std::shared_ptr<Screen>> realOnes;
  for (const std::string name : {"desktop", "photo"}) {
    const std::string path = dir + "/" + name + "-1920x1080.bmp";
    auto bytes = readFile(path);
    const auto figures = bytes ? tamblin::imageFigures(*bytes) : std::nullopt;
    if (!figures || figures->width != kWidth || figures->height != kHeight) {
      std::fprintf(stderr, "%s: no 1920 x 1080 screen there; its cases are skipped\n", path.c_str());
      continue;
    }
    auto screen = std::make_shared<Screen>(Screen{name + " 24", true, std::move(*bytes)});
    Picture picture = pictureOf(screen->image);
    auto wide = std::make_shared<Screen>(Screen{name + " 32", true, imageOf(picture, 4, 0)});
    realOnes.push_back(screen);
    realOnes.push_back(wide);
  }
  for (const auto& s : realOnes) screens.push_back(s);
  if (!quick) {
    for (const int b : {3, 4}) {
      Picture flat = builtScreen(false);
      Picture checker = builtScreen(true);
      screens.push_back(std::make_shared<Screen>(Screen{"flat " + std::to_string(8 * b), false, imageOf(flat, b, 0)}));
      screens.push_back(
          std::make_shared<Screen>(Screen{"checker " + std::to_string(8 * b), false, imageOf(checker, b, 0)}));
    }
  }

  std::vector<Case> cases;
  for (const auto& screen : screens) {
    // The desktop's absent needles come from the photo at the same depth, and the other way round.
    const Screen* other = nullptr;
    for (const auto& candidate : screens) {
      if (candidate->real && candidate != screen && screen->real &&
          candidate->name.substr(candidate->name.size() - 2) == screen->name.substr(screen->name.size() - 2)) {
        other = candidate.get();
      }
    }
    std::fprintf(stderr, "preparing %s\n", screen->name.c_str());
    auto more = casesFor(screen, other);
    cases.insert(cases.end(), more.begin(), more.end());

    const std::uint8_t rare = rarestByte(screen->pixels());
    registerSearch("memchr/" + screen->name, [screen, rare] { return memchrScan(screen->pixels(), rare); })
        ->MinTime(0.05);
  }

  // Every kernel must give the reference's answer before it is timed.
  int wrong = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    for (const Kernel k : kernels) {
      const ImagePoint got = c.run(k);
      if (got != c.answer) {
        std::fprintf(stderr, "WRONG: %s %s %s tolerance %d: %s gives %s, expected %s\n", c.screen.c_str(),
                     c.search.c_str(), c.what.c_str(), c.tolerance, tamblin::kernels::kernelName(k),
                     pointText(got).c_str(), pointText(c.answer).c_str());
        ++wrong;
      }
      const std::string name = "case" + std::to_string(i) + "/" + tamblin::kernels::kernelName(k);
      registerSearch(name, [run = c.run, k] { return run(k); })->MinTime(k == Kernel::Scalar ? 0.02 : 0.05);
    }
  }

  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fprintf(stderr, "\n");

  auto time = [&](const std::string& name) { return reporter.time(name); };
  std::printf("Times: the fastest of the repetitions, in CPU time of this thread.\n");
  std::printf("memchr over the pixel block (the speed at which this machine reads it at all):\n");
  for (const auto& screen : screens) {
    printBandwidth(screen->name, screen->pixels().size(), time("memchr/" + screen->name));
  }
  std::printf("\n| screen | search | case | tol | answer | memchr µs |");
  for (auto it = kernels.rbegin(); it != kernels.rend(); ++it) {
    if (*it == Kernel::Scalar) {
      std::printf(" scalar µs |");
    } else {
      std::printf(" %s µs | ×memchr | ×scalar |", tamblin::kernels::kernelName(*it));
    }
  }
  std::printf("\n|---|---|---|---|---|---|");
  for (const Kernel k : kernels) std::printf(k == Kernel::Scalar ? "---|" : "---|---|---|");
  std::printf("\n");

  struct Judged {
    double toMemchr;
    std::string name;
  };
  std::vector<Judged> real, built;
  std::vector<double> realScans;  // the real screens' cases that take a microsecond or more
  int misses = 0, measured = 0, slower = 0;
  double worstScalar = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const double memchrTime = time("memchr/" + c.screen);
    const double scalarTime = time("case" + std::to_string(i) + "/scalar");
    std::printf("| %s | %s | %s | %d | %s | %.0f |", c.screen.c_str(), c.search.c_str(), c.what.c_str(), c.tolerance,
                pointText(c.answer).c_str(), memchrTime * 1e6);
    for (auto it = kernels.rbegin(); it != kernels.rend(); ++it) {
      const double t = time("case" + std::to_string(i) + "/" + tamblin::kernels::kernelName(*it));
      if (*it == Kernel::Scalar) {
        std::printf(t < 1e-5 ? " %.2f |" : " %.0f |", t * 1e6);
        continue;
      }
      const double toMemchr = memchrTime > 0 ? t / memchrTime : 0;
      const double toScalar = scalarTime > 0 ? t / scalarTime : 0;
      std::string mark;
      if (*it == best) {
        ++measured;
        const std::string name = c.screen + " | " + c.search + " | " + c.what + " | " + std::to_string(c.tolerance);
        (c.real ? real : built).push_back({toMemchr, name});
        if (c.real && t >= 1e-6) realScans.push_back(toMemchr);
        worstScalar = std::max(worstScalar, toScalar);
        // Calls that end within the first pixels take some 30 to 60 ns, nearly all of it the
        // header reading that both sides share; below 20 ns apart they count as equal.
        const bool slowerThanScalar = toScalar > 1.0 && t - scalarTime > 20e-9;
        slower += slowerThanScalar ? 1 : 0;
        if (toMemchr > (c.real ? 2.0 : 8.0) || slowerThanScalar) {
          mark = " **miss**";
          ++misses;
        }
      }
      std::printf(t < 1e-5 ? " %.2f | %.3f%s | %.3f |" : " %.0f | %.2f%s | %.3f |", t * 1e6, toMemchr, mark.c_str(),
                  toScalar);
    }
    std::printf("\n");
  }

  auto worstOf = [](const std::vector<Judged>& judged) {
    Judged worst{0, "-"};
    for (const Judged& j : judged) {
      if (j.toMemchr > worst.toMemchr) worst = j;
    }
    return worst;
  };
  auto medianOf = [](std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  };
  std::vector<double> realRatios;
  for (const Judged& j : real) realRatios.push_back(j.toMemchr);
  const Judged worstReal = worstOf(real), worstBuilt = worstOf(built);
  const double medianAll = medianOf(realRatios), medianScans = medianOf(realScans);
  auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  std::printf("\nTargets, judged on the kernel chosen here (%s):\n", tamblin::kernels::kernelName(best));
  if (!real.empty()) {
    std::printf("  real screens, every case at most 2 x memchr: worst %.2f (%s): %s\n", worstReal.toMemchr,
                worstReal.name.c_str(), verdict(worstReal.toMemchr <= 2.0));
    std::printf("  real screens, median at most 1.3 x memchr: %.2f over the %zu cases that take 1 µs or more "
                "(%.2f over all %zu): %s\n",
                medianScans, realScans.size(), medianAll, realRatios.size(), verdict(medianScans <= 1.3));
  }
  if (!built.empty()) {
    std::printf("  built screens, every case at most 8 x memchr: worst %.2f (%s): %s\n", worstBuilt.toMemchr,
                worstBuilt.name.c_str(), verdict(worstBuilt.toMemchr <= 8.0));
  }
  std::printf("  never slower than the scalar reference beyond 20 ns: %d cases slower (worst ratio %.3f): %s\n",
              slower, worstScalar, verdict(slower == 0));
  std::printf("%d of %d cases miss a target; %d wrong answers.\n", misses, measured, wrong);
  return wrong == 0 ? 0 : 1;
}
