#pragma once
// Answers printed on stdout, one a line. Each print returns the exit status (tools/status.hpp)
// the answer calls for.
#include <cstdint>
#include <string>

#include "recognition/core/types.hpp"

namespace tamblin::cli {

std::string formatColour(std::int32_t colour);  // 0x00BBGGRR, or -1
int printPoint(ImagePoint point);               // "X Y"
int printNumber(std::int64_t number, bool found);
int printColour(std::int32_t colour);           // found unless -1

}  // namespace tamblin::cli
