// Whole-image search speed (whole_image_search.hpp) on 1920 x 1080 screens, as ratios measured in
// one run of Google Benchmark, in CPU time of this thread (the fastest repetition):
//   - real screens, a needle cut from the screen: the whole search against the class's one-row
//     findImage of the same needle (target: at most 1.25 x);
//   - adversarial screens (one colour with the needle's bottom row everywhere; a checkerboard): the
//     whole search against memchr over the same pixel block (target: at most 10 x);
//   - everywhere: against the plain reference of the definition (never slower);
//   - when Python's cv2 (Debian's python3-opencv) is there: OpenCV matchTemplate TM_SQDIFF (+
//     minMaxLoc) on the same 24-bit screen and needle, against the whole search (expect 300 x or more).
//
//   tamblin_whole_image_bench [--screens=DIR] [--quick] [--no-opencv] [google benchmark flags]
//
// --quick: two needle sizes and two tolerances, fewer repetitions of the kernels not chosen.
// DIR (default $TAMBLIN_BENCH_SCREENS, else ../shared/bench beside the source tree) holds
// desktop-1920x1080.bmp and photo-1920x1080.bmp; without them only the built screens are measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/image_search.hpp"
#include "recognition/core/kernels/cpu_features.hpp"
#include "recognition/core/kernels/kernel.hpp"
#include "recognition/core/whole_image_search.hpp"

#include "bench_support.hpp"

namespace {

using tamblin::ByteArray;
using tamblin::ByteView;
using tamblin::Colour;
using tamblin::ImagePoint;
using tamblin::kNotFound;
using tamblin::kernels::Kernel;
using namespace tamblin::bench;


// ---------------------------------------------------------------------------------------------
// Screens

struct Screen {
  std::string name;
  bool real = false;
  std::string path;  // the file of a real screen
  Picture picture;
  ByteArray image;
  ByteView pixels() const { return ByteView(image).subspan(tamblin::kPrefixSize); }
};

// A standard bottom-up 24-bit BMP with a 40-byte header (what the shared screens are).
std::optional<Picture> readScreen(const std::string& path) {
  const std::optional<ByteArray> file = readFile(path);
  if (!file || file->size() < 54) return std::nullopt;
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>((*file)[at] | (*file)[at + 1] << 8 | (*file)[at + 2] << 16 | (*file)[at + 3] << 24);
  };
  const std::uint32_t offset = u32(10);
  const auto width = static_cast<std::int32_t>(u32(18)), height = static_cast<std::int32_t>(u32(22));
  const int bits = (*file)[28];
  if (width != kWidth || (height != kHeight && height != -kHeight) || (bits != 24 && bits != 32)) return std::nullopt;
  const int b = bits / 8;
  const std::size_t stride = static_cast<std::size_t>(tamblin::rowStride(kWidth, b));
  if (file->size() < offset + stride * kHeight) return std::nullopt;
  Picture picture;
  for (int row = 0; row < kHeight; ++row) {
    const int y = height > 0 ? kHeight - row : row + 1;
    for (int x = 1; x <= kWidth; ++x) {
      const std::uint8_t* p = file->data() + offset + stride * static_cast<std::size_t>(row) + static_cast<std::size_t>(b * (x - 1));
      picture.at(x, y) = tamblin::makeColour(p[2], p[1], p[0]);
    }
  }
  return picture;
}

// The adversarial screens: one light colour, or a checkerboard of a dark and a light one, with a
// patch of strong colours near the top right (columns 1700-1795, rows 4-43).
constexpr Colour kBackground = tamblin::makeColour(240, 240, 240);
constexpr Colour kDark = tamblin::makeColour(30, 30, 30);
constexpr Colour kForeign = tamblin::makeColour(90, 210, 90);  // > 40 from every colour there
constexpr int kPatchX = 1700, kPatchY = 4, kPatchWidth = 96, kPatchHeight = 40;

Picture builtPicture(bool checker) {
  Picture picture;
  for (int y = 1; y <= kHeight; ++y) {
    for (int x = 1; x <= kWidth; ++x) picture.at(x, y) = checker && (x + y) % 2 ? kDark : kBackground;
  }
  const Colour palette[] = {tamblin::makeColour(0, 0, 0), tamblin::makeColour(160, 30, 30),
                            tamblin::makeColour(30, 160, 30), tamblin::makeColour(30, 30, 160),
                            tamblin::makeColour(255, 255, 255)};
  std::mt19937 rng(1234u);
  for (int y = kPatchY; y < kPatchY + kPatchHeight; ++y) {
    for (int x = kPatchX; x < kPatchX + kPatchWidth; ++x) picture.at(x, y) = palette[rng() % 5];
  }
  return picture;
}

// ---------------------------------------------------------------------------------------------
// Needles

struct Needle {
  int w = 0, h = 0;
  std::vector<Colour> colours;  // row 1 (top) first
  Colour& at(int x, int y) { return colours[static_cast<std::size_t>(y - 1) * w + static_cast<std::size_t>(x - 1)]; }
};

Needle cut(Picture& picture, int x, int y, int w, int h) {
  Needle needle{w, h, std::vector<Colour>(static_cast<std::size_t>(w) * h)};
  for (int dy = 0; dy < h; ++dy) {
    for (int dx = 0; dx < w; ++dx) needle.at(dx + 1, dy + 1) = picture.at(x + dx, y + dy);
  }
  return needle;
}

ByteArray needleImage(Needle& needle, int bytesPerPixel) {
  const std::int64_t stride = tamblin::rowStride(needle.w, bytesPerPixel);
  ByteArray block(static_cast<std::size_t>(stride * needle.h), 0);
  for (int y = 1; y <= needle.h; ++y) {
    for (int x = 1; x <= needle.w; ++x) {
      const auto at = static_cast<std::size_t>(stride * (needle.h - y) + bytesPerPixel * (x - 1));
      const Colour c = needle.at(x, y);
      block[at] = static_cast<std::uint8_t>(tamblin::blueOf(c));
      block[at + 1] = static_cast<std::uint8_t>(tamblin::greenOf(c));
      block[at + 2] = static_cast<std::uint8_t>(tamblin::redOf(c));
      if (bytesPerPixel == 4) block[at + 3] = 0xFF;
    }
  }
  return tamblin::makeBitmapImage(needle.w, needle.h, static_cast<std::uint16_t>(8 * bytesPerPixel), block);
}

// ---------------------------------------------------------------------------------------------
// Cases

struct Case {
  const Screen* screen = nullptr;
  int depth = 3;
  std::string needleName, what;
  int tolerance = 0;
  Needle needle;
  ByteArray big, small;
  int cutX = 0, cutY = 0;  // where a near-top needle of a real screen was cut (for OpenCV)
};

struct Options {
  std::string screens;
  bool quick = false;
  bool opencv = true;
};

// Of a few needles cut near the top of a real screen, the one whose whole search ends highest (in
// the upper half) among those whose one-row search ends at the same place (so that both read as much of the
// screen; a bottom row that also occurs lower down ends the one-row search sooner).
std::optional<Case> nearTopCase(const Case& base, Picture& picture, int w, int h) {
  std::optional<Case> best;
  int bestY = kHeight + 1;
  for (int x = 37; x + w <= kWidth; x += 211) {
    for (int y = 3; y <= 60; y += 19) {
      Case c = base;
      c.needle = cut(picture, x, y, w, h);
      c.small = needleImage(c.needle, base.depth);
      const ImagePoint found = tamblin::findImageWhole(c.big, c.small, c.tolerance);
      if (tamblin::findImage(c.big, c.small, c.tolerance) != found) continue;
      // Found in the upper half: a cut found low down (a plain area) is no case of a long search.
      if (found.y >= 1 && found.y <= kHeight / 2 && found.y < bestY) {
        bestY = found.y;
        c.cutX = x;
        c.cutY = y;
        best = std::move(c);
      }
    }
  }
  return best;
}

// A needle found nowhere: cut from the other screen, else a cut with a foreign pixel.
std::optional<Case> absentCase(const Case& base, Picture& picture, Picture* other, int w, int h) {
  Case c = base;
  if (other) {
    for (int x = 101; x + w <= kWidth; x += 397) {
      for (int y = 200; y + h <= kHeight; y += 301) {
        c.needle = cut(*other, x, y, w, h);
        c.small = needleImage(c.needle, base.depth);
        if (tamblin::findImageWhole(c.big, c.small, c.tolerance) == kNotFound) return c;
      }
    }
  }
  for (int x = 1; x + w <= kWidth; x += 97) {
    c.needle = cut(picture, x, 500, w, h);
    c.needle.at((w + 1) / 2, (h + 1) / 2) = kForeign;
    c.small = needleImage(c.needle, base.depth);
    if (tamblin::findImageWhole(c.big, c.small, c.tolerance) == kNotFound) return c;
  }
  return std::nullopt;
}

std::vector<Case> casesFor(const Screen& s, int depth, Picture* other, const Options& options) {
  std::vector<Case> cases;
  Picture picture = s.picture;
  struct Size {
    int w, h;
  };
  const std::vector<Size> sizes = options.quick ? std::vector<Size>{{16, 16}, {64, 32}}
                                                : std::vector<Size>{{1, 1}, {16, 16}, {64, 32}};
  const std::vector<int> tolerances = options.quick ? std::vector<int>{0, 8} : std::vector<int>{0, 8, 40};
  const bool checker = s.name.rfind("checker", 0) == 0;
  for (const Size size : sizes) {
    for (const int tolerance : tolerances) {
      Case base;
      base.screen = &s;
      base.depth = depth;
      base.tolerance = tolerance;
      base.needleName = std::to_string(size.w) + "x" + std::to_string(size.h);
      if (s.real) {
        base.big = imageOf(picture, depth, 0xFF);
        if (auto c = nearTopCase(base, picture, size.w, size.h)) {
          c->what = "near top";
          cases.push_back(std::move(*c));
        }
        if (auto c = absentCase(base, picture, other, size.w, size.h)) {
          c->what = "absent";
          cases.push_back(std::move(*c));
        }
        continue;
      }
      // Built screens: a needle from the patch whose bottom row is the screen's own pattern,
      // planted near the top-left of the patch (so its bottom row lies everywhere, and it once).
      Picture planted = picture;
      Needle needle = cut(planted, kPatchX + 11, kPatchY + 2, size.w, size.h);
      for (int x = 1; x <= size.w; ++x) needle.at(x, size.h) = planted.at(100 + x, 700 + size.h);
      const int px = kPatchX + 11, py = kPatchY + 2;
      for (int y = 1; y <= size.h; ++y) {
        for (int x = 1; x <= size.w; ++x) planted.at(px + x - 1, py + y - 1) = needle.at(x, y);
      }
      base.big = imageOf(planted, depth, 0xFF);
      Case c = base;
      c.needle = needle;
      c.small = needleImage(c.needle, depth);
      c.what = "near top";
      cases.push_back(c);
      if (size.w * size.h > 1) {
        c.needle.at((size.w + 1) / 2, (size.h + 1) / 2) = kForeign;
      } else {
        c.needle.at(1, 1) = kForeign;
      }
      c.small = needleImage(c.needle, depth);
      c.what = "absent";
      cases.push_back(c);
      if (checker && size.w > 1) {
        // Cut from the pattern, its right half shifted by one pixel: every pixel and every row
        // pattern occurs everywhere, the whole nowhere.
        Needle slipped = cut(planted, 301, 600, size.w, size.h);
        for (int y = 1; y <= size.h; ++y) {
          for (int x = size.w / 2 + 1; x <= size.w; ++x) slipped.at(x, y) = planted.at(301 + x, 599 + y);
        }
        c.needle = slipped;
        c.small = needleImage(c.needle, depth);
        c.what = "absent, slipped";
        cases.push_back(c);
      }
    }
  }
  return cases;
}

// The cases OpenCV's matchTemplate is timed on: the real screens' 24-bit near-top cuts.
bool timedByOpencv(const Case& c) {
  return c.screen->real && c.depth == 3 && c.what == "near top" && c.tolerance == 0 && c.needle.w > 1;
}

std::string opencvKey(const std::string& path, int x, int y, int w, int h) {
  return path + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

// OpenCV's times through python3 and cv2: seconds per search, keyed by opencvKey; empty when cv2 is
// missing.
std::map<std::string, double> opencvTimes(const std::vector<Case>& cases, const std::string& script) {
  std::map<std::string, double> times;
  std::string arguments;
  for (const Case& c : cases) {
    if (!timedByOpencv(c)) continue;
    arguments += " " + c.screen->path + ":" + std::to_string(c.cutX) + "," + std::to_string(c.cutY) + "," +
                 std::to_string(c.needle.w) + "," + std::to_string(c.needle.h);
  }
  if (arguments.empty()) return times;
  // Debian's python3-opencv is for Debian's interpreter, which may not be the first python3 on the path.
  std::string python = "python3";
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    if (std::system((std::string(candidate) + " -c 'import cv2' >/dev/null 2>&1").c_str()) == 0) {
      python = candidate;
      break;
    }
  }
  const std::string command = python + " " + script + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return times;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    char path[800];
    int x = 0, y = 0, w = 0, h = 0;
    double seconds = 0;
    if (std::sscanf(line, "time %799s %d %d %d %d %lf", path, &x, &y, &w, &h, &seconds) == 6) {
      times[opencvKey(path, x, y, w, h)] = seconds;
    } else {
      std::fprintf(stderr, "opencv: %s", line);
    }
  }
  pclose(pipe);
  return times;
}

std::string screenName(const Case& c) { return c.screen->name + " " + std::to_string(8 * c.depth); }

// The worst ratio of a target and the case it came from.
struct Worst {
  double ratio = 0;
  std::string name = "-";
  void take(double r, const std::string& n) {
    if (r > ratio) {
      ratio = r;
      name = n;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.screens = screensDirectory(argc, argv);
  options.quick = takeFlag(argc, argv, "--quick");
  options.opencv = !takeFlag(argc, argv, "--no-opencv");
  if (initialiseBenchmark(argc, argv) > 0) {
    std::fprintf(stderr, "usage: %s [--screens=DIR] [--quick] [--no-opencv] [google benchmark flags]\n", argv[0]);
    return 2;
  }

  // The machine first: which CPU, which kernel the whole search runs on it.
  const Kernel best = tamblin::kernels::bestKernel();
  std::vector<Kernel> kernels;
  std::string others;
  for (const Kernel k : {Kernel::Avx512, Kernel::Avx2, Kernel::Sse2, Kernel::Portable}) {
    if (!tamblin::kernels::kernelAvailable(k)) continue;
    kernels.push_back(k);
    if (k != best) others += std::string(others.empty() ? "" : ", ") + tamblin::kernels::kernelName(k);
  }
  std::printf("CPU: %s\nKernel chosen: %s (this CPU also runs: %s)\n", tamblin::kernels::cpuModel().c_str(),
              tamblin::kernels::kernelName(best), others.empty() ? "none" : others.c_str());
  std::fflush(stdout);

  std::vector<Screen> screens;
  for (const char* name : {"desktop", "photo"}) {
    const std::string path = options.screens + "/" + name + "-1920x1080.bmp";
    if (std::optional<Picture> picture = readScreen(path)) {
      screens.push_back({name, true, path, std::move(*picture), {}});
    } else {
      std::fprintf(stderr, "no real screen at %s: its cases are skipped\n", path.c_str());
    }
  }
  screens.push_back({"flat", false, "", builtPicture(false), {}});
  screens.push_back({"checker", false, "", builtPicture(true), {}});

  std::vector<Case> cases;
  for (Screen& s : screens) {
    Picture* other = nullptr;
    if (s.real) {
      for (Screen& t : screens) {
        if (t.real && &t != &s) other = &t.picture;
      }
    }
    for (const int depth : {3, 4}) {
      std::fprintf(stderr, "preparing %s %d\n", s.name.c_str(), 8 * depth);
      std::vector<Case> more = casesFor(s, depth, other, options);
      std::move(more.begin(), more.end(), std::back_inserter(cases));
    }
  }

  // Every kernel and the reference must give the whole search's answer before anything is timed.
  std::vector<ImagePoint> whole(cases.size()), oneRow(cases.size());
  int wrong = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    whole[i] = tamblin::findImageWhole(c.big, c.small, c.tolerance);
    oneRow[i] = tamblin::findImage(c.big, c.small, c.tolerance);
    auto check = [&](const char* by, ImagePoint answer) {
      if (answer == whole[i]) return;
      std::fprintf(stderr, "WRONG: %s %s %s tolerance %d: %s gives %s, the search %s\n", screenName(c).c_str(),
                   c.needleName.c_str(), c.what.c_str(), c.tolerance, by, pointText(answer).c_str(),
                   pointText(whole[i]).c_str());
      ++wrong;
    };
    for (const Kernel k : kernels) {
      check(tamblin::kernels::kernelName(k), tamblin::findImageWholeWith(k, c.big, c.small, c.tolerance, std::nullopt, {}));
    }
    check("the reference", tamblin::findImageWholeReference(c.big, c.small, c.tolerance));
  }

  std::map<std::string, double> opencv;
  if (options.opencv) {
    opencv = opencvTimes(cases, std::string(TAMBLIN_SOURCE_DIR) + "/bench/whole_image_opencv.py");
  }

  // memchr once per screen and depth; per case the one-row search and the whole one side by side,
  // the other kernels with fewer repetitions, the slow reference once.
  std::vector<std::pair<std::string, std::size_t>> blocks;  // in the order of the screens
  for (const Case& c : cases) {
    const std::string name = screenName(c);
    if (std::any_of(blocks.begin(), blocks.end(), [&](const auto& b) { return b.first == name; })) continue;
    const ByteView block = ByteView(c.big).subspan(tamblin::kPrefixSize);
    blocks.emplace_back(name, block.size());
    const std::uint8_t rare = rarestByte(block);
    benchmark::RegisterBenchmark(("memchr/" + name).c_str(), [&c, rare](benchmark::State& state) {
      const ByteView pixels = ByteView(c.big).subspan(tamblin::kPrefixSize);
      for (auto _ : state) benchmark::DoNotOptimize(memchrScan(pixels, rare));
    })->MinTime(0.05);
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string prefix = "case" + std::to_string(i) + "/";
    benchmark::RegisterBenchmark((prefix + "one-row").c_str(), [&c](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(tamblin::findImage(c.big, c.small, c.tolerance));
    })->MinTime(0.02);
    benchmark::RegisterBenchmark((prefix + "whole").c_str(), [&c](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(tamblin::findImageWhole(c.big, c.small, c.tolerance));
    })->MinTime(0.02);
    for (const Kernel k : kernels) {
      if (k == best) continue;
      benchmark::RegisterBenchmark((prefix + tamblin::kernels::kernelName(k)).c_str(), [&c, k](benchmark::State& state) {
        for (auto _ : state) {
          benchmark::DoNotOptimize(tamblin::findImageWholeWith(k, c.big, c.small, c.tolerance, std::nullopt, {}));
        }
      })->MinTime(0.01)->Repetitions(options.quick ? 1 : 3);
    }
    benchmark::RegisterBenchmark((prefix + "reference").c_str(), [&c](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(tamblin::findImageWholeReference(c.big, c.small, c.tolerance));
    })->Iterations(1)->Repetitions(1);
  }

  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fprintf(stderr, "\n");
  auto time = [&](const std::string& name) { return reporter.time(name); };
  auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };

  std::printf("Times: the fastest of the repetitions, in CPU time of this thread (the reference: one call).\n");
  std::printf("memchr over the pixel block (the speed at which this machine reads it at all):\n");
  for (const auto& [name, bytes] : blocks) printBandwidth(name, bytes, time("memchr/" + name));

  std::printf("\n| screen | needle | tol | case | whole answer | one-row answer | one-row µs | whole µs | ×one-row "
              "| memchr µs | ×memchr | reference µs | ×reference |");
  for (const Kernel k : kernels) std::printf(" %s µs |", tamblin::kernels::kernelName(k));
  std::printf(" OpenCV µs | OpenCV ÷ whole |\n|---|---|---|---|---|---|---|---|---|---|---|---|---|");
  for (std::size_t k = 0; k < kernels.size(); ++k) std::printf("---|");
  std::printf("---|---|\n");

  Worst worstRealOneRow, worstBuiltMemchr, worstReference;
  double leastOpencv = 0;
  std::string leastOpencvName = "-";
  int misses = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string prefix = "case" + std::to_string(i) + "/";
    const std::string name = screenName(c) + " | " + c.needleName + " | " + c.what + " | " + std::to_string(c.tolerance);
    const double wholeSeconds = time(prefix + "whole"), oneRowSeconds = time(prefix + "one-row");
    const double memchrSeconds = time("memchr/" + screenName(c)), referenceSeconds = time(prefix + "reference");
    const double toOneRow = ratio(wholeSeconds, oneRowSeconds);
    const double toMemchr = ratio(wholeSeconds, memchrSeconds);
    const double toReference = ratio(wholeSeconds, referenceSeconds);
    // The one-row target is for needles whose one-row search ends at the same place, as the cuts
    // near the top and the absent ones do; a bottom row that also occurs earlier ends it sooner.
    const bool sameEnd = oneRow[i] == whole[i];
    std::string oneRowMark, memchrMark, referenceMark;
    if (c.screen->real && sameEnd && toOneRow > 0) {
      worstRealOneRow.take(toOneRow, name);
      if (toOneRow > 1.25) {
        oneRowMark = " **miss**";
        ++misses;
      }
    }
    if (!c.screen->real && toMemchr > 0) {
      worstBuiltMemchr.take(toMemchr, name);
      if (toMemchr > 10) {
        memchrMark = " **miss**";
        ++misses;
      }
    }
    if (toReference > 0) {
      worstReference.take(toReference, name);
      if (toReference > 1) {
        referenceMark = " **miss**";
        ++misses;
      }
    }
    std::printf("| %s | %s | %d | %s | %s | %s%s | %.0f | %.0f | %.2f%s | %.0f | %.2f%s | %.0f | %.4f%s |",
                screenName(c).c_str(), c.needleName.c_str(), c.tolerance, c.what.c_str(), pointText(whole[i]).c_str(),
                pointText(oneRow[i]).c_str(), sameEnd ? "" : " (earlier)", oneRowSeconds * 1e6, wholeSeconds * 1e6,
                toOneRow, oneRowMark.c_str(), memchrSeconds * 1e6, toMemchr, memchrMark.c_str(),
                referenceSeconds * 1e6, toReference, referenceMark.c_str());
    for (const Kernel k : kernels) {
      std::printf(" %.0f |", time(prefix + (k == best ? "whole" : tamblin::kernels::kernelName(k))) * 1e6);
    }
    const auto found = timedByOpencv(c) ? opencv.find(opencvKey(c.screen->path, c.cutX, c.cutY, c.needle.w, c.needle.h))
                                        : opencv.end();
    if (found != opencv.end() && wholeSeconds > 0) {
      const double toOpencv = found->second / wholeSeconds;
      if (leastOpencv == 0 || toOpencv < leastOpencv) {
        leastOpencv = toOpencv;
        leastOpencvName = name;
      }
      std::printf(" %.0f | %.0f |\n", found->second * 1e6, toOpencv);
    } else {
      std::printf(" - | - |\n");
    }
  }

  auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  std::printf("\nTargets, judged on the kernel chosen here (%s):\n", tamblin::kernels::kernelName(best));
  if (worstRealOneRow.ratio > 0) {
    std::printf("  real screens, every case at most 1.25 x the one-row findImage of the same needle (where both "
                "end at the same answer): worst %.2f (%s): %s\n",
                worstRealOneRow.ratio, worstRealOneRow.name.c_str(), verdict(worstRealOneRow.ratio <= 1.25));
  }
  if (worstBuiltMemchr.ratio > 0) {
    std::printf("  built screens, every case at most 10 x memchr: worst %.2f (%s): %s\n", worstBuiltMemchr.ratio,
                worstBuiltMemchr.name.c_str(), verdict(worstBuiltMemchr.ratio <= 10));
  }
  std::printf("  never slower than the plain reference: worst %.4f (%s): %s\n", worstReference.ratio,
              worstReference.name.c_str(), verdict(worstReference.ratio <= 1));
  if (leastOpencv > 0) {
    std::printf("OpenCV matchTemplate TM_SQDIFF takes at least %.0f x as long as the whole search (%s; expected: "
                "300 x or more).\n", leastOpencv, leastOpencvName.c_str());
  } else if (options.opencv) {
    std::printf("OpenCV not measured: python3 with cv2 (Debian's python3-opencv) is not installed.\n");
  }
  std::printf("%d of %zu cases miss a target; %d wrong answers.\n", misses, cases.size(), wrong);
  return wrong == 0 ? 0 : 1;
}
