#include "recognition/win32/kept_capture.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "owners/gdi.hpp"
#include "owners/handle.hpp"
#include "recognition/core/bitmap_layout.hpp"

namespace tamblin {

namespace {

// The bits' offset in the mapping: DWORD-aligned, as CreateDIBSection wants it, with room for the
// prefix just before (bytes 2 to 59).
constexpr std::size_t kBitsOffset = 60;
constexpr std::size_t kImageOffset = kBitsOffset - kPrefixSize;
static_assert(kBitsOffset % sizeof(DWORD) == 0 && kBitsOffset >= kPrefixSize);

bool fitsInt(std::int64_t value) {
  return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

}  // namespace

struct KeptCapture::Memory {
  struct Unmap {
    void operator()(std::uint8_t* view) const { UnmapViewOfFile(view); }
  };
  // Released in reverse: the selection put back, the section's bitmap, the DC, the view, the mapping.
  owners::Handle mapping;
  std::unique_ptr<std::uint8_t, Unmap> view;
  gdi::MemoryDc dc{nullptr};
  gdi::Bitmap bitmap;
  std::optional<gdi::Selection> selected;
};

KeptCapture::KeptCapture(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, HWND window)
    : x_(x), y_(y), width_(width), height_(height), window_(window) {}

KeptCapture::~KeptCapture() = default;
KeptCapture::KeptCapture(KeptCapture&&) noexcept = default;
KeptCapture& KeptCapture::operator=(KeptCapture&&) noexcept = default;

KeptCapture::Rectangle KeptCapture::rectangle() const {
  if (window_ == nullptr) {
    return {x_, y_, width_ != 0 ? width_ : GetSystemMetrics(SM_CXSCREEN) - std::int64_t{x_},
            height_ != 0 ? height_ : GetSystemMetrics(SM_CYSCREEN) - std::int64_t{y_}};
  }
  POINT origin{0, 0};
  RECT client{0, 0, 0, 0};
  // Either call fails for a handle that names no window any more, even one gone since IsWindow.
  if (IsWindow(window_) == 0 || ClientToScreen(window_, &origin) == 0 || GetClientRect(window_, &client) == 0) {
    char text[64];
    std::snprintf(text, sizeof text, "the window 0x%" PRIXPTR " is gone", reinterpret_cast<std::uintptr_t>(window_));
    throw CaptureError(text);
  }
  return {origin.x + std::int64_t{x_}, origin.y + std::int64_t{y_},
          width_ != 0 ? width_ : client.right - std::int64_t{x_}, height_ != 0 ? height_ : client.bottom - std::int64_t{y_}};
}

void KeptCapture::make(std::int64_t width, std::int64_t height) {
  memory_.reset();
  madeWidth_ = madeHeight_ = 0;
  image_ = {};

  auto memory = std::make_unique<Memory>();
  const std::int64_t sizeImage = rowStride(width, 3) * height;
  const std::uint64_t length = kBitsOffset + static_cast<std::uint64_t>(sizeImage);
  memory->mapping = owners::Handle(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                                      static_cast<DWORD>(length >> 32), static_cast<DWORD>(length),
                                                      nullptr));
  if (!memory->mapping) throw std::bad_alloc();
  memory->view.reset(
      static_cast<std::uint8_t*>(MapViewOfFile(memory->mapping.get(), FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(length))));
  if (!memory->view) throw std::bad_alloc();
  if (memory->dc.get() == nullptr) throw CaptureError("the system made no memory device context");

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = static_cast<LONG>(height);  // bottom-up, the class's order
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  memory->bitmap = gdi::Bitmap(
      CreateDIBSection(memory->dc.get(), &info, DIB_RGB_COLORS, &bits, memory->mapping.get(), kBitsOffset));
  if (memory->bitmap.get() == nullptr || bits == nullptr) {
    throw CaptureError("the system made no bitmap of " + std::to_string(width) + "x" + std::to_string(height));
  }
  memory->selected.emplace(memory->dc.get(), memory->bitmap.get());

  // The prefix in this view, just before the bits the section's own view shows: views of one
  // mapping show the same memory.
  std::uint8_t* image = memory->view.get() + kImageOffset;
  writeFileHeader(std::span<std::uint8_t, kFileHeaderSize>(image, kFileHeaderSize), kInfoBlockSize,
                  static_cast<std::uint32_t>(sizeImage));
  writeInfoBlock(std::span<std::uint8_t, kInfoBlockSize>(image + kFileHeaderSize, kInfoBlockSize),
                 static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24);
  memory_ = std::move(memory);
  image_ = ByteView(image, kPrefixSize + static_cast<std::size_t>(sizeImage));
  madeWidth_ = width;
  madeHeight_ = height;
}

ByteView KeptCapture::capture() {
  const Rectangle r = rectangle();
  if (r.width <= 0 || r.height <= 0) {
    throw CaptureError("the region " + std::to_string(r.width) + "x" + std::to_string(r.height) + " is empty" +
                       (window_ != nullptr ? " (is the window minimised?)" : ""));
  }
  if (!fitsInt(r.left) || !fitsInt(r.top) || !imageSizeFits(r.width, r.height, 3)) {
    throw CaptureError("the region " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                       " is larger than a bitmap image can be");
  }
  remade_ = r.width != madeWidth_ || r.height != madeHeight_;
  if (remade_) make(r.width, r.height);

  const gdi::WindowDc screen(nullptr);
  if (screen.get() == nullptr) throw CaptureError("the system gave no device context of the screen");
  // Only the part on the screen is copied (as captureRegion does: Wine loses its X connection
  // over a side above 32767); the rest is black, made so anew when the region moved off.
  const std::int64_t screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const std::int64_t screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const std::int64_t fromX = std::max(r.left, screenLeft);
  const std::int64_t fromY = std::max(r.top, screenTop);
  const std::int64_t toX = std::min(r.left + r.width, screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const std::int64_t toY = std::min(r.top + r.height, screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN));
  const bool whole = fromX == r.left && fromY == r.top && toX == r.left + r.width && toY == r.top + r.height;
  if (!whole) PatBlt(memory_->dc.get(), 0, 0, static_cast<int>(r.width), static_cast<int>(r.height), BLACKNESS);
  if (fromX < toX && fromY < toY &&
      BitBlt(memory_->dc.get(), static_cast<int>(fromX - r.left), static_cast<int>(fromY - r.top),
             static_cast<int>(toX - fromX), static_cast<int>(toY - fromY), screen.get(), static_cast<int>(fromX),
             static_cast<int>(fromY), SRCCOPY) == 0) {
    throw CaptureError("the system copied nothing from the screen");
  }
  // The bits are read straight after: nothing GDI batched may still be on its way.
  GdiFlush();
  return image_;
}

}  // namespace tamblin
