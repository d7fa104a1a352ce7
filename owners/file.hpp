#pragma once
// The owner of a C stream from std::fopen, closed with std::fclose (the shape of owners/gdi.hpp:
// movable, never copied). Portable: the tool uses it on every platform.
#include <cstdio>
#include <utility>

namespace tamblin::owners {

class File {
 public:
  File() = default;
  // Opens the file; get() is null when it cannot be opened (errno tells why).
  File(const char* path, const char* mode) : file_(std::fopen(path, mode)) {}
  ~File() { close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      close();
      file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
  }
  std::FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }

  // Closes the stream now. False when the close failed, so that data still buffered was not
  // written; true when it succeeded or nothing was open.
  bool close() {
    if (file_ == nullptr) return true;
    return std::fclose(std::exchange(file_, nullptr)) == 0;
  }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace tamblin::owners
