// Colour arithmetic (the colour depth, which asks the display, is in screen_api_win32.cpp).
#include <tamblin/recognition.h>

#include "recognition/c_api/boundary.hpp"
#include "recognition/c_api/operations.hpp"

using tamblin::c_api::guarded;
using tamblin::c_api::operations;

extern "C" {

// Each colour function passes its arguments unchecked to the recognition object, which
// operations() creates on first use. Each returns 0 when that throws, so a failure and a true
// result of 0 look the same.
int32_t TAMBLIN_API tamblin_to_grey(int32_t colour) {
  return guarded(0, [&] { return operations().toGrey(colour); });
}

int32_t TAMBLIN_API tamblin_quantise565(int32_t colour) {
  return guarded(0, [&] { return operations().quantise565(colour); });
}

// mode is passed as it stands; colourDifference alone decides what its values mean.
int32_t TAMBLIN_API tamblin_colour_difference(int32_t colour1, int32_t colour2, int32_t mode) {
  return guarded(0, [&] { return operations().colourDifference(colour1, colour2, mode); });
}

int32_t TAMBLIN_API tamblin_colour_component(int32_t colour, int32_t channel) {
  return guarded(0, [&] { return operations().colourComponent(colour, channel); });
}

int32_t TAMBLIN_API tamblin_colour_spread(int32_t colour) {
  return guarded(0, [&] { return operations().colourSpread(colour); });
}

int32_t TAMBLIN_API tamblin_colour_brightness(int32_t colour) {
  return guarded(0, [&] { return operations().colourBrightness(colour); });
}

}  // extern "C"
