#pragma once
// The owner of a library loaded with LoadLibraryA, freed with FreeLibrary (the shape of
// owners/gdi.hpp: movable, never copied). Windows only.
#include <windows.h>

#include <cstring>
#include <utility>

namespace tamblin::owners {

class Module {
 public:
  Module() = default;
  // Loads the library; get() is null when it cannot be loaded.
  explicit Module(const char* name) : module_(LoadLibraryA(name)) {}
  ~Module() { reset(); }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  Module(Module&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
  Module& operator=(Module&& other) noexcept {
    if (this != &other) {
      reset();
      module_ = std::exchange(other.module_, nullptr);
    }
    return *this;
  }
  HMODULE get() const { return module_; }
  explicit operator bool() const { return module_ != nullptr; }

  // The export `name` as a pointer of type Function, or null. Valid while this owner holds the
  // library.
  template <typename Function>
  Function function(const char* name) const {
    Function function = nullptr;
    if (module_ == nullptr) return function;
    const FARPROC address = GetProcAddress(module_, name);
    static_assert(sizeof function == sizeof address);
    std::memcpy(&function, &address, sizeof function);
    return function;
  }

  // Frees the library now; no pointer taken from it may be used afterwards.
  void reset() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace tamblin::owners
