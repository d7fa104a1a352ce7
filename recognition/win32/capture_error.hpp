#pragma once
// Why a capture of the screen or of a window gave no picture.
#include <stdexcept>
#include <string>

namespace tamblin {

// what(): one line, "cannot capture <what was asked>: <why>". The kind tells callers what to do
// with it: the request names nothing that can be captured (a window gone or hidden, a rectangle
// that is empty or larger than a bitmap image can be), the system made or copied nothing, or the
// picture needs more memory than the process can have.
class CaptureError : public std::runtime_error {
 public:
  enum class Kind { arguments, system, memory };
  CaptureError(const std::string& what, Kind kind) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }
  bool inArguments() const { return kind_ == Kind::arguments; }

 private:
  Kind kind_;
};

}  // namespace tamblin
