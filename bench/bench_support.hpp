// What the search benchmarks share: reading files and options, the built screens, the memchr scan
// they are measured against, and the reporter that keeps each case's fastest CPU time for the tables.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/kernels/cpu_features.hpp"
#include "recognition/core/kernels/kernel.hpp"
#include "recognition/core/types.hpp"

namespace tamblin::bench {

// Declared here so that `using namespace tamblin::bench` brings them along.
using ::tamblin::ByteArray;
using ::tamblin::ByteView;
using ::tamblin::Colour;
using ::tamblin::ImagePoint;
using ::tamblin::kNotFound;
using ::tamblin::kernels::Kernel;

// The benchmarks' 1920 x 1080 screens as colours, (1, 1) at the top-left.
constexpr int kWidth = 1920, kHeight = 1080;

struct Picture {
  std::vector<Colour> colours = std::vector<Colour>(static_cast<std::size_t>(kWidth) * kHeight);
  Colour& at(int x, int y) { return colours[static_cast<std::size_t>(y - 1) * kWidth + static_cast<std::size_t>(x - 1)]; }
  Colour at(int x, int y) const {
    return colours[static_cast<std::size_t>(y - 1) * kWidth + static_cast<std::size_t>(x - 1)];
  }
};

// The picture as an image in the class's layout, 3 or 4 bytes a pixel; a fourth byte holds
// `fourthByte`.
inline ByteArray imageOf(const Picture& picture, int bytesPerPixel, std::uint8_t fourthByte) {
  const std::int64_t stride = rowStride(kWidth, bytesPerPixel);
  ByteArray block(static_cast<std::size_t>(stride * kHeight), 0);
  for (int y = 1; y <= kHeight; ++y) {
    for (int x = 1; x <= kWidth; ++x) {
      const auto at = static_cast<std::size_t>(stride * (kHeight - y) + bytesPerPixel * (x - 1));
      const Colour c = picture.at(x, y);
      block[at] = static_cast<std::uint8_t>(blueOf(c));
      block[at + 1] = static_cast<std::uint8_t>(greenOf(c));
      block[at + 2] = static_cast<std::uint8_t>(redOf(c));
      if (bytesPerPixel == 4) block[at + 3] = fourthByte;
    }
  }
  return makeBitmapImage(kWidth, kHeight, static_cast<std::uint16_t>(8 * bytesPerPixel), block);
}

// The built screens, where the searches meet their worst cases: one light colour, or a
// checkerboard of a dark and a light one, with a patch of a few strong colours near the top right
// (columns 1700-1795, rows 4-43), late in the bottom-up search order.
constexpr Colour kBackground = makeColour(240, 240, 240);
constexpr Colour kDark = makeColour(30, 30, 30);
// Differs by more than 40 in some component from every colour of the built screens.
constexpr Colour kAbsent = makeColour(90, 210, 90);
constexpr int kPatchX = 1700, kPatchY = 4, kPatchWidth = 96, kPatchHeight = 40;

inline Picture builtPicture(bool checker) {
  Picture picture;
  for (int y = 1; y <= kHeight; ++y) {
    for (int x = 1; x <= kWidth; ++x) picture.at(x, y) = checker && (x + y) % 2 ? kDark : kBackground;
  }
  const Colour palette[] = {makeColour(0, 0, 0), makeColour(160, 30, 30), makeColour(30, 160, 30),
                            makeColour(30, 30, 160), makeColour(255, 255, 255)};
  std::mt19937 rng(1234u);
  for (int y = kPatchY; y < kPatchY + kPatchHeight; ++y) {
    for (int x = kPatchX; x < kPatchX + kPatchWidth; ++x) picture.at(x, y) = palette[rng() % 5];
  }
  return picture;
}

// Where needles are cut near the top of a real screen: a sparse grid over its first rows, for
// needles w pixels wide.
template <typename Each>
void forEachTopCut(int w, Each each) {
  for (int x = 37; x + w <= kWidth; x += 211) {
    for (int y = 3; y <= 60; y += 19) each(x, y);
  }
}

inline std::optional<ByteArray> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// memchr over the whole pixel block, searching for its rarest byte and going on after each hit.
inline std::size_t memchrScan(ByteView block, std::uint8_t value) {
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

inline std::uint8_t rarestByte(ByteView block) {
  std::vector<std::size_t> counts(256);
  for (const std::uint8_t b : block) ++counts[b];
  return static_cast<std::uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
}

class CollectingReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    // The fastest repetition, in CPU time: on a shared machine the others, and wall-clock time,
    // mostly measure the neighbours. Every case and memchr run on this one thread alike.
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      const double t = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      auto [it, fresh] = seconds.emplace(run.run_name.function_name, t);
      if (!fresh && t < it->second) it->second = t;
    }
    std::fprintf(stderr, ".");
  }
  // Seconds per call of a benchmark by its name; 0 when it did not run (filtered out).
  double time(const std::string& name) const {
    const auto it = seconds.find(name);
    return it == seconds.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> seconds;
};

inline std::string pointText(ImagePoint p) {
  if (p == kNotFound) return "-";
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// --screens=DIR taken out of the arguments; else $TAMBLIN_BENCH_SCREENS, else ../shared/bench
// beside the source tree.
inline std::string screensDirectory(int& argc, char** argv) {
  std::string dir;
  if (const char* env = std::getenv("TAMBLIN_BENCH_SCREENS")) dir = env;
  if (dir.empty()) dir = std::string(TAMBLIN_SOURCE_DIR) + "/../shared/bench";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--screens=", 0) == 0) {
      dir = arg.substr(10);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return dir;
}

inline bool takeFlag(int& argc, char** argv, const std::string& flag) {
  bool seen = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (flag == argv[i]) {
      seen = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return seen;
}

// Hands the arguments left to Google Benchmark, with five repetitions unless they name a number;
// returns how many it did not know.
inline int initialiseBenchmark(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static std::string repetitions = "--benchmark_repetitions=5";
  if (std::none_of(args.begin(), args.end(), [](const char* a) { return std::strstr(a, "--benchmark_repetitions") != nullptr; })) {
    args.push_back(repetitions.data());
  }
  int argCount = static_cast<int>(args.size());
  benchmark::Initialize(&argCount, args.data());
  return argCount - 1;
}

// Registers a benchmark that calls search() once an iteration; the caller sets its times.
template <typename Search>
benchmark::internal::Benchmark* registerSearch(const std::string& name, Search search) {
  return benchmark::RegisterBenchmark(name.c_str(), [search](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(search());
  });
}

// The CPU, the kernel chosen on it, and which of `listed` it also runs.
inline void printMachine(Kernel best, std::initializer_list<Kernel> listed) {
  std::string others;
  for (const Kernel k : listed) {
    if (k == best || !kernels::kernelAvailable(k)) continue;
    others += std::string(others.empty() ? "" : ", ") + kernels::kernelName(k);
  }
  std::printf("CPU: %s\nKernel chosen: %s (this CPU also runs: %s)\n", kernels::cpuModel().c_str(),
              kernels::kernelName(best), others.empty() ? "none" : others.c_str());
  std::fflush(stdout);
}

// One line of the memchr bandwidth: the speed at which this machine reads the pixel block at all.
inline void printBandwidth(const std::string& screen, std::size_t bytes, double seconds) {
  const double megabytes = static_cast<double>(bytes) / 1e6;
  std::printf("  %s: %.1f MB in %.0f µs, %.1f GB/s\n", screen.c_str(), megabytes, seconds * 1e6,
              seconds > 0 ? megabytes / 1e3 / seconds : 0.0);
}

}  // namespace tamblin::bench
