// A wait's tick on a 1920 x 1080 region (one capture into the kept section, then every needle
// searched in it) against one bare capture of the same region in the same run: GetDC, a BitBlt
// into a DIB section made once, GdiFlush, ReleaseDC, the least any capture does. With 1, 4 and 16
// needles, all absent, so each is searched through the whole picture: what a wait does on every
// tick before its needle shows. The screen shows a real desktop (the shared bench screen) in a
// window of this process: still, and changing (a block at its top, a clock's place, repainted
// before every round), where no answer can be kept from the tick before. Google Benchmark has no
// MinGW build here: a plain interleaved loop, the medians compared. Allocations are counted by a
// replaced operator new.
//
//   wait_bench.exe [ROUNDS] [SCREEN.bmp]      SCREEN: default $TAMBLIN_BENCH_SCREENS\desktop-1920x1080.bmp
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/kernels/kernel.hpp"
#include "recognition/core/wait/needles.hpp"
#include "recognition/win32/kept_capture.hpp"
#include "tests/core/support/counting_allocator.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tamblin::ByteArray;
using tamblin::wait::Needle;
constexpr int kWidth = 1920, kHeight = 1080;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string cpuModel() {
  // /proc/cpuinfo of the Linux under Wine, through drive Z:.
  std::ifstream info("Z:\\proc\\cpuinfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown (no Z:\\proc\\cpuinfo)";
}

// The picture to show: the shared desktop screen, or a made-up one of fine detail when it is absent.
ByteArray screenPicture(const char* given) {
  std::string path = given != nullptr ? given : "";
  if (path.empty()) {
    const char* folder = std::getenv("TAMBLIN_BENCH_SCREENS");
    path = std::string(folder != nullptr ? folder : "Z:\\work\\shared\\bench") + "\\desktop-1920x1080.bmp";
  }
  std::ifstream in(path, std::ios::binary);
  ByteArray bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const tamblin::ImageInfo info = tamblin::getImageInfo(bytes);
  if (info.width == kWidth && info.height == kHeight && info.bytesPerPixel == 3) {
    std::printf("screen: %s\n", path.c_str());
    return bytes;
  }
  std::printf("screen: made up (%s is not a 1920x1080 24-bit image in the class's layout)\n", path.c_str());
  ByteArray block(static_cast<std::size_t>(tamblin::rowStride(kWidth, 3) * kHeight));
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < block.size(); ++i) {
    state = state * 1103515245u + 12345u;
    block[i] = static_cast<std::uint8_t>((i / 3 % 97) ^ ((state >> 24) & 7));
  }
  return tamblin::makeBitmapImage(kWidth, kHeight, 24, block);
}

const ByteArray* shownPicture = nullptr;
int frame = 0;  // the changing block's colour
constexpr RECT kBlock{1700, 4, 1900, 28};

LRESULT CALLBACK pictureWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = kHeight;  // bottom-up, as the class's layout stores rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, shownPicture->data() + tamblin::kPrefixSize, &info,
                      DIB_RGB_COLORS);
    if (frame > 0) {
      HBRUSH brush = CreateSolidBrush(RGB(frame * 37 % 256, frame * 91 % 256, 200));
      FillRect(dc, &kBlock, brush);
      DeleteObject(brush);
    }
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A topmost window over the whole screen showing the picture.
HWND showPicture(const ByteArray& picture) {
  shownPicture = &picture;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &pictureWindow;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TamblinWaitBench";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "TamblinWaitBench", "wait bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  UpdateWindow(window);
  for (int round = 0; round < 10; ++round) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(30);
  }
  return window;
}

// A w x h cut of the picture at (left, top) with its middle pixel (and, for the class's search,
// which compares the bottom row only, a pixel of that row) changed: found nowhere, yet close to
// what is there, so every candidate near it costs a comparison.
ByteArray nearMiss(const ByteArray& picture, int left, int top, int w, int h, bool bottomRow) {
  const std::int64_t stride = tamblin::rowStride(w, 3);
  ByteArray block(static_cast<std::size_t>(stride * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::int64_t from = tamblin::pixelOffset(kWidth, kHeight, 3, left + x, top + y);
      std::copy_n(picture.data() + from, 3, block.data() + stride * (h - 1 - y) + 3 * x);
    }
  const std::int64_t changed = bottomRow ? 3 * (w / 2) : stride * (h / 2) + 3 * (w / 2);
  block[static_cast<std::size_t>(changed)] ^= 0x55;
  return tamblin::makeBitmapImage(w, h, 24, block);
}

// A colour next to one the picture shows, that the picture does not show.
tamblin::Colour absentColour(const ByteArray& picture, int x, int y) {
  std::vector<bool> present(1u << 24);
  const tamblin::ByteView pixels = tamblin::ByteView(picture).subspan(tamblin::kPrefixSize);
  const std::int64_t stride = tamblin::rowStride(kWidth, 3);
  for (int row = 0; row < kHeight; ++row)
    for (int column = 0; column < kWidth; ++column) {
      const std::uint8_t* p = pixels.data() + stride * row + 3 * column;
      present[p[0] << 16 | p[1] << 8 | p[2]] = true;  // 0x00BBGGRR
    }
  auto colour = static_cast<std::uint32_t>(tamblin::getImagePixel(picture, x, y));
  while (present[colour & 0xFFFFFF]) colour = (colour + 1) & 0xFFFFFF;
  return static_cast<tamblin::Colour>(colour & 0xFFFFFF);
}

// n needles, absent: whole images, the class's one-row images and colours in turn.
std::vector<Needle> needles(const ByteArray& picture, int n) {
  std::vector<Needle> made;
  for (int i = 0; i < n; ++i) {
    const int left = 1 + (i * 317 + 101) % (kWidth - 40);
    const int top = 1 + (i * 211 + 53) % (kHeight - 30);
    switch (i % 3) {
      case 0: made.push_back(Needle::ofWholeImage(nearMiss(picture, left, top, 32, 24, false))); break;
      case 1: made.push_back(Needle::ofImage(nearMiss(picture, left, top, 32, 24, true))); break;
      default: made.push_back(Needle::ofColour(absentColour(picture, left, top))); break;
    }
  }
  return made;
}

// The bare capture: the same region into a DIB section made once.
struct BareCapture {
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP section;
  HGDIOBJ previous;
  BareCapture() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(memory, section);
  }
  ~BareCapture() {
    SelectObject(memory, previous);
    DeleteObject(section);
    DeleteDC(memory);
  }
  void capture() const {
    HDC screen = GetDC(nullptr);
    BitBlt(memory, 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY);
    GdiFlush();
    ReleaseDC(nullptr, screen);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
  std::printf("CPU: %s\n", cpuModel().c_str());
  std::printf("build: %s, search kernel %s\n", sizeof(void*) == 8 ? "x86_64" : "i686",
              tamblin::kernels::kernelName(tamblin::kernels::activeKernel()));
  const ByteArray picture = screenPicture(argc > 2 ? argv[2] : nullptr);
  const HWND window = showPicture(picture);
  const BareCapture bare;
  std::printf("| screen | needles | tick | of it, the searches | bare capture | the tick's capture / bare | tick / bare | ticks per second | allocations per tick |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const bool changing : {false, true})
  for (const int n : {1, 4, 16}) {
    const std::vector<Needle> list = needles(picture, n);
    tamblin::KeptCapture kept(0, 0, kWidth, kHeight);
    std::optional<tamblin::wait::NeedleSearches> searches;
    std::vector<double> ticks, searchTimes, bares, ratios, captures;
    long allocated = 0;
    for (int i = 0; i < rounds + 2; ++i) {
      if (changing) {
        ++frame;
        InvalidateRect(window, &kBlock, FALSE);
        UpdateWindow(window);
        GdiFlush();
      }
      double bareMs = 0, tickMs = 0, searchMs = 0;
      // Each first in turn, so that neither always finds the caches as the other left them.
      for (int half = 0; half < 2; ++half) {
        if ((half + i) % 2 == 0) {
          const Clock::time_point b = Clock::now();
          bare.capture();
          bareMs = msSince(b);
          continue;
        }
        const long before = tamblin::test::allocationsSoFar();
        const Clock::time_point t = Clock::now();
        const tamblin::ByteView shot = kept.capture();
        if (kept.remade()) searches.emplace(list, shot);
        const Clock::time_point s = Clock::now();
        const bool seen = searches->first().has_value();
        searchMs = msSince(s);
        tickMs = msSince(t);
        if (seen) std::printf("(a needle was found: the figures are not those of a miss)\n");
        if (i >= 2) allocated += tamblin::test::allocationsSoFar() - before;
      }
      if (i >= 2) {  // the first ticks make the section and plan the searches
        bares.push_back(bareMs);
        ticks.push_back(tickMs);
        ratios.push_back(tickMs / bareMs);
        searchTimes.push_back(searchMs);
        captures.push_back((tickMs - searchMs) / bareMs);
      }
    }
    const double tick = median(ticks), bareMs = median(bares);
    std::printf("| %s | %d | %.2f ms | %.2f ms | %.2f ms | %.3f | %.3f | %.1f | %.1f |\n", changing ? "changing" : "still",
                n, tick, median(searchTimes), bareMs, median(captures), median(ratios), 1000.0 / tick,
                static_cast<double>(allocated) / rounds);
  }
  DestroyWindow(window);
  return 0;
}
