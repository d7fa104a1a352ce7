/*
 * Reads a whole file into a ByteArray through a 64 KiB stack buffer, and writes a ByteView out
 * with one fwrite. Every failure throws a UsageError through fail, with the path in the message
 * and, when opening fails, the C library's errno text.
 */
#include "tools/files.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "owners/file.hpp"
#include "tools/status.hpp"

namespace tamblin::cli {

ByteArray readFile(const std::string& path) {
  owners::File file(path.c_str(), "rb");
  if (!file) fail("cannot open " + path + ": " + std::strerror(errno));
  ByteArray bytes;
  std::uint8_t buffer[65536];
  std::size_t got = 0;
  // Each chunk is checked before it is appended, so the array never passes INT32_MAX bytes. For
  // example, with 2147483000 bytes already held, a full 65536-byte chunk would reach 2147548536
  // and fails.
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    // Byte arrays of the class are counted in 32 bits.
    if (bytes.size() + got > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      fail(path + " is larger than 2 GiB");
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  // fread returning 0 ends the loop both at end of file and on an error, so ferror tells the two
  // apart. A short file read without error returns what was read.
  if (std::ferror(file.get()) != 0) fail("cannot read " + path);
  return bytes;
}

void writeFile(const std::string& path, ByteView bytes) {
  owners::File file(path.c_str(), "wb");
  if (!file) fail("cannot create " + path + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // The close is checked too: it writes what is still buffered.
  const bool closed = file.close();
  // A short fwrite and a failed close both give the same message, and neither carries errno text.
  if (!written || !closed) fail("cannot write " + path);
}

}  // namespace tamblin::cli
