/* The C++ class's own answers, for the C client to compare the DLL's with. */
#ifndef TAMBLIN_TEST_REFERENCE_H
#define TAMBLIN_TEST_REFERENCE_H
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
/* which: 0 to 4 each name one colour operation and any other value gives brightness; c2 matters
   only for 2, and mode only for 2 and 3. */
int32_t ref_colour(int32_t which, int32_t c1, int32_t c2, int32_t mode);
/* h and hn give the bytes searched, n and nn the bytes sought; the search begins at start and
   allows tolerance. */
int32_t ref_find_bytes(const uint8_t* h, size_t hn, const uint8_t* n, size_t nn, int32_t start, int32_t tolerance);
/* Fills info with width, height, bits per pixel, size and bytes per pixel. */
void ref_image_info(const uint8_t* image, size_t size, int32_t info[5]);
int32_t ref_image_pixel(const uint8_t* image, size_t size, int32_t x, int32_t y);
/* The point found comes back through x and y, the search beginning at (sx, sy). */
void ref_find_image(const uint8_t* big, size_t bn, const uint8_t* small, size_t sn, int32_t tolerance, int32_t sx,
                    int32_t sy, int32_t* x, int32_t* y);
/* With has_transparent zero there is no transparent colour, and transparent is not read. */
void ref_find_image_whole(const uint8_t* big, size_t bn, const uint8_t* small, size_t sn, int32_t tolerance,
                          int32_t transparent, int32_t has_transparent, int32_t sx, int32_t sy, int32_t* x, int32_t* y);
/* The plain reference of the near search; the misses counted (-1: no candidate); a share's misses
 * (-1: none). */
void ref_find_image_near(const uint8_t* big, size_t bn, const uint8_t* small, size_t sn, int32_t tolerance,
                         int32_t transparent, int32_t has_transparent, int32_t misses, int32_t sx, int32_t sy,
                         int32_t* x, int32_t* y);
/* Misses of small placed at (x, y) in big. */
int32_t ref_count_misses(const uint8_t* big, size_t bn, const uint8_t* small, size_t sn, int32_t x, int32_t y,
                         int32_t tolerance, int32_t transparent, int32_t has_transparent);
int32_t ref_misses_for_share(const uint8_t* small, size_t sn, int32_t transparent, int32_t has_transparent,
                             double share);
void ref_find_colour(const uint8_t* image, size_t size, int32_t colour, int32_t tolerance, int32_t sx, int32_t sy,
                     int32_t* x, int32_t* y);
/* The colour depth as the class reports it. */
int32_t ref_colour_depth(void);
/* A copy released with free(). */
uint8_t* ref_capture_region(int32_t x, int32_t y, int32_t w, int32_t h, HWND window, int32_t has_window, size_t* size);
/* The returned copy is released with free(); its byte count goes to *size. */
uint8_t* ref_capture_window(HWND window, int32_t x, int32_t y, int32_t w, int32_t h, int32_t window_coordinates,
                            size_t* size);
#ifdef __cplusplus
}
#endif
#endif
