// The C++ side of the Python package's benchmark: the same searches, on the same files, through the
// core. Each case comes as one argument after Google Benchmark's own flags:
//   NAME:image:BIG:SMALL:TOLERANCE   or   NAME:colour:BIG:COLOUR:TOLERANCE
// (files in the class's layout; python_vs_core.py writes them and reads the JSON report).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "recognition/core/colour_search.hpp"
#include "recognition/core/image_search.hpp"

namespace {

tamblin::ByteArray read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return tamblin::ByteArray(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Kept alive until the benchmarks have run.
  static std::vector<tamblin::ByteArray> images;
  images.reserve(static_cast<std::size_t>(2 * argc));
  for (int i = 1; i < argc; ++i) {
    const std::vector<std::string> part = split(argv[i]);
    if (part.size() != 5) {
      std::cerr << "core_search: case " << argv[i] << " is not NAME:image|colour:BIG:SMALL|COLOUR:TOLERANCE\n";
      return 2;
    }
    const tamblin::ByteArray& big = images.emplace_back(read(part[2]));
    const std::int32_t tolerance = std::stoi(part[4]);
    if (part[1] == "image") {
      const tamblin::ByteArray& small = images.emplace_back(read(part[3]));
      benchmark::RegisterBenchmark(part[0].c_str(), [&big, &small, tolerance](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(tamblin::findImage(big, small, tolerance));
      });
    } else {
      const std::int32_t colour = std::stoi(part[3], nullptr, 0);
      benchmark::RegisterBenchmark(part[0].c_str(), [&big, colour, tolerance](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(tamblin::findColour(big, colour, tolerance));
      });
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
