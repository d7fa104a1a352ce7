#pragma once
// The owner of a kernel handle (a file, a file mapping, a process), closed with CloseHandle (the
// shape of owners/gdi.hpp: movable, never copied). Windows only.
#include <windows.h>

#include <utility>

namespace tamblin::owners {

class Handle {
 public:
  Handle() = default;
  // CreateFile fails with INVALID_HANDLE_VALUE, most other calls with null: both own nothing.
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  void reset() {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace tamblin::owners
