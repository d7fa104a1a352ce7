#pragma once
// The exit statuses of `recognise`, and the error every part of it throws for a usage or file
// error: main prints "recognise: <message>" on one line of stderr and exits with kExitUsage.
#include <stdexcept>
#include <string>

namespace tamblin::cli {

inline constexpr int kExitFound = 0;     // found, or computed
inline constexpr int kExitNotFound = 1;  // the operation answered -1, (-1, -1) or a zero record
inline constexpr int kExitUsage = 2;     // bad arguments, unreadable file, failed capture, no memory

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& message) { throw UsageError(message); }

}  // namespace tamblin::cli
