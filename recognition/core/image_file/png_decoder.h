/* The PNG decoder's C side (png_decoder.c). */
#ifndef TAMBLIN_IMAGE_FILE_PNG_DECODER_H
#define TAMBLIN_IMAGE_FILE_PNG_DECODER_H
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Width x height RGBA pixels, 8 bits each, top row first; NULL with a reason when the file cannot
   be decoded or decoding would take more than budget bytes at once. Free with image_file_png_free. */
unsigned char* image_file_png_decode_rgba(const unsigned char* data, size_t size, size_t budget, int* width,
                                       int* height, const char** reason);
void image_file_png_free(unsigned char* pixels);

#ifdef __cplusplus
}
#endif
#endif
