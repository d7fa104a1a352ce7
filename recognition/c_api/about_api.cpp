// The library itself: its version, and releasing the buffers it hands out.
#include <cstdlib>

#include <tamblin/recognition.h>

#include "recognition/c_api/boundary.hpp"

extern "C" {

int32_t TAMBLIN_API tamblin_version(void) { return TAMBLIN_VERSION; }

void TAMBLIN_API tamblin_free(void* p) { std::free(p); }

int32_t TAMBLIN_API tamblin_last_error_code(void) { return tamblin::c_api::lastErrorCode(); }

const char* TAMBLIN_API tamblin_last_error(void) { return tamblin::c_api::lastErrorMessage(); }

}  // extern "C"
