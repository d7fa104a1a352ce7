#pragma once
// Whole files read into memory and written; a failure is a UsageError (tools/status.hpp) naming
// the file. tools/file_bytes.hpp maps large files instead of reading them.
#include <string>

#include "recognition/core/types.hpp"

namespace tamblin::cli {

ByteArray readFile(const std::string& path);
void writeFile(const std::string& path, ByteView bytes);

}  // namespace tamblin::cli
