/*
 * Keeps a capture of a screen region, or of a region of a window's client area, in a 24-bit
 * bottom-up DIB section built on a file mapping. In a second view of that mapping the bitmap
 * prefix is written just before the section's bits, so the picture is handed out as a ByteView
 * with no copy. Each capture() works out the rectangle again and rebuilds the memory through make
 * only when the size changed. It then blackens any off-screen part, copies the on-screen part and
 * flushes GDI. A view returned earlier points into memory that later captures overwrite, and that
 * a resize releases.
 */
#include "recognition/win32/kept_capture.hpp"

#include <algorithm>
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
// With the 58-byte prefix this is 2: the image starts at byte 2 of the view, so its pixel bytes
// start at byte 60, where the section's bits lie.
constexpr std::size_t kImageOffset = kBitsOffset - kPrefixSize;
static_assert(kBitsOffset % sizeof(DWORD) == 0 && kBitsOffset >= kPrefixSize);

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

// IsWindow failing leaves answered false, so a window that is gone, or one that stops answering,
// throws an arguments error instead of giving a rectangle.
ScreenRectangle KeptCapture::rectangle() const {
  if (window_ == nullptr) return regionRectangle(x_, y_, width_, height_, std::nullopt);
  bool answered = false;
  const ScreenRectangle r = IsWindow(window_) != 0 ? regionRectangle(x_, y_, width_, height_, window_, &answered)
                                                   : ScreenRectangle{};
  if (!answered) throw CaptureError("cannot capture " + windowSubject(window_) + ": it is gone", CaptureError::Kind::arguments);
  return r;
}

// Works out the rectangle again for the message, so a window that vanished in the meantime throws
// rectangle's arguments error in place of this system one.
CaptureError KeptCapture::failed(const char* why) const {
  const std::optional<HWND> window = window_ != nullptr ? std::optional<HWND>(window_) : std::nullopt;
  return CaptureError("cannot capture " + regionSubject(x_, y_, rectangle(), window) + ": " + why,
                      CaptureError::Kind::system);
}

// Releases the old memory and zeroes the made size first, so a throw part way leaves no image and
// forces a new make on the next capture. Example: 10 x 5 pixels give rows of 30 bytes padded to
// 32, so sizeImage is 160 and the mapping is 220 bytes.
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
  // A mapping or view the system cannot give is treated as memory the process cannot have.
  if (!memory->mapping) throw std::bad_alloc();
  memory->view.reset(
      static_cast<std::uint8_t*>(MapViewOfFile(memory->mapping.get(), FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(length))));
  if (!memory->view) throw std::bad_alloc();
  if (memory->dc.get() == nullptr) throw failed("the system made no memory device context");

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
  if (memory->bitmap.get() == nullptr || bits == nullptr) throw failed("the system made no bitmap of its size");
  // The section is selected so that the blackening and the screen copy draw straight into the
  // mapped bits.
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
  const ScreenRectangle r = rectangle();
  if (const char* why = uncapturable(r)) {
    const std::optional<HWND> window = window_ != nullptr ? std::optional<HWND>(window_) : std::nullopt;
    const bool empty = r.width <= 0 || r.height <= 0;
    throw CaptureError("cannot capture " + regionSubject(x_, y_, r, window) + ": " + why +
                           (window_ != nullptr && empty ? " (is the window minimised?)" : ""),
                       CaptureError::Kind::arguments);
  }
  // Any change of width or height rebuilds everything, including a shrink.
  remade_ = r.width != madeWidth_ || r.height != madeHeight_;
  if (remade_) make(r.width, r.height);

  const gdi::WindowDc screen(nullptr);
  if (screen.get() == nullptr) throw failed("the system gave no device context of the screen");
  // What lies off the screen is black, made so anew when the region moved off.
  if (!wholeOnScreen(r)) PatBlt(memory_->dc.get(), 0, 0, static_cast<int>(r.width), static_cast<int>(r.height), BLACKNESS);
  // A region wholly off the screen is no failure: it stays black.
  if (copyScreenPart(memory_->dc.get(), screen.get(), r) == ScreenCopy::failed) {
    throw failed("the system copied nothing from the screen");
  }
  // The bits are read straight after: nothing GDI batched may still be on its way.
  GdiFlush();
  // The pixel bytes of this view are written in place by every later capture of the same size.
  return image_;
}

}  // namespace tamblin
