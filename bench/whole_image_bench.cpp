// Whole-image search speed (whole_image_search.hpp) on 1920 x 1080 screens, as ratios measured in
// one run of Google Benchmark, in CPU time of this thread (the fastest repetition):
//   - real screens, a needle cut from the screen: the whole search against the class's one-row
//     findImage of the same needle (target: at most 1.25 x);
//   - adversarial screens (one colour with the needle's bottom row everywhere; a checkerboard): the
//     whole search against memchr over the same pixel block (target: at most 10 x);
//   - everywhere: against the plain reference of the definition (never slower);
//   - when Python's cv2 (Debian's python3-opencv) is there: OpenCV matchTemplate TM_SQDIFF (+
//     minMaxLoc) on the same 24-bit screen and needle, against the whole search (expect 300 x or more).
// and near matches (findImageNear), needles with a caret drawn over them, at shares 0.95 and 0.9:
//   - real screens: against the exact whole search of the needle as cut, which ends at the same
//     place (targets: at most 2 x at 0.95, 4 x at 0.9); needles found nowhere against the exact
//     search of the same needle;
//   - built screens: against memchr (at most 20 x);
//   - everywhere: against the plain near reference (never slower); OpenCV (at least 50 x faster).
//
//   tamblin_whole_image_bench [--screens=DIR] [--quick] [--no-opencv] [--only=whole|near]
//                             [google benchmark flags]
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

#include <time.h>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/image_search.hpp"
#include "recognition/core/kernels/cpu_features.hpp"
#include "recognition/core/kernels/kernel.hpp"
#include "recognition/core/whole_image_search.hpp"

#include "bench_support.hpp"

namespace {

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

// A built screen's needle: w x h pixels from near the top-left of its patch, with the screen's own
// pattern for a bottom row (so that row lies everywhere), planted back where it was cut (so the
// whole lies there once).
Needle plantedNeedle(Picture& planted, int w, int h) {
  const int px = kPatchX + 11, py = kPatchY + 2;
  Needle needle = cut(planted, px, py, w, h);
  for (int x = 1; x <= w; ++x) needle.at(x, h) = planted.at(100 + x, 700 + h);
  for (int y = 1; y <= h; ++y) {
    for (int x = 1; x <= w; ++x) planted.at(px + x - 1, py + y - 1) = needle.at(x, y);
  }
  return needle;
}

// Cut from the checkerboard's pattern, its right half shifted by one pixel: every pixel and every
// row pattern occurs everywhere, the whole nowhere.
Needle slippedNeedle(Picture& planted, int w, int h) {
  Needle slipped = cut(planted, 301, 600, w, h);
  for (int y = 1; y <= h; ++y) {
    for (int x = w / 2 + 1; x <= w; ++x) slipped.at(x, y) = planted.at(301 + x, 599 + y);
  }
  return slipped;
}

// Paints the top third of a needle's rows a colour found nowhere; returns how many pixels changed.
int paintTopThird(Needle& needle) {
  int changed = 0;
  for (int y = 1; y <= needle.h / 3; ++y) {
    for (int x = 1; x <= needle.w; ++x, ++changed) needle.at(x, y) = kAbsent;
  }
  return changed;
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
  bool whole = true, near = true;  // which searches run
};

// Of a few needles cut near the top of a real screen, the one whose whole search ends highest (in
// the upper half) among those whose one-row search ends at the same place (so that both read as much of the
// screen; a bottom row that also occurs lower down ends the one-row search sooner).
std::optional<Case> nearTopCase(const Case& base, Picture& picture, int w, int h) {
  std::optional<Case> best;
  int bestY = kHeight + 1;
  forEachTopCut(w, [&](int x, int y) {
    Case c = base;
    c.needle = cut(picture, x, y, w, h);
    c.small = needleImage(c.needle, base.depth);
    const ImagePoint found = tamblin::findImageWhole(c.big, c.small, c.tolerance);
    if (tamblin::findImage(c.big, c.small, c.tolerance) != found) return;
    // Found in the upper half: a cut found low down (a plain area) is no case of a long search.
    if (found.y >= 1 && found.y <= kHeight / 2 && found.y < bestY) {
      bestY = found.y;
      c.cutX = x;
      c.cutY = y;
      best = std::move(c);
    }
  });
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
    c.needle.at((w + 1) / 2, (h + 1) / 2) = kAbsent;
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
      // Built screens: a needle from the patch, planted.
      Picture planted = picture;
      Needle needle = plantedNeedle(planted, size.w, size.h);
      base.big = imageOf(planted, depth, 0xFF);
      Case c = base;
      c.needle = needle;
      c.small = needleImage(c.needle, depth);
      c.what = "near top";
      cases.push_back(c);
      if (size.w * size.h > 1) {
        c.needle.at((size.w + 1) / 2, (size.h + 1) / 2) = kAbsent;
      } else {
        c.needle.at(1, 1) = kAbsent;
      }
      c.small = needleImage(c.needle, depth);
      c.what = "absent";
      cases.push_back(c);
      if (checker && size.w > 1) {
        c.needle = slippedNeedle(planted, size.w, size.h);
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

// A needle cut from a screen file for OpenCV: its top-left pixel from 1 and its size.
struct Cut {
  std::string path;
  int x, y, w, h;
};

// OpenCV's times through python3 and cv2: seconds per search, keyed by opencvKey; empty when cv2 is
// missing. (matchTemplate's time does not depend on the needle's pixels, so a needle as cut stands
// for the same needle with pixels changed.)
std::map<std::string, double> opencvTimes(const std::vector<Cut>& cuts, const std::string& script) {
  std::map<std::string, double> times;
  std::string arguments;
  for (const Cut& c : cuts) {
    const std::string argument = " " + c.path + ":" + std::to_string(c.x) + "," + std::to_string(c.y) + "," +
                                 std::to_string(c.w) + "," + std::to_string(c.h);
    if (arguments.find(argument) == std::string::npos) arguments += argument;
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
  // Takes a ratio whose target is at most `limit`: above it, one more miss and the table's mark.
  std::string judge(double r, const std::string& n, double limit, int& misses) {
    take(r, n);
    if (r <= limit) return "";
    ++misses;
    return " **miss**";
  }
};

// The least ratio, and its case, of OpenCV's time to ours.
struct Least {
  double ratio = 0;
  std::string name = "-";
  void take(double r, const std::string& n) {
    if (ratio == 0 || r < ratio) {
      ratio = r;
      name = n;
    }
  }
};

// ---------------------------------------------------------------------------------------------
// Near matches: needles with a caret drawn over them (a column of up to ten pixels of a colour the
// built screens do not have), searched with a share of their pixels.

constexpr double kShares[] = {0.95, 0.9};

int drawCaret(Needle& needle) {
  const int x = (needle.w + 1) / 2;
  int drawn = 0;
  for (int y = 2; y <= needle.h && y <= 11; ++y, ++drawn) needle.at(x, y) = kAbsent;
  return drawn;
}

struct NearCase {
  const Screen* screen = nullptr;
  int depth = 3;
  std::string needleName, what;
  int tolerance = 0;
  double share = 0;
  std::int64_t misses = 0;
  int changed = 0;
  ByteArray big, small;
  ByteArray exact;  // what the exact whole search is timed on: the needle as cut where it is found
  int cutX = 0, cutY = 0;
  ImagePoint answer = kNotFound, exactAnswer = kNotFound;
  double referenceSeconds = 0;
};

std::int64_t missesOf(const ByteArray& small, double share) { return tamblin::missesForShare(small, std::nullopt, share).value_or(0); }

// The cases of one needle at every share.
void addShares(std::vector<NearCase>& cases, const NearCase& base) {
  for (const double share : kShares) {
    NearCase c = base;
    c.share = share;
    c.misses = missesOf(c.small, share);
    cases.push_back(std::move(c));
  }
}

std::vector<NearCase> nearCasesFor(const Screen& s, int depth, Picture* other, const Options& options) {
  std::vector<NearCase> cases;
  Picture picture = s.picture;
  const std::vector<int> tolerances = options.quick ? std::vector<int>{0, 8} : std::vector<int>{0, 8, 40};
  const bool checker = s.name.rfind("checker", 0) == 0;
  for (const auto& [w, h] : {std::pair{16, 16}, std::pair{64, 32}}) {
    for (const int tolerance : tolerances) {
      NearCase base;
      base.screen = &s;
      base.depth = depth;
      base.tolerance = tolerance;
      base.needleName = std::to_string(w) + "x" + std::to_string(h);
      if (s.real) {
        base.big = imageOf(picture, depth, 0xFF);
        // Near the top: of the cuts whose exact search ends in the upper half, the highest at which
        // the near search of the needle with its caret ends too.
        struct Found {
          int x, y;
          ImagePoint at;
        };
        std::vector<Found> found;
        forEachTopCut(w, [&](int x, int y) {
          Needle needle = cut(picture, x, y, w, h);
          const ImagePoint at = tamblin::findImageWhole(base.big, needleImage(needle, depth), tolerance);
          if (at.y >= 1 && at.y <= kHeight / 2) found.push_back({x, y, at});
        });
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at.y < b.at.y; });
        for (const Found& f : found) {
          NearCase c = base;
          Needle needle = cut(picture, f.x, f.y, w, h);
          c.exact = needleImage(needle, depth);
          c.changed = drawCaret(needle);
          c.small = needleImage(needle, depth);
          if (tamblin::findImageNear(c.big, c.small, missesOf(c.small, kShares[0]), tolerance) != f.at) continue;
          c.what = "near top";
          c.cutX = f.x;
          c.cutY = f.y;
          addShares(cases, c);
          break;
        }
        // Found nowhere: cut from the other screen, else with a third of it foreign.
        NearCase c = base;
        for (int k = 0; k < 12 && other && c.small.empty(); ++k) {
          Needle needle = cut(*other, 101 + 397 * (k % 4), 200 + 301 * (k / 4), w, h);
          c.changed = drawCaret(needle);
          c.small = needleImage(needle, depth);
          if (tamblin::findImageNear(c.big, c.small, missesOf(c.small, kShares[1]), tolerance) != kNotFound) c.small.clear();
        }
        if (c.small.empty()) {
          Needle needle = cut(picture, 1, 500, w, h);
          c.changed = paintTopThird(needle);
          c.small = needleImage(needle, depth);
        }
        c.exact = c.small;
        c.what = "absent";
        addShares(cases, c);
        continue;
      }
      // Built screens: the whole-image cases' needle, planted near the top of the patch, with a
      // caret; absent with a third of it foreign; on the checkerboard also slipped in phase.
      Picture planted = picture;
      Needle needle = plantedNeedle(planted, w, h);
      base.big = imageOf(planted, depth, 0xFF);
      NearCase c = base;
      c.exact = needleImage(needle, depth);
      Needle caret = needle;
      c.changed = drawCaret(caret);
      c.small = needleImage(caret, depth);
      c.what = "near top";
      addShares(cases, c);
      Needle foreign = needle;
      c.changed = paintTopThird(foreign);
      c.small = c.exact = needleImage(foreign, depth);
      c.what = "absent";
      addShares(cases, c);
      if (checker) {
        Needle slipped = slippedNeedle(planted, w, h);
        c.changed = drawCaret(slipped);
        c.small = c.exact = needleImage(slipped, depth);
        c.what = "absent, slipped";
        addShares(cases, c);
      }
    }
  }
  return cases;
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string shareText(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", share);
  return text;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.screens = screensDirectory(argc, argv);
  options.quick = takeFlag(argc, argv, "--quick");
  options.opencv = !takeFlag(argc, argv, "--no-opencv");
  options.near = !takeFlag(argc, argv, "--only=whole");
  options.whole = !takeFlag(argc, argv, "--only=near");
  if (initialiseBenchmark(argc, argv) > 0 || !(options.whole || options.near)) {
    std::fprintf(stderr, "usage: %s [--screens=DIR] [--quick] [--no-opencv] [--only=whole|near] [google benchmark flags]\n",
                 argv[0]);
    return 2;
  }

  // The machine first: which CPU, which kernel the whole search runs on it.
  const Kernel best = tamblin::kernels::bestKernel();
  std::vector<Kernel> kernels;
  for (const Kernel k : {Kernel::Avx512, Kernel::Avx2, Kernel::Sse2, Kernel::Portable}) {
    if (tamblin::kernels::kernelAvailable(k)) kernels.push_back(k);
  }
  printMachine(best, {Kernel::Avx512, Kernel::Avx2, Kernel::Sse2, Kernel::Portable});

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
  std::vector<NearCase> nears;
  for (Screen& s : screens) {
    Picture* other = nullptr;
    if (s.real) {
      for (Screen& t : screens) {
        if (t.real && &t != &s) other = &t.picture;
      }
    }
    for (const int depth : {3, 4}) {
      std::fprintf(stderr, "preparing %s %d\n", s.name.c_str(), 8 * depth);
      if (options.whole) {
        std::vector<Case> more = casesFor(s, depth, other, options);
        std::move(more.begin(), more.end(), std::back_inserter(cases));
      }
      if (options.near) {
        std::vector<NearCase> more = nearCasesFor(s, depth, other, options);
        std::move(more.begin(), more.end(), std::back_inserter(nears));
      }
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

  // The same for the near search, against its plain reference (timed here, once: it takes seconds).
  for (NearCase& c : nears) {
    c.exactAnswer = tamblin::findImageWhole(c.big, c.exact, c.tolerance);
    c.answer = tamblin::findImageNear(c.big, c.small, c.misses, c.tolerance);
    const double before = threadSeconds();
    const ImagePoint reference = tamblin::findImageNearReference(c.big, c.small, c.misses, c.tolerance);
    c.referenceSeconds = threadSeconds() - before;
    auto check = [&](const char* by, ImagePoint answer) {
      if (answer == reference) return;
      std::fprintf(stderr, "WRONG: near %s %s %s tolerance %d share %.2f: %s gives %s, the reference %s\n",
                   (c.screen->name + " " + std::to_string(8 * c.depth)).c_str(), c.needleName.c_str(), c.what.c_str(),
                   c.tolerance, c.share, by, pointText(answer).c_str(), pointText(reference).c_str());
      ++wrong;
    };
    for (const Kernel k : kernels) {
      check(tamblin::kernels::kernelName(k), tamblin::findImageNearWith(k, c.big, c.small, c.misses, c.tolerance, std::nullopt, {}));
    }
  }

  std::map<std::string, double> opencv;
  if (options.opencv) {
    std::vector<Cut> cuts;
    for (const Case& c : cases) {
      if (timedByOpencv(c)) cuts.push_back({c.screen->path, c.cutX, c.cutY, c.needle.w, c.needle.h});
    }
    for (const NearCase& c : nears) {
      const tamblin::ImageInfo info = tamblin::getImageInfo(c.small);
      if (c.screen->real && c.depth == 3 && c.what == "near top" && c.tolerance == 0) {
        cuts.push_back({c.screen->path, c.cutX, c.cutY, info.width, info.height});
      }
    }
    opencv = opencvTimes(cuts, std::string(TAMBLIN_SOURCE_DIR) + "/bench/whole_image_opencv.py");
  }

  // memchr once per screen and depth; per case the one-row search and the whole one side by side,
  // the other kernels with fewer repetitions, the slow reference once.
  std::vector<std::pair<std::string, std::size_t>> blocks;  // in the order of the screens
  auto registerMemchr = [&](const std::string& name, const ByteArray& big) {
    if (std::any_of(blocks.begin(), blocks.end(), [&](const auto& b) { return b.first == name; })) return;
    const ByteView block = ByteView(big).subspan(tamblin::kPrefixSize);
    blocks.emplace_back(name, block.size());
    const std::uint8_t rare = rarestByte(block);
    registerSearch("memchr/" + name, [block, rare] { return memchrScan(block, rare); })->MinTime(0.05);
  };
  // search(k) runs a case on kernel k.
  auto registerOtherKernels = [&](const std::string& prefix, const auto& search) {
    for (const Kernel k : kernels) {
      if (k == best) continue;
      registerSearch(prefix + tamblin::kernels::kernelName(k), [search, k] { return search(k); })
          ->MinTime(0.01)
          ->Repetitions(options.quick ? 1 : 3);
    }
  };
  for (const Case& c : cases) registerMemchr(screenName(c), c.big);
  for (const NearCase& c : nears) registerMemchr(c.screen->name + " " + std::to_string(8 * c.depth), c.big);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string prefix = "case" + std::to_string(i) + "/";
    registerSearch(prefix + "one-row", [&c] { return tamblin::findImage(c.big, c.small, c.tolerance); })->MinTime(0.02);
    registerSearch(prefix + "whole", [&c] { return tamblin::findImageWhole(c.big, c.small, c.tolerance); })
        ->MinTime(0.02);
    registerOtherKernels(prefix, [&c](Kernel k) {
      return tamblin::findImageWholeWith(k, c.big, c.small, c.tolerance, std::nullopt, {});
    });
    registerSearch(prefix + "reference", [&c] { return tamblin::findImageWholeReference(c.big, c.small, c.tolerance); })
        ->Iterations(1)
        ->Repetitions(1);
  }

  // Per near case the near search and the exact one side by side, the other kernels with fewer
  // repetitions.
  for (std::size_t i = 0; i < nears.size(); ++i) {
    const NearCase& c = nears[i];
    const std::string prefix = "near" + std::to_string(i) + "/";
    registerSearch(prefix + "exact", [&c] { return tamblin::findImageWhole(c.big, c.exact, c.tolerance); })
        ->MinTime(0.02);
    registerSearch(prefix + "near", [&c] { return tamblin::findImageNear(c.big, c.small, c.misses, c.tolerance); })
        ->MinTime(0.02);
    registerOtherKernels(prefix, [&c](Kernel k) {
      return tamblin::findImageNearWith(k, c.big, c.small, c.misses, c.tolerance, std::nullopt, {});
    });
    // Each screen forced, where there is a choice (exact searches), once: the one not chosen may
    // take seconds.
    for (const tamblin::NearScreen screen : {tamblin::NearScreen::Groups, tamblin::NearScreen::Runs}) {
      if (c.tolerance != 0) continue;
      const std::string name = screen == tamblin::NearScreen::Groups ? "groups" : "runs";
      registerSearch(prefix + name, [&c, screen, best] {
        return tamblin::findImageNearWith(best, c.big, c.small, c.misses, c.tolerance, std::nullopt, {}, screen);
      })->Iterations(1)->Repetitions(1);
    }
  }

  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fprintf(stderr, "\n");
  auto time = [&](const std::string& name) { return reporter.time(name); };
  auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };

  std::printf("Times: the fastest of the repetitions, in CPU time of this thread (the reference: one call).\n");
  std::printf("memchr over the pixel block (the speed at which this machine reads it at all):\n");
  for (const auto& [name, bytes] : blocks) printBandwidth(name, bytes, time("memchr/" + name));

  auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  int misses = 0;
  if (options.whole) {
    std::printf("\n| screen | needle | tol | case | whole answer | one-row answer | one-row µs | whole µs | ×one-row "
                "| memchr µs | ×memchr | reference µs | ×reference |");
    for (const Kernel k : kernels) std::printf(" %s µs |", tamblin::kernels::kernelName(k));
    std::printf(" OpenCV µs | OpenCV ÷ whole |\n|---|---|---|---|---|---|---|---|---|---|---|---|---|");
    for (std::size_t k = 0; k < kernels.size(); ++k) std::printf("---|");
    std::printf("---|---|\n");

    Worst worstRealOneRow, worstBuiltMemchr, worstReference;
    Least leastOpencv;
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
      if (c.screen->real && sameEnd && toOneRow > 0) oneRowMark = worstRealOneRow.judge(toOneRow, name, 1.25, misses);
      if (!c.screen->real && toMemchr > 0) memchrMark = worstBuiltMemchr.judge(toMemchr, name, 10, misses);
      if (toReference > 0) referenceMark = worstReference.judge(toReference, name, 1, misses);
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
        leastOpencv.take(toOpencv, name);
        std::printf(" %.0f | %.0f |\n", found->second * 1e6, toOpencv);
      } else {
        std::printf(" - | - |\n");
      }
    }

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
    if (leastOpencv.ratio > 0) {
      std::printf("OpenCV matchTemplate TM_SQDIFF takes at least %.0f x as long as the whole search (%s; expected: "
                  "300 x or more).\n", leastOpencv.ratio, leastOpencv.name.c_str());
    } else if (options.opencv) {
      std::printf("OpenCV not measured: python3 with cv2 (Debian's python3-opencv) is not installed.\n");
    }
  }

  if (options.near) {
    std::printf("\nNear matches (findImageNear; a caret of up to 10 pixels drawn over each needle; exact: the "
                "whole search of the needle as cut, or of the same needle where it is found nowhere):\n");
    std::printf("\n| screen | needle | tol | case | share | misses | changed | near answer | exact answer | exact µs "
                "| near µs | ×exact | memchr µs | ×memchr | reference µs | ×reference |");
    for (const Kernel k : kernels) std::printf(" %s µs |", tamblin::kernels::kernelName(k));
    std::printf(" groups µs | runs µs | OpenCV µs | OpenCV ÷ near |\n|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|");
    for (std::size_t k = 0; k < kernels.size(); ++k) std::printf("---|");
    std::printf("---|---|---|---|\n");
    Worst worstShare[2], worstMemchr, worstReference;
    std::vector<double> shareRatios[2];
    Least leastOpencv;
    for (std::size_t i = 0; i < nears.size(); ++i) {
      const NearCase& c = nears[i];
      const std::string prefix = "near" + std::to_string(i) + "/";
      const std::string screen = c.screen->name + " " + std::to_string(8 * c.depth);
      const std::string name = screen + " | " + c.needleName + " | " + c.what + " | " + std::to_string(c.tolerance) +
                               " | " + shareText(c.share);
      const double nearSeconds = time(prefix + "near"), exactSeconds = time(prefix + "exact");
      const double memchrSeconds = time("memchr/" + screen);
      const double toExact = ratio(nearSeconds, exactSeconds), toMemchr = ratio(nearSeconds, memchrSeconds);
      const double toReference = ratio(nearSeconds, c.referenceSeconds);
      const int which = c.share == kShares[0] ? 0 : 1;
      const double limit = which == 0 ? 2 : 4;
      std::string exactMark, memchrMark, referenceMark;
      if (c.screen->real && toExact > 0) {
        shareRatios[which].push_back(toExact);
        exactMark = worstShare[which].judge(toExact, name, limit, misses);
      }
      if (!c.screen->real && toMemchr > 0) memchrMark = worstMemchr.judge(toMemchr, name, 20, misses);
      if (toReference > 0) referenceMark = worstReference.judge(toReference, name, 1, misses);
      std::printf("| %s | %s | %d | %s | %.2f | %lld | %d | %s | %s | %.0f | %.0f | %.2f%s | %.0f | %.2f%s | %.0f | %.4f%s |",
                  screen.c_str(), c.needleName.c_str(), c.tolerance, c.what.c_str(), c.share,
                  static_cast<long long>(c.misses), c.changed, pointText(c.answer).c_str(),
                  pointText(c.exactAnswer).c_str(), exactSeconds * 1e6, nearSeconds * 1e6, toExact, exactMark.c_str(),
                  memchrSeconds * 1e6, toMemchr, memchrMark.c_str(), c.referenceSeconds * 1e6, toReference,
                  referenceMark.c_str());
      for (const Kernel k : kernels) {
        std::printf(" %.0f |", time(prefix + (k == best ? "near" : tamblin::kernels::kernelName(k))) * 1e6);
      }
      for (const char* screenName : {"groups", "runs"}) {
        const double seconds = time(prefix + screenName);
        if (seconds > 0) {
          std::printf(" %.0f |", seconds * 1e6);
        } else {
          std::printf(" - |");
        }
      }
      const tamblin::ImageInfo info = tamblin::getImageInfo(c.small);
      const bool timed = c.screen->real && c.depth == 3 && c.what == "near top" && c.tolerance == 0;
      const auto found = timed ? opencv.find(opencvKey(c.screen->path, c.cutX, c.cutY, info.width, info.height))
                               : opencv.end();
      if (found != opencv.end() && nearSeconds > 0) {
        const double toOpencv = found->second / nearSeconds;
        if (toOpencv < 50) ++misses;
        leastOpencv.take(toOpencv, name);
        std::printf(" %.0f | %.0f%s |\n", found->second * 1e6, toOpencv, toOpencv < 50 ? " **miss**" : "");
      } else {
        std::printf(" - | - |\n");
      }
    }
    std::printf("\nNear-match targets, judged on the kernel chosen here (%s):\n", tamblin::kernels::kernelName(best));
    for (const int which : {0, 1}) {
      const double limit = which == 0 ? 2 : 4;
      if (worstShare[which].ratio > 0) {
        std::printf("  real screens, share %.2f at most %.0f x the exact whole search: median %.2f, worst %.2f (%s): %s\n",
                    kShares[which], limit, median(shareRatios[which]), worstShare[which].ratio,
                    worstShare[which].name.c_str(), verdict(worstShare[which].ratio <= limit));
      }
    }
    if (worstMemchr.ratio > 0) {
      std::printf("  built screens, every case at most 20 x memchr: worst %.2f (%s): %s\n", worstMemchr.ratio,
                  worstMemchr.name.c_str(), verdict(worstMemchr.ratio <= 20));
    }
    std::printf("  never slower than the plain near reference: worst %.4f (%s): %s\n", worstReference.ratio,
                worstReference.name.c_str(), verdict(worstReference.ratio <= 1));
    if (leastOpencv.ratio > 0) {
      std::printf("  OpenCV matchTemplate TM_SQDIFF at least 50 x as long as the near search: least %.0f x (%s): %s\n",
                  leastOpencv.ratio, leastOpencv.name.c_str(), verdict(leastOpencv.ratio >= 50));
    } else if (options.opencv) {
      std::printf("  OpenCV not measured: python3 with cv2 (Debian's python3-opencv) is not installed.\n");
    }
  }
  std::printf("%d of %zu cases miss a target; %d wrong answers.\n", misses, cases.size() + nears.size(), wrong);
  return wrong == 0 ? 0 : 1;
}
