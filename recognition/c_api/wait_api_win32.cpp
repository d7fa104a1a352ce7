// The waits (recognition/win32/wait_win32.hpp) as C functions: cancels and lists of needles as
// objects handed out, the outcome as the return value, failures kept for tamblin_last_error.
#include <tamblin/recognition.h>

#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "recognition/c_api/boundary.hpp"
#include "recognition/c_api/capture_failure_win32.hpp"
#include "recognition/win32/wait_win32.hpp"

using namespace tamblin::c_api;
using tamblin::wait::Needle;
using tamblin::wait::Outcome;

namespace {

// The objects handed out carry a mark of their kind: from DllCall a cancel passed for a list of
// needles, or a stale pointer, is easily given, and is then refused rather than read as the other.
constexpr std::uint32_t kNeedlesMark = 0x4E45444Cu;  // "NEDL"
constexpr std::uint32_t kCancelMark = 0x434E434Cu;   // "CNCL"

// The list tamblin_needles_new hands out; the bytes of image needles are copies it owns, so
// callers may free their own buffers after each add.
struct NeedleList {
  std::uint32_t mark = kNeedlesMark;
  std::vector<Needle> needles;
};
// cancelOf hands the waits a pointer into this object, so it must stay allocated until every wait
// given it has returned.
struct Cancel {
  std::uint32_t mark = kCancelMark;
  tamblin::WaitCancel cancel;
};

// Unlike cancelObject, null is refused here with an argument failure; tamblin_needles_free checks
// for null itself before calling.
NeedleList& needlesOf(void* pointer) {
  auto* list = static_cast<NeedleList*>(pointer);
  if (list == nullptr || list->mark != kNeedlesMark) {
    throw Failure{TAMBLIN_ERROR_ARGUMENT, "needles is not a list made by tamblin_needles_new"};
  }
  return *list;
}

// NULL is no cancel.
Cancel* cancelObject(void* pointer) {
  auto* cancel = static_cast<Cancel*>(pointer);
  if (cancel != nullptr && cancel->mark != kCancelMark) {
    throw Failure{TAMBLIN_ERROR_ARGUMENT, "cancel is not made by tamblin_wait_cancel_new"};
  }
  return cancel;
}
// Null maps to null, so a wait given no cancel runs until its outcome or timeout.
const tamblin::WaitCancel* cancelOf(void* pointer) {
  Cancel* cancel = cancelObject(pointer);
  return cancel != nullptr ? &cancel->cancel : nullptr;
}

// The wait's outcome as the return value; its failures told apart for tamblin_last_error.
template <typename Body>
int32_t waiting(Body body) noexcept {
  // CaptureError and std::invalid_argument thrown by the wait become Failures for
  // tamblin_last_error; any other exception is left to reporting, which then returns
  // TAMBLIN_FAILED.
  return reporting(TAMBLIN_FAILED, [&]() -> int32_t {
    Outcome outcome;
    try {
      outcome = body();
    } catch (const tamblin::CaptureError& error) {
      throw captureFailure(error);
    } catch (const std::invalid_argument& error) {
      throw Failure{TAMBLIN_ERROR_ARGUMENT, error.what()};
    }
    switch (outcome) {
      case Outcome::Happened: return TAMBLIN_FOUND;
      case Outcome::TimedOut: return TAMBLIN_NOT_FOUND;
      case Outcome::Cancelled: return TAMBLIN_WAIT_CANCELLED;
    }
    // An outcome outside the three named cases falls through to TAMBLIN_FAILED.
    return TAMBLIN_FAILED;
  });
}

tamblin::WaitRegion regionOf(int32_t x, int32_t y, int32_t width, int32_t height, HWND window) {
  // The five arguments fill WaitRegion in its member order: x, y, width, height, window.
  return {x, y, width, height, window};
}

}  // namespace

extern "C" {

void* TAMBLIN_API tamblin_wait_cancel_new(void) {
  // The mark is set by its default initialiser; the object lives until tamblin_wait_cancel_free.
  return reporting<void*>(nullptr, [] { return new Cancel(); });
}

void TAMBLIN_API tamblin_wait_cancel(void* cancel) {
  guarded([&] {
    // A null cancel does nothing; a pointer without the cancel mark is refused inside guarded.
    if (Cancel* c = cancelObject(cancel)) c->cancel.cancel();
  });
}

void TAMBLIN_API tamblin_wait_cancel_free(void* cancel) {
  guarded([&] {
    // Null is a no-op, as it is for tamblin_needles_free.
    if (Cancel* c = cancelObject(cancel)) {
      c->mark = 0;  // a second free is then refused, as long as the memory was not taken again
      delete c;
    }
  });
}

void* TAMBLIN_API tamblin_needles_new(void) {
  // Freed only by tamblin_needles_free.
  return reporting<void*>(nullptr, [] { return new NeedleList(); });
}

int32_t TAMBLIN_API tamblin_needles_add_image(void* needles, const uint8_t* image, size_t size, int32_t tolerance,
                                              int32_t whole, int32_t transparent, int32_t has_transparent) {
  return reporting(TAMBLIN_FAILED, [&] {
    NeedleList& list = needlesOf(needles);
    // viewOrFail names "image" in the failure it raises for a bad array.
    const tamblin::ByteView view = viewOrFail(image, size, "image");
    tamblin::ByteArray copy(view.begin(), view.end());
    // whole non-zero builds a whole-image needle that takes the optional transparent colour;
    // otherwise transparent and has_transparent are ignored.
    Needle needle = whole != 0 ? Needle::ofWholeImage(std::move(copy), tolerance,
                                                      has_transparent != 0 ? std::optional<int32_t>(transparent)
                                                                           : std::nullopt)
                               : Needle::ofImage(std::move(copy), tolerance);
    // A needle needleProblem objects to is not added, so the list and its indices stay as they
    // were.
    if (const char* problem = tamblin::wait::needleProblem(needle)) throw Failure{TAMBLIN_ERROR_ARGUMENT, problem};
    list.needles.push_back(std::move(needle));
    // The new needle's index: the first add returns 0, the second 1; tamblin_wait_needles reports
    // a sighting by this index.
    return static_cast<int32_t>(list.needles.size() - 1);
  });
}

int32_t TAMBLIN_API tamblin_needles_add_colour(void* needles, int32_t colour, int32_t tolerance) {
  return reporting(TAMBLIN_FAILED, [&] {
    NeedleList& list = needlesOf(needles);
    // Colour needles are not passed through needleProblem.
    list.needles.push_back(Needle::ofColour(colour, tolerance));
    return static_cast<int32_t>(list.needles.size() - 1);
  });
}

void TAMBLIN_API tamblin_needles_free(void* needles) {
  guarded([&] {
    if (needles == nullptr) return;
    NeedleList& list = needlesOf(needles);
    // Clearing the mark first lets a second free be refused, as in tamblin_wait_cancel_free.
    list.mark = 0;
    delete &list;
  });
}

int32_t TAMBLIN_API tamblin_wait_needles(const void* needles, int32_t gone, int32_t x, int32_t y, int32_t width,
                                         int32_t height, HWND window, int32_t timeout_ms, int32_t interval_ms,
                                         void* cancel, int32_t* index, int32_t* ax, int32_t* ay) {
  // Stays empty when the wait fails, times out or is cancelled without a sighting.
  std::optional<tamblin::wait::Sighting> seen;
  const int32_t status = waiting([&] {
    // The cast only meets needlesOf's parameter type; the list is read, not changed.
    const NeedleList& list = needlesOf(const_cast<void*>(needles));
    const tamblin::NeedleWait waited = tamblin::waitForNeedles(
        list.needles, gone != 0, regionOf(x, y, width, height, window), {timeout_ms, interval_ms}, cancelOf(cancel));
    seen = waited.sighting;
    return waited.outcome;
  });
  // The outputs are written after waiting whatever the status; with no sighting each is -1. Any of
  // the three pointers may be null.
  if (index != nullptr) *index = seen ? static_cast<int32_t>(seen->index) : -1;
  if (ax != nullptr) *ax = seen ? seen->point.x : -1;
  if (ay != nullptr) *ay = seen ? seen->point.y : -1;
  return status;
}

int32_t TAMBLIN_API tamblin_wait_change(int32_t x, int32_t y, int32_t width, int32_t height, HWND window,
                                        int32_t tolerance, double share, int32_t settle_ms, int32_t timeout_ms,
                                        int32_t interval_ms, void* cancel) {
  return waiting([&] {
    // A negative settle_ms passes no settle time at all; for example -1 gives nullopt, while 0
    // passes a zero settle time.
    return tamblin::waitForChange(regionOf(x, y, width, height, window), {tolerance, share},
                                  settle_ms >= 0 ? std::optional<tamblin::wait::Millis>(settle_ms) : std::nullopt,
                                  {timeout_ms, interval_ms}, cancelOf(cancel));
  });
}

int32_t TAMBLIN_API tamblin_wait_settled(int32_t x, int32_t y, int32_t width, int32_t height, HWND window,
                                         int32_t tolerance, double share, int32_t settle_ms, int32_t timeout_ms,
                                         int32_t interval_ms, void* cancel) {
  return waiting([&] {
    // Here settle_ms is handed on as given, with no negative check.
    return tamblin::waitForSettled(regionOf(x, y, width, height, window), {tolerance, share}, settle_ms,
                                   {timeout_ms, interval_ms}, cancelOf(cancel));
  });
}

}  // extern "C"
