#pragma once
// Turning a platform bitmap into a bitmap image: shared by the screen and the window capture.
#include <windows.h>

#include <cstdint>
#include <optional>

#include "recognition/core/bitmap_layout.hpp"  // imageSizeFits, for the captures
#include "recognition/core/types.hpp"

namespace tamblin {

// The 58-byte image with no pixels: "BM", bfSize 58, bfOffBits 58, biSize 44, all else 0.
ByteArray barePrefixImage();

// Reads `bitmap`, which must not be selected into any DC, into a bitmap image: its own format
// (24 or 32 bits, rows bottom-up) with the pixel rows fetched straight into the image at offset
// 58. GDI is handed a standard 40-byte BITMAPINFOHEADER; the image's info block carries 44.
// nullopt, for the caller to turn into its operation's failure value, when GDI cannot describe
// the bitmap, when the pixel block is too large for the 32-bit size fields, and when the read
// delivers fewer rows than the bitmap has (`lines` included); std::bad_alloc when the image cannot
// be held.
std::optional<ByteArray> readBitmapImage(HDC dc, HBITMAP bitmap, std::int32_t lines);

}  // namespace tamblin
