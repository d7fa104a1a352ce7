// Whole-image search speed (whole_image_search.hpp) on 1920 x 1080 screens, as ratios measured in
// one run:
//   - real screens, a needle cut from the screen: the whole search against the class's one-row
//     findImage of the same needle (target: at most 1.25 x);
//   - adversarial screens (one colour with the needle's bottom row everywhere; a checkerboard): the
//     whole search against memchr over the same pixel block (target: at most 10 x);
//   - everywhere: against the plain reference of the definition (never slower);
//   - when Python's cv2 (Debian's python3-opencv) is there: OpenCV matchTemplate TM_SQDIFF (+
//     minMaxLoc) on the same 24-bit screen and needle, against the whole search (expect 300 x or more).
//
//   tamblin_whole_image_bench [--screens=DIR] [--quick] [--no-opencv]
//
// DIR (default $TAMBLIN_BENCH_SCREENS, else ../shared/bench beside the source tree) holds
// desktop-1920x1080.bmp and photo-1920x1080.bmp; without them only the built screens are measured.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <time.h>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/image_search.hpp"
#include "recognition/core/whole_image_search.hpp"

namespace {

using tamblin::ByteArray;
using tamblin::ByteView;
using tamblin::Colour;
using tamblin::ImagePoint;
using tamblin::kNotFound;
using tamblin::whole::Kernel;

constexpr int kWidth = 1920, kHeight = 1080;

// ---------------------------------------------------------------------------------------------
// Screens

struct Picture {
  std::vector<Colour> colours = std::vector<Colour>(static_cast<std::size_t>(kWidth) * kHeight);
  Colour& at(int x, int y) { return colours[static_cast<std::size_t>(y - 1) * kWidth + static_cast<std::size_t>(x - 1)]; }
};

struct Screen {
  std::string name;
  bool real = false;
  std::string path;  // the file of a real screen
  Picture picture;
  ByteArray image;
  ByteView pixels() const { return ByteView(image).subspan(tamblin::kPrefixSize); }
};

std::optional<ByteArray> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

ByteArray imageOf(Picture& picture, int bytesPerPixel) {
  const std::int64_t stride = tamblin::rowStride(kWidth, bytesPerPixel);
  ByteArray block(static_cast<std::size_t>(stride * kHeight), 0);
  for (int y = 1; y <= kHeight; ++y) {
    for (int x = 1; x <= kWidth; ++x) {
      const auto at = static_cast<std::size_t>(stride * (kHeight - y) + bytesPerPixel * (x - 1));
      const Colour c = picture.at(x, y);
      block[at] = static_cast<std::uint8_t>(tamblin::blueOf(c));
      block[at + 1] = static_cast<std::uint8_t>(tamblin::greenOf(c));
      block[at + 2] = static_cast<std::uint8_t>(tamblin::redOf(c));
      if (bytesPerPixel == 4) block[at + 3] = 0xFF;
    }
  }
  return tamblin::makeBitmapImage(kWidth, kHeight, static_cast<std::uint16_t>(8 * bytesPerPixel), block);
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
// Timing: the CPU time of this thread (time other processes take from it does not count), the
// fastest of several batches of at least 5 ms each; on a shared machine the slower batches mostly
// measure the neighbours in the caches.

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double secondsPerCall(const std::function<void()>& call, int batches) {
  call();
  int perBatch = 1;
  for (;;) {
    const double start = threadSeconds();
    for (int i = 0; i < perBatch; ++i) call();
    if (threadSeconds() - start >= 0.005 || perBatch >= (1 << 20)) break;
    perBatch *= 2;
  }
  double best = 1e30;
  for (int batch = 0; batch < batches; ++batch) {
    const double start = threadSeconds();
    for (int i = 0; i < perBatch; ++i) call();
    best = std::min(best, (threadSeconds() - start) / perBatch);
  }
  return best;
}

std::size_t memchrScan(ByteView block, std::uint8_t value) {
  std::size_t hits = 0;
  const auto* at = block.data();
  const auto* end = block.data() + block.size();
  while (at < end) {
    const void* hit = std::memchr(at, value, static_cast<std::size_t>(end - at));
    if (!hit) break;
    ++hits;
    at = static_cast<const std::uint8_t*>(hit) + 1;
  }
  return hits;
}

std::uint8_t rarestByte(ByteView block) {
  std::vector<std::size_t> counts(256);
  for (const std::uint8_t b : block) ++counts[b];
  return static_cast<std::uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
}

volatile std::int64_t sink = 0;

std::string pointText(ImagePoint p) {
  if (p == kNotFound) return "-";
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

std::string cpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line, model = "unknown CPU", flags;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0 && model == "unknown CPU") model = line.substr(line.find(':') + 2);
    if (line.rfind("flags", 0) == 0 && flags.empty()) flags = line;
  }
  std::string features;
  for (const char* f : {" avx2", " avx512f", " avx512bw"}) {
    if (flags.find(std::string(f) + " ") != std::string::npos) features += f;
  }
  return model + " (" + (features.empty() ? std::string(" none") : features).substr(1) + ")";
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

struct Result {
  ImagePoint whole, oneRow;
  double wholeSeconds = 0, oneRowSeconds = 0, referenceSeconds = 0, memchrSeconds = 0, opencvSeconds = 0;
  std::map<Kernel, double> kernelSeconds;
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
        base.big = imageOf(picture, depth);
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
      base.big = imageOf(planted, depth);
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

// OpenCV's matchTemplate on the real screens' near-top cuts, through python3 and cv2: seconds per
// search, keyed by "path x y w h"; empty when cv2 is missing.
std::map<std::string, double> opencvTimes(const std::vector<Case>& cases, const std::string& script) {
  std::map<std::string, double> times;
  std::string arguments;
  for (const Case& c : cases) {
    if (!c.screen->real || c.depth != 3 || c.what != "near top" || c.tolerance != 0 || c.needle.w == 1) continue;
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
      times[std::string(path) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
            std::to_string(h)] = seconds;
    } else {
      std::fprintf(stderr, "opencv: %s", line);
    }
  }
  pclose(pipe);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const char* env = std::getenv("TAMBLIN_BENCH_SCREENS")) options.screens = env;
  if (options.screens.empty()) options.screens = std::string(TAMBLIN_SOURCE_DIR) + "/../shared/bench";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--screens=", 0) == 0) {
      options.screens = arg.substr(10);
    } else if (arg == "--quick") {
      options.quick = true;
    } else if (arg == "--no-opencv") {
      options.opencv = false;
    } else {
      std::fprintf(stderr, "usage: %s [--screens=DIR] [--quick] [--no-opencv]\n", argv[0]);
      return 2;
    }
  }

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
      std::vector<Case> more = casesFor(s, depth, other, options);
      std::move(more.begin(), more.end(), std::back_inserter(cases));
    }
  }

  const int batches = options.quick ? 3 : 5;
  std::vector<Kernel> kernels;
  for (const Kernel k : {Kernel::Avx512, Kernel::Avx2, Kernel::Sse2, Kernel::Portable}) {
    if (tamblin::whole::kernelAvailable(k)) kernels.push_back(k);
  }
  const Kernel best = tamblin::whole::bestKernel();

  std::map<std::string, double> opencv;
  if (options.opencv) {
    opencv = opencvTimes(cases, std::string(TAMBLIN_SOURCE_DIR) + "/bench/whole_image_opencv.py");
  }

  std::vector<Result> results;
  std::map<std::string, double> memchrTimes;
  for (const Case& c : cases) {
    Result r;
    const std::string screenKey = c.screen->name + std::to_string(c.depth);
    const ByteView block = ByteView(c.big).subspan(tamblin::kPrefixSize);
    if (!memchrTimes.count(screenKey)) {
      const std::uint8_t rare = rarestByte(block);
      memchrTimes[screenKey] = secondsPerCall([&] { sink = sink + static_cast<std::int64_t>(memchrScan(block, rare)); }, batches);
    }
    r.memchrSeconds = memchrTimes[screenKey];
    r.whole = tamblin::findImageWhole(c.big, c.small, c.tolerance);
    r.oneRow = tamblin::findImage(c.big, c.small, c.tolerance);
    // The one-row search and the whole one on the best kernel, measured in alternating batches.
    r.wholeSeconds = r.oneRowSeconds = 1e30;
    for (int round = 0; round < 3; ++round) {
      r.oneRowSeconds = std::min(r.oneRowSeconds, secondsPerCall([&] {
                                   sink = sink + tamblin::findImage(c.big, c.small, c.tolerance).x;
                                 }, batches));
      r.wholeSeconds = std::min(r.wholeSeconds, secondsPerCall([&] {
                                  sink = sink + tamblin::findImageWhole(c.big, c.small, c.tolerance).x;
                                }, batches));
    }
    for (const Kernel k : kernels) {
      if (k == best) {
        r.kernelSeconds[k] = r.wholeSeconds;
        continue;
      }
      r.kernelSeconds[k] = secondsPerCall([&] {
        sink = sink + tamblin::whole::findImageWholeWith(k, c.big, c.small, c.tolerance, std::nullopt, {}).x;
      }, options.quick ? 1 : 3);
      const ImagePoint answer = tamblin::whole::findImageWholeWith(k, c.big, c.small, c.tolerance, std::nullopt, {});
      if (answer != r.whole) {
        std::fprintf(stderr, "WRONG ANSWER: kernel %s gives %s, not %s\n", tamblin::whole::kernelName(k),
                     pointText(answer).c_str(), pointText(r.whole).c_str());
        return 1;
      }
    }
    {
      const double start = threadSeconds();
      const ImagePoint answer = tamblin::findImageWholeReference(c.big, c.small, c.tolerance);
      r.referenceSeconds = threadSeconds() - start;
      if (answer != r.whole) {
        std::fprintf(stderr, "WRONG ANSWER: the reference gives %s, the search %s\n", pointText(answer).c_str(),
                     pointText(r.whole).c_str());
        return 1;
      }
    }
    if (c.screen->real) {
      const auto found = opencv.find(c.screen->path + " " + std::to_string(c.cutX) + " " + std::to_string(c.cutY) + " " +
                                     std::to_string(c.needle.w) + " " + std::to_string(c.needle.h));
      if (found != opencv.end() && c.depth == 3 && c.what == "near top" && c.tolerance == 0) r.opencvSeconds = found->second;
    }
    results.push_back(r);
    std::fprintf(stderr, ".");
  }
  std::fprintf(stderr, "\n");

  std::printf("CPU: %s; whole-image kernel chosen: %s\n\n", cpuModel().c_str(), tamblin::whole::kernelName(best));
  std::printf("| screen | needle | tol | case | whole answer | one-row answer | one-row µs | whole µs | ×one-row "
              "| memchr µs | ×memchr | reference µs | ×reference |");
  for (const Kernel k : kernels) std::printf(" %s µs |", tamblin::whole::kernelName(k));
  std::printf(" OpenCV µs | OpenCV ÷ whole |\n|---|---|---|---|---|---|---|---|---|---|---|---|---|");
  for (std::size_t k = 0; k < kernels.size(); ++k) std::printf("---|");
  std::printf("---|---|\n");

  double worstRealOneRow = 0, worstBuiltMemchr = 0, worstReference = 0, worstOpencv = 1e30;
  int misses = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Result& r = results[i];
    const double toOneRow = r.wholeSeconds / r.oneRowSeconds;
    const double toMemchr = r.wholeSeconds / r.memchrSeconds;
    const double toReference = r.wholeSeconds / r.referenceSeconds;
    // The one-row target is for needles whose one-row search ends at the same place, as the cuts
    // near the top and the absent ones do; a bottom row that also occurs earlier ends it sooner.
    const bool sameEnd = r.oneRow == r.whole;
    std::string oneRowMark, memchrMark, referenceMark;
    if (c.screen->real && sameEnd) {
      worstRealOneRow = std::max(worstRealOneRow, toOneRow);
      if (toOneRow > 1.25) {
        oneRowMark = " **miss**";
        ++misses;
      }
    }
    if (!c.screen->real) {
      worstBuiltMemchr = std::max(worstBuiltMemchr, toMemchr);
      if (toMemchr > 10) {
        memchrMark = " **miss**";
        ++misses;
      }
    }
    worstReference = std::max(worstReference, toReference);
    if (toReference > 1) {
      referenceMark = " **miss**";
      ++misses;
    }
    std::printf("| %s %d | %s | %d | %s | %s | %s%s | %.0f | %.0f | %.2f%s | %.0f | %.2f%s | %.0f | %.4f%s |",
                c.screen->name.c_str(), c.depth * 8, c.needleName.c_str(), c.tolerance, c.what.c_str(),
                pointText(r.whole).c_str(), pointText(r.oneRow).c_str(), sameEnd ? "" : " (earlier)",
                r.oneRowSeconds * 1e6, r.wholeSeconds * 1e6, toOneRow, oneRowMark.c_str(), r.memchrSeconds * 1e6,
                toMemchr, memchrMark.c_str(), r.referenceSeconds * 1e6, toReference, referenceMark.c_str());
    for (const Kernel k : kernels) std::printf(" %.0f |", r.kernelSeconds.at(k) * 1e6);
    if (r.opencvSeconds > 0) {
      const double ratio = r.opencvSeconds / r.wholeSeconds;
      worstOpencv = std::min(worstOpencv, ratio);
      std::printf(" %.0f | %.0f |\n", r.opencvSeconds * 1e6, ratio);
    } else {
      std::printf(" - | - |\n");
    }
  }
  std::printf("\nTargets (kernel %s): real screens at most 1.25 x the one-row findImage of the same needle "
              "(worst %.2f, over the cases whose one-row search ends at the same answer); built screens at most "
              "10 x memchr (worst %.2f); never slower than the plain reference (worst %.4f).\n",
              tamblin::whole::kernelName(best), worstRealOneRow, worstBuiltMemchr, worstReference);
  if (worstOpencv < 1e30) {
    std::printf("OpenCV matchTemplate TM_SQDIFF takes at least %.0f x as long as the whole search (expected: 300 x "
                "or more).\n", worstOpencv);
  } else if (options.opencv) {
    std::printf("OpenCV not measured: python3 with cv2 (Debian's python3-opencv) is not installed.\n");
  }
  std::printf("%d of %zu cases miss a target.\n", misses, cases.size());
  return 0;
}
