// The library itself: its version, and releasing the buffers it hands out.
#include <cstdlib>

#include <tamblin/recognition.h>


extern "C" {

int32_t TAMBLIN_API tamblin_version(void) { return TAMBLIN_VERSION; }

void TAMBLIN_API tamblin_free(void* p) { std::free(p); }

}  // extern "C"
