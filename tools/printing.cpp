/*
 * Prints one answer line on stdout and maps it to an exit status. -1 and kNotFound are the
 * not-found values, and printNumber leaves that choice to its caller.
 */
#include "tools/printing.hpp"

#include <cinttypes>
#include <cstdio>

#include "tools/status.hpp"

namespace tamblin::cli {

std::string formatColour(std::int32_t colour) {
  if (colour == -1) return "-1";
  char text[16];
  // The unsigned cast prints a negative colour as its 32-bit pattern: -16777216 prints as
  // 0xFF000000. Only -1 is kept signed, by the test above.
  std::snprintf(text, sizeof text, "0x%08" PRIX32, static_cast<std::uint32_t>(colour));
  return text;
}

int printPoint(ImagePoint point) {
  std::printf("%" PRId32 " %" PRId32 "\n", point.x, point.y);
  // The point is printed even when it is kNotFound; only the status differs.
  return point == kNotFound ? kExitNotFound : kExitFound;
}

int printNumber(std::int64_t number, bool found) {
  std::printf("%" PRId64 "\n", number);
  return found ? kExitFound : kExitNotFound;
}

int printColour(std::int32_t colour) {
  std::printf("%s\n", formatColour(colour).c_str());
  return colour == -1 ? kExitNotFound : kExitFound;
}

}  // namespace tamblin::cli
