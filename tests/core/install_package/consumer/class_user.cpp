// A C++ program using the class's core headers and the C interface from one static library.
#include <tamblin/recognition.h>

#include <cstdio>
#include <recognition/core/colour.hpp>
#include <recognition/core/image_search.hpp>

int main() {
  const tamblin::Colour colour = 0x00336699;
  if (tamblin::toGrey(colour) != tamblin_to_grey(colour)) return 1;
  const tamblin::ImagePoint nowhere = tamblin::findImage({}, {});
  std::printf("grey %06x, empty search (%d, %d), library %08x\n", static_cast<unsigned>(tamblin_to_grey(colour)),
              nowhere.x, nowhere.y, static_cast<unsigned>(tamblin_version()));
  return nowhere == tamblin::kNotFound && tamblin_version() == TAMBLIN_VERSION ? 0 : 1;
}
