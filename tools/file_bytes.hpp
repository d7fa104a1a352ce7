#pragma once
// A file's bytes for the tool's commands, without copying a large file into memory: a regular file
// is mapped read-only, so that an answer reads only the pages it needs (a header for `info`) and a
// search walks the page cache instead of a heap copy. A 32-bit process has 2 GB of address space;
// a file of 1 GB could not be read into a growing array there, but maps.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "recognition/core/types.hpp"

namespace tamblin::cli {

// The release of a mapped view of size bytes: UnmapViewOfFile on Windows, munmap elsewhere; the
// deleter of FileBytes's owner of its view, so that this header needs neither platform's headers.
struct UnmapView {
  std::size_t size = 0;
  void operator()(const std::uint8_t* view) const;
};

class FileBytes {
 public:
  FileBytes() = default;
  explicit FileBytes(ByteArray bytes) : owned_(std::move(bytes)), view_(owned_) {}
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;

  ByteView view() const { return view_; }
  operator ByteView() const { return view_; }  // NOLINT: used wherever the operations take bytes
  std::size_t size() const { return view_.size(); }
  bool mapped() const { return mapping_ != nullptr; }

  // The whole file: mapped when it is a regular file of at least one byte, else read. Fails with
  // a UsageError naming the file when it cannot be opened or read, is larger than 2 GiB (byte
  // arrays of the class are counted in 32 bits), or does not fit this process's address space.
  static FileBytes open(const std::string& path);

  using Mapping = std::unique_ptr<const std::uint8_t, UnmapView>;

 private:
  ByteArray owned_;
  Mapping mapping_;
  ByteView view_;
};

}  // namespace tamblin::cli
