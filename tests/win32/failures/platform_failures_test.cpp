// The captures with one platform call made to fail or to come up short: each gives its failure
// value (the bare prefix for captureRegion, the empty array for captureWindow), never a
// well-formed but blank picture reported as a capture. The calls are replaced in this
// executable's import slots, through which the class reaches GDI.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "recognition/win32/recognition_object.hpp"
#include "tests/win32/capture/capture_checks.hpp"
#include "tests/win32/reliability/reliability_checks.hpp"
#include "tests/win32/text_drawing/import_spy.hpp"

namespace {

using namespace capture_test;
using reliability::isBarePrefix;
using tamblin::kNotFound;
using tamblin::识图1类;
using tamblin::test::patchImportSlots;
using tamblin::test::platformFunction;

// Points this executable's import of module!name at replacement while it lives.
template <typename Function>
class Replaced {
 public:
  Replaced(const char* module, const char* name, Function replacement)
      : original_(platformFunction<Function>(module, name)), replacement_(replacement) {
    slots_ = patchImportSlots(reinterpret_cast<const void*>(original_), reinterpret_cast<const void*>(replacement_));
  }
  ~Replaced() {
    patchImportSlots(reinterpret_cast<const void*>(replacement_), reinterpret_cast<const void*>(original_));
  }
  Replaced(const Replaced&) = delete;
  Replaced& operator=(const Replaced&) = delete;
  int slots() const { return slots_; }
  Function original() const { return original_; }

 private:
  Function original_;
  Function replacement_;
  int slots_ = 0;
};

// Which call of a kind fails (1 = the first after arming; 0 = none), and how many were made.
struct Fault {
  int failCall = 0;
  int calls = 0;
  bool failsNow() { return ++calls == failCall; }
};

using CreateCompatibleBitmapFn = HBITMAP(WINAPI*)(HDC, int, int);
using CreateCompatibleDcFn = HDC(WINAPI*)(HDC);
using BitBltFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, DWORD);
using GetDiBitsFn = int(WINAPI*)(HDC, HBITMAP, UINT, UINT, LPVOID, LPBITMAPINFO, UINT);

Fault bitmapFault, dcFault, bitBltFault;
const auto realCreateCompatibleBitmap = platformFunction<CreateCompatibleBitmapFn>("gdi32.dll", "CreateCompatibleBitmap");
const auto realCreateCompatibleDc = platformFunction<CreateCompatibleDcFn>("gdi32.dll", "CreateCompatibleDC");
const auto realBitBlt = platformFunction<BitBltFn>("gdi32.dll", "BitBlt");
const auto realGetDiBits = platformFunction<GetDiBitsFn>("gdi32.dll", "GetDIBits");

HBITMAP WINAPI failingCreateCompatibleBitmap(HDC dc, int width, int height) {
  if (bitmapFault.failsNow()) return nullptr;
  return realCreateCompatibleBitmap(dc, width, height);
}
HDC WINAPI failingCreateCompatibleDc(HDC dc) {
  if (dcFault.failsNow()) return nullptr;
  return realCreateCompatibleDc(dc);
}
// A failed copy draws nothing.
BOOL WINAPI failingBitBlt(HDC to, int x, int y, int width, int height, HDC from, int fromX, int fromY, DWORD rop) {
  if (bitBltFault.failsNow()) return FALSE;
  return realBitBlt(to, x, y, width, height, from, fromX, fromY, rop);
}

// How GetDIBits misbehaves: the format query fails, or the pixel read delivers fewer lines.
enum class Read { asked, queryFails, noLine, oneLineShort };
Read readMode = Read::asked;
std::vector<DWORD> headerSizesSeen;
int WINAPI shortGetDiBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  headerSizesSeen.push_back(info->bmiHeader.biSize);
  if (bits == nullptr) return readMode == Read::queryFails ? 0 : realGetDiBits(dc, bitmap, start, lines, bits, info, usage);
  switch (readMode) {
    case Read::noLine:
      return 0;
    case Read::oneLineShort: {
      // The first lines arrive, the top one does not.
      const int got = realGetDiBits(dc, bitmap, start, lines > 0 ? lines - 1 : 0, bits, info, usage);
      return got;
    }
    default:
      return realGetDiBits(dc, bitmap, start, lines, bits, info, usage);
  }
}

class PlatformFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.waitUntilShown());
    origin = window.screenPoint(0, 0);
    depth = recognition.getColourDepth();
    ASSERT_TRUE(depth == 24 || depth == 32) << depth;
    // Both captures work before anything is made to fail.
    ASSERT_TRUE(capturesRegion());
    ASSERT_TRUE(capturesWindow());
  }
  void TearDown() override {
    bitmapFault = dcFault = bitBltFault = Fault{};
    readMode = Read::asked;
  }

  ByteArray region() { return recognition.captureRegion(origin.x, origin.y, 40, 30); }
  ByteArray windowCapture() { return recognition.captureWindow(window.get()); }
  // The full, right answers.
  ::testing::AssertionResult capturesRegion() {
    const ByteArray image = region();
    if (image.size() != 58u + 120 * 30 || pixelOf(image, 21, 11) != RGB(255, 0, 0))
      return ::testing::AssertionFailure() << image.size() << " bytes";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult capturesWindow() {
    const ByteArray image = windowCapture();
    const std::size_t stride = (40u * (depth / 8) + 3) / 4 * 4;
    if (image.size() != 58u + stride * 30 || pixelOf(image, 21, 11) != RGB(255, 0, 0))
      return ::testing::AssertionFailure() << image.size() << " bytes";
    return ::testing::AssertionSuccess();
  }
  // The failure values, and what the operations built on the captures make of them.
  void expectRegionFails() {
    const ByteArray image = region();
    EXPECT_TRUE(isBarePrefix(image)) << image.size() << " bytes: a capture reported where the platform failed";
  }
  void expectWindowCaptureFails() {
    const ByteArray image = windowCapture();
    EXPECT_TRUE(image.empty()) << image.size() << " bytes: a capture reported where the platform failed";
  }

  识图1类 recognition;
  PatternWindow window{300, 200, 40, 30};
  POINT origin{};
  int depth = 0;
};

TEST_F(PlatformFailures, WholeWindowBitmapThatCannotBeMade) {
  Replaced<CreateCompatibleBitmapFn> replaced("gdi32.dll", "CreateCompatibleBitmap", failingCreateCompatibleBitmap);
  ASSERT_GT(replaced.slots(), 0);
  // The first bitmap captureWindow makes is the whole window's.
  bitmapFault = Fault{1};
  expectWindowCaptureFails();
  EXPECT_EQ(bitmapFault.calls, 1) << "nothing more is made once the first bitmap is missing";
  bitmapFault = Fault{1};
  EXPECT_EQ(recognition.getWindowPixel(window.get(), 22, 12), -1);
  bitmapFault = Fault{1};
  EXPECT_EQ(recognition.findColourInWindow(window.get(), RGB(0, 0, 255)), kNotFound);
  // The cut-out's bitmap, the second.
  bitmapFault = Fault{2};
  expectWindowCaptureFails();
  bitmapFault = Fault{};
  EXPECT_TRUE(capturesWindow());
}

TEST_F(PlatformFailures, MemoryContextThatCannotBeMade) {
  Replaced<CreateCompatibleDcFn> replaced("gdi32.dll", "CreateCompatibleDC", failingCreateCompatibleDc);
  ASSERT_GT(replaced.slots(), 0);
  for (const int call : {1, 2}) {
    SCOPED_TRACE("captureWindow's memory context " + std::to_string(call));
    dcFault = Fault{call};
    expectWindowCaptureFails();
  }
  dcFault = Fault{1};
  expectRegionFails();
  dcFault = Fault{1};
  EXPECT_EQ(recognition.findColourInRegion(RGB(0, 0, 255), origin.x, origin.y, 40, 30), kNotFound);
  dcFault = Fault{};
  EXPECT_TRUE(capturesRegion());
  EXPECT_TRUE(capturesWindow());
}

TEST_F(PlatformFailures, CopyThatFails) {
  Replaced<BitBltFn> replaced("gdi32.dll", "BitBlt", failingBitBlt);
  ASSERT_GT(replaced.slots(), 0);
  bitBltFault = Fault{1};
  expectRegionFails();
  bitBltFault = Fault{1};
  expectWindowCaptureFails();
  bitBltFault = Fault{};
  EXPECT_TRUE(capturesRegion());
  EXPECT_TRUE(capturesWindow());
}

class ShortPixelRead : public PlatformFailures, public ::testing::WithParamInterface<Read> {};

TEST_P(ShortPixelRead, GivesTheFailureValue) {
  Replaced<GetDiBitsFn> replaced("gdi32.dll", "GetDIBits", shortGetDiBits);
  ASSERT_GT(replaced.slots(), 0);
  readMode = GetParam();
  expectRegionFails();
  expectWindowCaptureFails();
  EXPECT_EQ(recognition.getWindowPixel(window.get(), 22, 12), -1);
  EXPECT_EQ(recognition.findColourInRegion(RGB(0, 0, 255), origin.x, origin.y, 40, 30), kNotFound);
  EXPECT_EQ(recognition.findColourInWindow(window.get(), RGB(0, 0, 255)), kNotFound);
  readMode = Read::asked;
  EXPECT_TRUE(capturesRegion());
  EXPECT_TRUE(capturesWindow());
}

INSTANTIATE_TEST_SUITE_P(Reads, ShortPixelRead, ::testing::Values(Read::queryFails, Read::noLine, Read::oneLineShort),
                         [](const auto& info) {
                           switch (info.param) {
                             case Read::queryFails:
                               return std::string("FormatQueryFails");
                             case Read::noLine:
                               return std::string("NoLineDelivered");
                             default:
                               return std::string("OneLineShort");
                           }
                         });

// GDI is handed the standard 40-byte header; the 44 of the layout is written only into the
// image's own bytes, which stay as they were.
TEST_F(PlatformFailures, GdiIsHandedAStandardHeader) {
  Replaced<GetDiBitsFn> replaced("gdi32.dll", "GetDIBits", shortGetDiBits);
  ASSERT_GT(replaced.slots(), 0);
  headerSizesSeen.clear();
  const ByteArray image = region();
  expectHeader(image, 40, 30, 24);
  expectPicture(image, window, 0, 0);
  const ByteArray printed = windowCapture();
  expectHeader(printed, 40, 30, depth);
  expectPicture(printed, window, 0, 0);
  ASSERT_EQ(headerSizesSeen.size(), 4u) << "a format query and a pixel read for each capture";
  for (const DWORD size : headerSizesSeen) EXPECT_EQ(size, sizeof(BITMAPINFOHEADER));
}

}  // namespace
