#pragma once
// A capture that gave no picture, as the extensions report it: its reason, and out of memory told
// apart from the rest.
#include "recognition/c_api/boundary.hpp"
#include "recognition/win32/capture_error.hpp"

namespace tamblin::c_api {

inline Failure captureFailure(const CaptureError& error) {
  return {error.kind() == CaptureError::Kind::memory ? TAMBLIN_ERROR_MEMORY : TAMBLIN_ERROR_CAPTURE, error.what()};
}

// capture()'s picture, or a Failure saying why there is none.
template <typename Capture>
ByteArray capturedOrFail(Capture capture) {
  try {
    return capture();
  } catch (const CaptureError& error) {
    throw captureFailure(error);
  }
}

// The class's own captures: capture()'s picture, or the class's failure value with the reason kept
// for tamblin_last_error, so that a caller can ask why (inside `reporting`, which clears it first).
template <typename FailureValue, typename Capture>
ByteArray keepingWhy(FailureValue failureValue, Capture capture) {
  try {
    return capture();
  } catch (const CaptureError& error) {
    const Failure failure = captureFailure(error);
    setLastError(failure.code, failure.message.c_str());
    return failureValue();
  }
}

}  // namespace tamblin::c_api
