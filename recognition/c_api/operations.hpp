#pragma once
// The recognition object every function of the C interface goes through.
//
// On Windows it is the class 识图1类's process-wide object: created on first use (with
// savedWindows), released when the library is unloaded or the process ends. Elsewhere there is no
// screen, and the object is PortableOperations: the class's portable slots under the same names,
// each handing straight on to the core as the class's own slots do (recognition/win32/core_slots.cpp).
#if defined(_WIN32)
#include "recognition/win32/recognition_object.hpp"
#else
#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/byte_search.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/colour_search.hpp"
#include "recognition/core/image_search.hpp"
#endif

namespace tamblin::c_api {

#if defined(_WIN32)
using Operations = 识图1类;
#else
class Operations {
 public:
  Colour toGrey(Colour colour) { return tamblin::toGrey(colour); }
  Colour quantise565(Colour colour) { return tamblin::quantise565(colour); }
  std::int32_t colourDifference(Colour colour1, Colour colour2, std::int32_t mode = 0) {
    return tamblin::colourDifference(colour1, colour2, mode);
  }
  std::int32_t colourComponent(Colour colour, std::int32_t channel) { return tamblin::colourComponent(colour, channel); }
  std::int32_t colourSpread(Colour colour) { return tamblin::colourSpread(colour); }
  std::int32_t colourBrightness(Colour colour) { return tamblin::colourBrightness(colour); }
  std::int32_t findBytesTolerant(ByteView haystack, ByteView needle, std::int32_t start = 0, std::int32_t tolerance = 0) {
    return tamblin::findBytesTolerant(haystack, needle, start, tolerance);
  }
  ImageInfo getImageInfo(ByteView image) { return tamblin::getImageInfo(image); }
  std::int32_t getImagePixel(ByteView image, std::int32_t x, std::int32_t y) {
    return tamblin::getImagePixel(image, x, y);
  }
  ImagePoint findImage(ByteView bigImage, ByteView smallImage, std::int32_t tolerance = 0,
                       const ImagePoint& startPoint = {}) {
    return tamblin::findImage(bigImage, smallImage, tolerance, startPoint);
  }
  ImagePoint findColour(ByteView image, Colour colour, std::int32_t tolerance = 0, const ImagePoint& startPoint = {}) {
    return tamblin::findColour(image, colour, tolerance, startPoint);
  }
};
#endif

// The recognition object, created on first use (safe from several threads at once).
Operations& operations();

}  // namespace tamblin::c_api
