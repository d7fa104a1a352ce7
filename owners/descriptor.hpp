#pragma once
// The owner of a POSIX file descriptor, closed with close (the shape of owners/gdi.hpp: movable,
// never copied). Not on Windows, whose handles owners/handle.hpp owns.
#include <unistd.h>

#include <utility>

namespace tamblin::owners {

class Descriptor {
 public:
  Descriptor() = default;
  // A negative descriptor (a failed open) owns nothing.
  explicit Descriptor(int descriptor) : descriptor_(descriptor < 0 ? -1 : descriptor) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }
  int get() const { return descriptor_; }
  explicit operator bool() const { return descriptor_ >= 0; }

  void reset() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
  }

 private:
  int descriptor_ = -1;
};

}  // namespace tamblin::owners
