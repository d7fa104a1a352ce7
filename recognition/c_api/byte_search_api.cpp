// The tolerant byte search.
#include <tamblin/recognition.h>

#include "recognition/c_api/boundary.hpp"
#include "recognition/c_api/operations.hpp"

using namespace tamblin::c_api;

extern "C" {

// start and tolerance go to findBytesTolerant unchecked. A NULL array with a non-zero size gives
// -1, as does anything thrown inside the search. (NULL, 0) goes on as an empty array.
int32_t TAMBLIN_API tamblin_find_bytes_tolerant(const uint8_t* haystack, size_t haystack_size, const uint8_t* needle,
                                                size_t needle_size, int32_t start, int32_t tolerance) {
  return guarded(-1, [&] {
    const auto haystackView = viewOf(haystack, haystack_size);
    const auto needleView = viewOf(needle, needle_size);
    if (!haystackView || !needleView) return -1;
    return operations().findBytesTolerant(*haystackView, *needleView, start, tolerance);
  });
}

}  // extern "C"
