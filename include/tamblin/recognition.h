/*
 * tamblin/recognition.h: the screen-recognition class 识图1类 as a plain C interface.
 *
 * One function per operation of the class, in the class's slot order, with the class's answers.
 * Usable from C and C++; from other languages through the DLL (tamblin_recognition.dll) or the
 * shared library (libtamblin_recognition.so): AutoHotkey's DllCall, Python's ctypes, C#'s
 * DllImport.
 *
 * Conventions
 *   - TAMBLIN_API is __stdcall on 32-bit Windows, where every function is exported under its
 *     plain name (no leading underscore, no @N), and the platform's convention elsewhere.
 *   - Integers are int32_t, sizes size_t. Colour values are 0x00BBGGRR (red in the low byte).
 *   - A bitmap image (or any byte array) comes in as (const uint8_t* data, size_t size): the
 *     class's layout, a 14-byte file header, a 44-byte info block and the pixel rows bottom-up.
 *     Points inside images count from 1 at the top-left; screen and window points from 0.
 *   - A capture returns a new buffer that the caller releases with tamblin_free, its length in
 *     *size. A failed tamblin_capture_window returns NULL with *size 0; a failed
 *     tamblin_capture_region the bare 58-byte prefix, as the class does. Both leave the reason
 *     for tamblin_last_error_code / tamblin_last_error (TAMBLIN_ERROR_CAPTURE, or
 *     TAMBLIN_ERROR_MEMORY), and clear it when they give a picture.
 *   - A search writes its answer to *x and *y ((-1, -1) when nothing is found) and returns 1 when
 *     found, else 0. It resumes after the point (start_x, start_y); (0, 0) searches from the start.
 *   - Optional parameters whose omission matters come with a has_... flag (0: left out).
 *   - A NULL data pointer with a non-zero size, or a NULL answer pointer, gives the failure value
 *     (-1, 0, (-1, -1), zeros or NULL, as the function says). No function lets an exception or a
 *     C++ error out: a failure inside (out of memory) also gives the failure value.
 *   - The functions of the class's operations answer as the class does, a failure looking like a
 *     miss. The extensions beside them (the whole-image search, tamblin_load_image ...) tell the
 *     two apart: a search returns TAMBLIN_FOUND (1), TAMBLIN_NOT_FOUND (0) or TAMBLIN_FAILED (-1),
 *     a function handing out a buffer returns NULL on failure; tamblin_last_error_code and
 *     tamblin_last_error then say why (per thread).
 *
 * Threads
 *   Every function goes through one recognition object, created on first use and released when
 *   the library is unloaded (or the process ends); the object holds no data of its own.
 *   The colour functions, tamblin_find_bytes_tolerant, tamblin_get_image_info,
 *   tamblin_get_image_pixel, tamblin_find_image and tamblin_find_colour may be called from several
 *   threads at once. So may the captures, pixel reads, find-in searches and tamblin_draw_text, as
 *   far as the windows involved allow. tamblin_prepare_window keeps a list of the windows it moved
 *   (savedWindows) and may not: call it from one thread at a time. Unloading the library puts
 *   back the windows still listed; it must not overlap any call.
 *
 * Platforms
 *   Windows (i686, x86_64): every function. Elsewhere only the functions that need no screen:
 *   those outside the TAMBLIN_HAS_SCREEN block below.
 */
#ifndef TAMBLIN_RECOGNITION_H
#define TAMBLIN_RECOGNITION_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
typedef HWND tamblin_hwnd;
#else
typedef void* tamblin_hwnd;
#endif

#ifndef TAMBLIN_HAS_SCREEN
#if defined(_WIN32)
#define TAMBLIN_HAS_SCREEN 1
#else
#define TAMBLIN_HAS_SCREEN 0
#endif
#endif

#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#define TAMBLIN_API __stdcall
#else
#define TAMBLIN_API
#endif

#if !defined(_WIN32) && defined(__GNUC__)
#define TAMBLIN_EXPORT __attribute__((visibility("default")))
#else
#define TAMBLIN_EXPORT
#endif

/* 0x00MMmmpp: major, minor, patch. */
#define TAMBLIN_VERSION 0x00010000

/* What the extensions return: found, not found, failed. */
#define TAMBLIN_FOUND 1
#define TAMBLIN_NOT_FOUND 0
#define TAMBLIN_FAILED (-1)

/* Why the last failure on this thread failed (tamblin_last_error_code). */
#define TAMBLIN_ERROR_NONE 0
#define TAMBLIN_ERROR_ARGUMENT 1     /* a NULL pointer, a size or number out of range */
#define TAMBLIN_ERROR_MEMORY 2       /* out of memory */
#define TAMBLIN_ERROR_CAPTURE 3      /* a capture of the screen or of a window failed */
#define TAMBLIN_ERROR_IMAGE_FILE 4   /* not a BMP or PNG file, or one that cannot be read */
#define TAMBLIN_ERROR_TOO_LARGE 5    /* a PNG of more pixels than the limit given */

/* The pixel limit of tamblin_load_image when it is given 0: 8192 x 8192. */
#define TAMBLIN_DEFAULT_MAX_PIXELS 67108864u

#ifdef __cplusplus
extern "C" {
#endif

/* TAMBLIN_VERSION of the library that answers: 0x00010000 for 1.0.0. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_version(void);
/* Releases a buffer returned by a capture; NULL is ignored. */
TAMBLIN_EXPORT void TAMBLIN_API tamblin_free(void* p);
/* The TAMBLIN_ERROR_ code of the last extension call on this thread that failed (-1 or NULL);
 * TAMBLIN_ERROR_NONE when it succeeded. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_last_error_code(void);
/* Its reason in one line of ASCII ("" when none); valid until the thread's next call. */
TAMBLIN_EXPORT const char* TAMBLIN_API tamblin_last_error(void);

#if TAMBLIN_HAS_SCREEN
/* draws text (ANSI code page, up to its first zero byte) on a window's client area, or on the
 * whole screen for window NULL. colour, font_size and face_name (NULL) may be left out: 255 (red),
 * 16 and 宋体. bold 1 draws heavy; italic and underline non-zero draw so. */
TAMBLIN_EXPORT void TAMBLIN_API tamblin_draw_text(tamblin_hwnd window, int32_t x, int32_t y, const char* text,
                                                  int32_t colour, int32_t has_colour, int32_t font_size,
                                                  int32_t has_font_size, const char* face_name, int32_t bold,
                                                  int32_t italic, int32_t underline);
/* bits per pixel of the display (0 when unknown). */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_get_colour_depth(void);
#endif

/* colour arithmetic. (R + G + B) / 3 in all three components. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_to_grey(int32_t colour);
/* Each component through 5-6-5 bits and back. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_quantise565(int32_t colour);
/* mode 1, 2, 3: |dR|, |dG|, |dB|; 4: their sum; any other: dR if dR > dG, else dG if dG > dB,
 * else dB. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_colour_difference(int32_t colour1, int32_t colour2, int32_t mode);
/* channel 1 red, 2 green, 3 blue; 0 for any other channel. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_colour_component(int32_t colour, int32_t channel);
/* Largest component minus smallest. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_colour_spread(int32_t colour);
/* (R + G + B) / 3, truncated. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_colour_brightness(int32_t colour);

/* position (from 1) of the first match at or after start of needle in haystack with every
 * byte within tolerance, or -1. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_bytes_tolerant(const uint8_t* haystack, size_t haystack_size,
                                                               const uint8_t* needle, size_t needle_size,
                                                               int32_t start, int32_t tolerance);

#if TAMBLIN_HAS_SCREEN
/* a 24-bit image of a screen rectangle; with has_window, of a rectangle of that window's
 * client area (window may then be NULL). width or height 0: to the screen's (client area's) edge.
 * Free with tamblin_free. Failure: the bare 58-byte prefix (NULL with *size 0 when out of memory
 * or size is NULL). */
TAMBLIN_EXPORT uint8_t* TAMBLIN_API tamblin_capture_region(int32_t x, int32_t y, int32_t width, int32_t height,
                                                           tamblin_hwnd window, int32_t has_window, size_t* size);
/* the colour of a screen point, or of a client point of window when client_coordinates is
 * non-zero; -1 when it cannot be read. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_get_screen_pixel(int32_t x, int32_t y, tamblin_hwnd window,
                                                            int32_t client_coordinates);
/* tamblin_capture_region (window always handed on, NULL in screen terms), then
 * tamblin_find_image in it. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_image_in_region(const uint8_t* small_image, size_t small_size,
                                                                int32_t x, int32_t y, int32_t width,
                                                                int32_t height, int32_t tolerance, int32_t start_x,
                                                                int32_t start_y, tamblin_hwnd window, int32_t* ax,
                                                                int32_t* ay);
/* tamblin_capture_region, then tamblin_find_colour in it. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_colour_in_region(int32_t colour, int32_t x, int32_t y, int32_t width,
                                                                 int32_t height, int32_t tolerance, int32_t start_x,
                                                                 int32_t start_y, tamblin_hwnd window, int32_t* ax,
                                                                 int32_t* ay);
/* restore 0 shows a hidden or minimised top-level window off-screen, where it can be
 * captured, and lists it; restore 1 puts a listed window back. 1 on success, else 0. Not for
 * several threads at once. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_prepare_window(tamblin_hwnd window, int32_t restore);
/* a window rendered with PrintWindow (at the display's depth), cut to a rectangle of its
 * client area, or of the whole window when window_coordinates is non-zero; width or height below
 * 1: the whole client area. Free with tamblin_free. Failure: NULL, *size 0. */
TAMBLIN_EXPORT uint8_t* TAMBLIN_API tamblin_capture_window(tamblin_hwnd window, int32_t x, int32_t y, int32_t width,
                                                           int32_t height, int32_t window_coordinates, size_t* size);
/* pixel (x, y), counted from 1, of a fresh capture of window's client area; -1 on failure. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_get_window_pixel(tamblin_hwnd window, int32_t x, int32_t y);
/* tamblin_capture_window in client terms, then tamblin_find_image in it. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_image_in_window(tamblin_hwnd window, const uint8_t* small_image,
                                                                size_t small_size, int32_t x, int32_t y,
                                                                int32_t width, int32_t height, int32_t tolerance,
                                                                int32_t start_x, int32_t start_y, int32_t* ax,
                                                                int32_t* ay);
/* tamblin_capture_window in client terms, then tamblin_find_colour in it. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_colour_in_window(tamblin_hwnd window, int32_t colour, int32_t x,
                                                                 int32_t y, int32_t width, int32_t height,
                                                                 int32_t tolerance, int32_t start_x, int32_t start_y,
                                                                 int32_t* ax, int32_t* ay);
#endif

/* info[0..4] = width, height, bits per pixel (24 or 32), length, bytes per pixel (3 or 4);
 * all 0 when the array holds no image. Nothing is written when info is NULL. */
TAMBLIN_EXPORT void TAMBLIN_API tamblin_get_image_info(const uint8_t* image, size_t image_size, int32_t info[5]);
/* the colour of pixel (x, y), counted from 1 at the top-left, or -1. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_get_image_pixel(const uint8_t* image, size_t image_size, int32_t x,
                                                           int32_t y);
/* where small's bottom row occurs in big (each byte within tolerance): the pixel of big under
 * small's bottom-left pixel. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_image(const uint8_t* big_image, size_t big_size,
                                                      const uint8_t* small_image, size_t small_size,
                                                      int32_t tolerance, int32_t start_x, int32_t start_y,
                                                      int32_t* ax, int32_t* ay);
/* the first pixel, bottom row first and each row left to right, whose red, green and blue
 * each lie within tolerance of colour's. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_colour(const uint8_t* image, size_t image_size, int32_t colour,
                                                       int32_t tolerance, int32_t start_x, int32_t start_y,
                                                       int32_t* ax, int32_t* ay);

/* An extension beside the class's searches: the whole-image search. Every pixel of small is
 * compared (not only its bottom row), only the three colour bytes of each pixel (3 or 4 bytes per
 * pixel on either side), each within tolerance (0 or below: exactly); with has_transparent, small's
 * pixels of exactly colour transparent take no part. Candidates in the class's order (bottom row
 * first, each row left to right) after (start_x, start_y) when both are at least 1; the answer is
 * the pixel of big under small's bottom-left pixel, as tamblin_find_image's. TAMBLIN_FAILED for a
 * NULL array with a size, a NULL answer pointer or too little memory; an array that holds no image
 * is a miss. May be called from several threads at once, as may every extension. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_image_whole(const uint8_t* big_image, size_t big_size,
                                                            const uint8_t* small_image, size_t small_size,
                                                            int32_t tolerance, int32_t transparent,
                                                            int32_t has_transparent, int32_t start_x, int32_t start_y,
                                                            int32_t* ax, int32_t* ay);
/* Every answer of tamblin_find_image_whole after (start_x, start_y) in search order, each the
 * start of the next, from one search prepared once: at most capacity of them into points as
 * x0, y0, x1, y1, ... (2 x capacity values). Returns how many were written; as many as capacity
 * means there may be more (go on from the last). TAMBLIN_FAILED on failure. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_all_images_whole(const uint8_t* big_image, size_t big_size,
                                                                 const uint8_t* small_image, size_t small_size,
                                                                 int32_t tolerance, int32_t transparent,
                                                                 int32_t has_transparent, int32_t start_x,
                                                                 int32_t start_y, int32_t* points, int32_t capacity);

/* An image file's bytes (a BMP or a PNG; a file already in the class's layout is copied) in the
 * class's layout: a new buffer to release with tamblin_free, its length in *size. *alpha is 1 for
 * a PNG with pixels that are not opaque (32 bits per pixel, the fourth byte the alpha: see
 * tamblin_alpha_needle), else 0. A PNG of more than max_pixels pixels (0:
 * TAMBLIN_DEFAULT_MAX_PIXELS) is refused before it is inflated. NULL on failure. */
TAMBLIN_EXPORT uint8_t* TAMBLIN_API tamblin_load_image(const uint8_t* file, size_t file_size, uint64_t max_pixels,
                                                       int32_t* alpha, size_t* size);
/* A needle for the whole-image search from an image whose fourth byte is alpha (tamblin_load_image
 * with *alpha 1): its pixels of alpha 0 painted in a transparent colour, transparent when
 * has_transparent is non-zero, else one that no other pixel has. *chosen and *has_chosen: the
 * colour to search with (as given, or none, when no pixel had alpha 0). An image of 3 bytes per
 * pixel comes back unchanged. A new buffer (tamblin_free), its length in *size; NULL on failure. */
TAMBLIN_EXPORT uint8_t* TAMBLIN_API tamblin_alpha_needle(const uint8_t* image, size_t image_size, int32_t transparent,
                                                         int32_t has_transparent, int32_t* chosen,
                                                         int32_t* has_chosen, size_t* size);

/* Near matches, an extension beside the whole-image search: tamblin_find_image_whole in which up
 * to misses of small's compared pixels (those not of the transparent colour) may fail the tolerance
 * test; a pixel over bytes missing from big's array fails. misses 0 is tamblin_find_image_whole;
 * misses at or above the number of compared pixels matches at the first candidate. For pixels
 * that change outright (a caret, a cursor, anti-aliasing) where the tolerance is for colour noise;
 * tamblin_misses_for_share turns a share of pixels that must pass into misses. TAMBLIN_FAILED for
 * misses below 0, and as tamblin_find_image_whole. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_image_near(const uint8_t* big_image, size_t big_size,
                                                           const uint8_t* small_image, size_t small_size,
                                                           int32_t tolerance, int32_t transparent,
                                                           int32_t has_transparent, int32_t misses, int32_t start_x,
                                                           int32_t start_y, int32_t* ax, int32_t* ay);
/* Every answer of tamblin_find_image_near after (start_x, start_y), as tamblin_find_all_images_whole
 * gives its own: at most capacity of them into points; how many, or TAMBLIN_FAILED. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_all_images_near(const uint8_t* big_image, size_t big_size,
                                                                const uint8_t* small_image, size_t small_size,
                                                                int32_t tolerance, int32_t transparent,
                                                                int32_t has_transparent, int32_t misses,
                                                                int32_t start_x, int32_t start_y, int32_t* points,
                                                                int32_t capacity);
/* The misses that leave at least share (0 < share <= 1) of small's compared pixels passing:
 * floor((1 - share) x compared + 0.0000001), at most INT32_MAX. TAMBLIN_FAILED for a share out of
 * range (NaN included) or an array that holds no image or lacks any of its pixels' bytes. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_misses_for_share(const uint8_t* small_image, size_t small_size,
                                                            int32_t transparent, int32_t has_transparent,
                                                            double share);
/* How many of small's compared pixels fail the tolerance test with its bottom-left pixel on pixel
 * (x, y) of big (an answer of the searches), at most INT32_MAX: for choosing misses or a share.
 * TAMBLIN_FAILED when small does not lie wholly inside big there, or either array holds no image. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_count_misses(const uint8_t* big_image, size_t big_size,
                                                        const uint8_t* small_image, size_t small_size, int32_t x,
                                                        int32_t y, int32_t tolerance, int32_t transparent,
                                                        int32_t has_transparent);
#if TAMBLIN_HAS_SCREEN
/* tamblin_capture_region (window always handed on, NULL in screen terms), then
 * tamblin_find_image_whole in it; TAMBLIN_FAILED when the capture failed. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_image_whole_in_region(
    const uint8_t* small_image, size_t small_size, int32_t x, int32_t y, int32_t width, int32_t height,
    int32_t tolerance, int32_t transparent, int32_t has_transparent, int32_t start_x, int32_t start_y,
    tamblin_hwnd window, int32_t* ax, int32_t* ay);
/* tamblin_capture_window in client terms, then tamblin_find_image_whole in it; TAMBLIN_FAILED
 * when the capture failed. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_image_whole_in_window(
    tamblin_hwnd window, const uint8_t* small_image, size_t small_size, int32_t x, int32_t y, int32_t width,
    int32_t height, int32_t tolerance, int32_t transparent, int32_t has_transparent, int32_t start_x,
    int32_t start_y, int32_t* ax, int32_t* ay);
/* tamblin_capture_region (window always handed on, NULL in screen terms), then
 * tamblin_find_image_near in it; TAMBLIN_FAILED when the capture failed. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_image_near_in_region(
    const uint8_t* small_image, size_t small_size, int32_t x, int32_t y, int32_t width, int32_t height,
    int32_t tolerance, int32_t transparent, int32_t has_transparent, int32_t misses, int32_t start_x,
    int32_t start_y, tamblin_hwnd window, int32_t* ax, int32_t* ay);
/* tamblin_capture_window in client terms, then tamblin_find_image_near in it; TAMBLIN_FAILED when
 * the capture failed. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_find_image_near_in_window(
    tamblin_hwnd window, const uint8_t* small_image, size_t small_size, int32_t x, int32_t y, int32_t width,
    int32_t height, int32_t tolerance, int32_t transparent, int32_t has_transparent, int32_t misses,
    int32_t start_x, int32_t start_y, int32_t* ax, int32_t* ay);
#endif

#if TAMBLIN_HAS_SCREEN
/* Waits: an extension beside the class's operations, the loop that automation writes all day.
 *
 * Each tick captures a region once, then decides on that picture: x, y, width, height in screen
 * terms, or in the client terms of window when it is not NULL (the region then follows the window
 * wherever it moves, and the window is checked on every tick); a width or height of 0 reaches the
 * screen's or the client area's right or bottom edge. The first tick is at once; between ticks the
 * thread sleeps interval_ms (at least 1), and one more tick falls on the timeout itself
 * (timeout_ms below 0: no limit; 0: one look), so a timeout answers within one interval of its
 * time. The capture's memory is made at the first tick and used again by every later one.
 *
 * A wait returns TAMBLIN_FOUND (1) when what it waits for happened, TAMBLIN_NOT_FOUND (0) when the
 * time was up, TAMBLIN_WAIT_CANCELLED (-2) when a cancel ended it, and TAMBLIN_FAILED (-1) when it
 * could not go on, tamblin_last_error saying why: the window is gone or a capture failed
 * (TAMBLIN_ERROR_CAPTURE, at the tick that found it), an argument it cannot wait with
 * (TAMBLIN_ERROR_ARGUMENT), memory. Any number of waits may run at once on several threads. */
#define TAMBLIN_WAIT_CANCELLED (-2)

/* A cancel for waits. tamblin_wait_cancel, from any thread, ends every wait given the cancel at
 * once, not after its interval; it stays cancelled, so a wait begun with it ends at once (make a
 * new one for the next). tamblin_wait_cancel_new returns NULL when the system has no memory for
 * it; tamblin_wait_cancel_free releases it once no wait holds it (NULL is ignored). */
TAMBLIN_EXPORT void* TAMBLIN_API tamblin_wait_cancel_new(void);
TAMBLIN_EXPORT void TAMBLIN_API tamblin_wait_cancel(void* cancel);
TAMBLIN_EXPORT void TAMBLIN_API tamblin_wait_cancel_free(void* cancel);

/* A list of needles for tamblin_wait_needles, each searched in every tick's picture; NULL when out
 * of memory. Released with tamblin_needles_free (NULL is ignored). A list is only read by the
 * waits, so several may share it; adding to it while one runs is not allowed. */
TAMBLIN_EXPORT void* TAMBLIN_API tamblin_needles_new(void);
/* Adds an image (copied) in the class's layout: found by the class's search (its bottom row, each
 * byte within tolerance), or with whole non-zero by the whole-image search (every pixel; with
 * has_transparent, small pixels of exactly colour transparent take no part: tamblin_alpha_needle
 * makes such a needle of a PNG). Returns the needle's index in the list, from 0, or
 * TAMBLIN_FAILED (a NULL list, an array that holds no image, memory). */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_needles_add_image(void* needles, const uint8_t* image, size_t size,
                                                             int32_t tolerance, int32_t whole, int32_t transparent,
                                                             int32_t has_transparent);
/* Adds a colour, found by tamblin_find_colour's search. Its index, or TAMBLIN_FAILED. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_needles_add_colour(void* needles, int32_t colour, int32_t tolerance);
TAMBLIN_EXPORT void TAMBLIN_API tamblin_needles_free(void* needles);

/* Until one of the needles is seen (gone 0), or until none is (gone non-zero). Found: *index is the
 * first needle of the list seen at that tick (if several appeared since the tick before, the one
 * added first), *ax, *ay its answer in the region's picture (counted from 1, the pixel under its
 * bottom-left pixel, as the searches answer). Otherwise -1 and (-1, -1); but a wait for gone that
 * timed out names the needle still seen. index, ax and ay may each be NULL. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_wait_needles(const void* needles, int32_t gone, int32_t x, int32_t y,
                                                        int32_t width, int32_t height, tamblin_hwnd window,
                                                        int32_t timeout_ms, int32_t interval_ms, void* cancel,
                                                        int32_t* index, int32_t* ax, int32_t* ay);
/* Until the region differs from its first picture: more than share (0 to below 1) of its pixels
 * have a colour byte more than tolerance away from the first picture's (share 0: any one pixel).
 * With settle_ms 0 or more, then also until it has not changed for settle_ms: an animation that
 * began has ended (below 0: the change alone). */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_wait_change(int32_t x, int32_t y, int32_t width, int32_t height,
                                                       tamblin_hwnd window, int32_t tolerance, double share,
                                                       int32_t settle_ms, int32_t timeout_ms, int32_t interval_ms,
                                                       void* cancel);
/* Until the region has not changed for settle_ms (the same rule), counted from the first tick:
 * each picture is held against the one of the last change, so a slow drift adds up. */
TAMBLIN_EXPORT int32_t TAMBLIN_API tamblin_wait_settled(int32_t x, int32_t y, int32_t width, int32_t height,
                                                        tamblin_hwnd window, int32_t tolerance, double share,
                                                        int32_t settle_ms, int32_t timeout_ms, int32_t interval_ms,
                                                        void* cancel);
#endif

#ifdef __cplusplus
}
#endif

#endif /* TAMBLIN_RECOGNITION_H */
