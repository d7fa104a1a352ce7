/* stb_image's PNG decoder, built once for the image reader, with an allocator that refuses to go past the
   budget the caller set from the image's claimed size: a zlib stream that inflates to more than the
   image needs (a zlib bomb) fails instead of taking the machine's memory. */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "recognition/core/image_file/png_decoder.h"

#if defined(_MSC_VER)
#define TAMBLIN_THREAD_LOCAL __declspec(thread)
#else
#define TAMBLIN_THREAD_LOCAL _Thread_local
#endif

/* Each block carries its size in front, so that frees give back to the budget. */
static TAMBLIN_THREAD_LOCAL size_t budget_left;

static void* budget_malloc(size_t size) {
  if (size > budget_left || size > SIZE_MAX - 16) return NULL;
  unsigned char* block = (unsigned char*)malloc(size + 16);
  if (!block) return NULL;
  memcpy(block, &size, sizeof size);
  budget_left -= size;
  return block + 16;
}

static void budget_free(void* p) {
  if (!p) return;
  unsigned char* block = (unsigned char*)p - 16;
  size_t size;
  memcpy(&size, block, sizeof size);
  budget_left += size;
  free(block);
}

static void* budget_realloc(void* p, size_t size) {
  if (!p) return budget_malloc(size);
  size_t old;
  memcpy(&old, (unsigned char*)p - 16, sizeof old);
  if (size > old && size - old > budget_left) return NULL;
  void* fresh = budget_malloc(size);
  if (!fresh) {
    /* Not enough left for a copy beside the old block: grow in place, within the budget. */
    if (size > old && size - old > budget_left) return NULL;
    unsigned char* block = (unsigned char*)realloc((unsigned char*)p - 16, size + 16);
    if (!block) return NULL;
    budget_left = budget_left + old - size;
    memcpy(block, &size, sizeof size);
    return block + 16;
  }
  memcpy(fresh, p, old < size ? old : size);
  budget_free(p);
  return fresh;
}

#define STBI_MALLOC(size) budget_malloc(size)
#define STBI_REALLOC(p, size) budget_realloc(p, size)
#define STBI_FREE(p) budget_free(p)
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_SIMD
#define STBI_ASSERT(x) ((void)0)
#define STBI_MAX_DIMENSIONS 65535
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
/* Its warnings are not ours to fix; the declarations it leaves unused are reported at the end of
   the file, so they stay off to the end. */
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>

unsigned char* image_file_png_decode_rgba(const unsigned char* data, size_t size, size_t budget, int* width,
                                       int* height, const char** reason) {
  *reason = NULL;
  if (size > (size_t)INT32_MAX) {
    *reason = "file too large";
    return NULL;
  }
  budget_left = budget;
  int channels = 0;
  unsigned char* pixels = stbi_load_from_memory(data, (int)size, width, height, &channels, 4);
  if (!pixels) *reason = stbi_failure_reason();
  return pixels;
}

void image_file_png_free(unsigned char* pixels) { stbi_image_free(pixels); }
