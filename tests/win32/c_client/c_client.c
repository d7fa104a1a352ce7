/* A C client of tamblin_recognition.dll, linked through its import library: calls every function of
 * the header, compares every portable answer with the C++ class's on the same inputs, and checks
 * the screen functions on windows of its own with known pixels (shown, covered, hidden). */
#include <tamblin/recognition.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "reference.h"

/* Every check counts toward checks; only failed ones count toward failures, which decides the exit
   code. */
static int failures = 0;
static int checks = 0;

/* Prints a message only on failure and carries on, so one run reports every failing check. */
static void check(int ok, const char* format, ...) {
  ++checks;
  if (ok) return;
  ++failures;
  va_list args;
  va_start(args, format);
  printf("FAIL: ");
  vprintf(format, args);
  printf("\n");
  va_end(args);
}

/* A seeded generator, the same on every run. */
static uint32_t seed = 12345u;
/* A linear congruential step wrapping modulo 2^32 through unsigned overflow; returning the top 24
   bits drops the low bits, which repeat with short periods. */
static uint32_t next(void) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}
/* Gives a value from 0 to n - 1; n must be positive. */
static int32_t below(int32_t n) { return (int32_t)(next() % (uint32_t)n); }

/* Writes value little-endian, the byte order of the header fields. */
static void put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = (uint8_t)(value >> (8 * i));
}
/* Rows are padded up to a multiple of 4 bytes: 5 pixels of 3 bytes take 15 bytes and are padded to
   16. */
static size_t stride_of(int32_t width, int32_t bytes) { return ((size_t)width * (size_t)bytes + 3) / 4 * 4; }

/* An image in the class's layout of random pixels from a palette of `colours`. */
static uint8_t* random_image(int32_t width, int32_t height, int32_t bytes, int32_t colours, size_t* size) {
  /* The header is 58 bytes, the 14-byte file header followed by a 44-byte info header, then height
     padded rows. */
  const size_t stride = stride_of(width, bytes);
  *size = 58 + stride * (size_t)height;
  uint8_t* image = calloc(*size, 1);
  uint32_t palette[8];
  /* Eight colours are always drawn so the generator advances the same amount each time; only the
     first colours of them are used. */
  for (int i = 0; i < 8; ++i) palette[i] = next();
  image[0] = 'B';
  image[1] = 'M';
  /* Offset 2 holds the whole size, 10 where the pixels begin, 14 the info header's size. */
  put32(image + 2, (uint32_t)*size);
  put32(image + 10, 58);
  put32(image + 14, 44);
  put32(image + 18, (uint32_t)width);
  put32(image + 22, (uint32_t)height);
  /* Offset 26 holds the plane count and 28 the bits per pixel: 24 or 32. */
  image[26] = 1;
  image[28] = (uint8_t)(bytes * 8);
  /* Offset 34 holds the pixel data size, padding included. */
  put32(image + 34, (uint32_t)(stride * (size_t)height));
  for (int32_t row = 0; row < height; ++row)
    for (int32_t column = 0; column < width; ++column) {
      const uint32_t colour = palette[below(colours)];
      /* Copies the low bytes bytes of the colour; on a little-endian machine those are its
         low-order bytes. */
      memcpy(image + 58 + stride * (size_t)row + (size_t)column * (size_t)bytes, &colour, (size_t)bytes);
    }
  return image;
}

static void portable_functions(void) {
  /* Zero, -1, the 24-bit and 31-bit maxima and INT32_MIN probe sign and overflow handling in the
     colour functions. */
  static const int32_t extremes[] = {0, -1, 1, 255, 0xFFFFFF, 0x7FFFFFFF, (int32_t)0x80000000, 0x123456};
  for (int i = 0; i < 300; ++i) {
    /* The first eight rounds take the extremes; the rest take random values. */
    const int32_t c1 = i < 8 ? extremes[i] : (int32_t)(next() * 7919u);
    const int32_t c2 = (int32_t)(next() * 31u);
    /* Modes from -1 to 5, so at least -1 is below any ordinary mode. */
    const int32_t mode = below(7) - 1;
    /* The first argument of ref_colour picks which reference function answers, 0 to 5 in the order
       called here. */
    check(tamblin_to_grey(c1) == ref_colour(0, c1, 0, 0), "to_grey(%d)", c1);
    check(tamblin_quantise565(c1) == ref_colour(1, c1, 0, 0), "quantise565(%d)", c1);
    check(tamblin_colour_difference(c1, c2, mode) == ref_colour(2, c1, c2, mode), "colour_difference(%d, %d, %d)",
          c1, c2, mode);
    check(tamblin_colour_component(c1, mode) == ref_colour(3, c1, 0, mode), "colour_component(%d, %d)", c1, mode);
    check(tamblin_colour_spread(c1) == ref_colour(4, c1, 0, 0), "colour_spread(%d)", c1);
    check(tamblin_colour_brightness(c1) == ref_colour(5, c1, 0, 0), "colour_brightness(%d)", c1);
  }

  uint8_t hay[400], needle[12];
  for (int i = 0; i < 200; ++i) {
    /* Haystacks of 0 to 399 bytes and needles of 0 to 11, empty ones included. */
    const size_t hn = (size_t)below(400), nn = (size_t)below(12);
    for (size_t k = 0; k < hn; ++k) hay[k] = (uint8_t)(below(4) * 50);
    /* On odd rounds the needle copies bytes from the middle of the haystack (or its start when
       that runs past the end) plus 0 to 2, so tolerance decides whether it matches; on even rounds
       it is random. */
    for (size_t k = 0; k < nn; ++k) needle[k] = hn > k && i % 2 ? (uint8_t)(hay[k + hn / 2 < hn ? k + hn / 2 : k] + below(3)) : (uint8_t)(below(4) * 50);
    /* Starts from -5 to 294 and tolerances from -1 to 3, so negative values and starts past the
       end are covered. */
    const int32_t start = below(300) - 5, tolerance = below(5) - 1;
    check(tamblin_find_bytes_tolerant(hay, hn, needle, nn, start, tolerance) ==
              ref_find_bytes(hay, hn, needle, nn, start, tolerance),
          "find_bytes_tolerant(%u bytes, %u bytes, %d, %d)", (unsigned)hn, (unsigned)nn, start, tolerance);
  }

  for (int i = 0; i < 120; ++i) {
    /* Images of 1 to 40 by 1 to 30 pixels, at 3 or 4 bytes per pixel. */
    const int32_t width = 1 + below(40), height = 1 + below(30), bytes = 3 + below(2);
    size_t big_size, small_size;
    uint8_t* big = random_image(width, height, bytes, 1 + below(3), &big_size);
    seed -= 7; /* the small image's palette overlaps the big one's now and then */
    uint8_t* small = random_image(1 + below(4), 1 + below(3), bytes, 1 + below(2), &small_size);
    /* Every tenth image, at i ending in 7, is given a random size shorter than its real one. */
    if (i % 10 == 7) big_size = (size_t)below((int32_t)big_size); /* cut short */
    if (i % 10 == 8) big[18] = big[19] = 0xFF;                     /* claims 65535 columns */

    /* The five info values are compared as a block, so both sides must fill all five. */
    int32_t info[5], expected_info[5];
    tamblin_get_image_info(big, big_size, info);
    ref_image_info(big, big_size, expected_info);
    check(memcmp(info, expected_info, sizeof info) == 0, "get_image_info (image %d)", i);
    for (int k = 0; k < 8; ++k) {
      /* Pixels are addressed from 1 (shows_known reads column x + 1 for offset x), so -1, 0 and
         width + 1 probe just outside the image. */
      const int32_t x = below(width + 3) - 1, y = below(height + 3) - 1;
      check(tamblin_get_image_pixel(big, big_size, x, y) == ref_image_pixel(big, big_size, x, y),
            "get_image_pixel(image %d, %d, %d)", i, x, y);
    }
    for (int k = 0; k < 4; ++k) {
      /* The tolerance is drawn from this list, with 0 twice so exact matches come up more often. */
      const int32_t tolerance = (int32_t[]){0, 0, 1, 40, -1, 255}[below(6)];
      /* Search starts from -1 to width, inside and just outside the image. */
      const int32_t sx = below(width + 2) - 1, sy = below(height + 2) - 1;
      int32_t x, y, ex, ey;
      const int32_t found = tamblin_find_image(big, big_size, small, small_size, tolerance, sx, sy, &x, &y);
      ref_find_image(big, big_size, small, small_size, tolerance, sx, sy, &ex, &ey);
      /* Both answers and the found flag must agree: found is 1 exactly when the reference found a
         place. */
      check(x == ex && y == ey && found == (ex != -1), "find_image(image %d, tolerance %d, from %d %d): %d %d, class %d %d",
            i, tolerance, sx, sy, x, y, ex, ey);
      /* The transparent colour is the small image's own first pixel, so skipping it really changes
         the match; whether it applies is random. */
      const int32_t transparent = ref_image_pixel(small, small_size, 1, 1), has_transparent = below(2);
      const int32_t whole_found = tamblin_find_image_whole(big, big_size, small, small_size, tolerance, transparent,
                                                           has_transparent, sx, sy, &x, &y);
      ref_find_image_whole(big, big_size, small, small_size, tolerance, transparent, has_transparent, sx, sy, &ex, &ey);
      check(x == ex && y == ey && whole_found == (ex != -1),
            "find_image_whole(image %d, tolerance %d, from %d %d): %d %d, reference %d %d", i, tolerance, sx, sy, x, y,
            ex, ey);
      /* Near matches: misses from none to every pixel of the small image, and its count at the answer. */
      const int32_t misses = below(5) == 0 ? 0x7FFFFFFF : below(6);
      const int32_t near_found = tamblin_find_image_near(big, big_size, small, small_size, tolerance, transparent,
                                                         has_transparent, misses, sx, sy, &x, &y);
      ref_find_image_near(big, big_size, small, small_size, tolerance, transparent, has_transparent, misses, sx, sy,
                          &ex, &ey);
      check(x == ex && y == ey && near_found == (ex != -1),
            "find_image_near(image %d, tolerance %d, misses %d, from %d %d): %d %d, reference %d %d", i, tolerance,
            misses, sx, sy, x, y, ex, ey);
      /* Counts misses at the reference's answer when there is one, otherwise at a random place. */
      const int32_t cx = ex != -1 ? ex : below(width + 2), cy = ex != -1 ? ey : below(height + 2);
      const int32_t expected_count = ref_count_misses(big, big_size, small, small_size, cx, cy, tolerance, transparent,
                                                      has_transparent);
      check(tamblin_count_misses(big, big_size, small, small_size, cx, cy, tolerance, transparent, has_transparent) ==
                expected_count,
            "count_misses(image %d at %d %d): reference %d", i, cx, cy, expected_count);
      /* Shares from a full match down to almost none. */
      const double share = (double[]){1.0, 0.95, 0.5, 0.3, 1e-9}[below(5)];
      check(tamblin_misses_for_share(small, small_size, transparent, has_transparent, share) ==
                ref_misses_for_share(small, small_size, transparent, has_transparent, share),
            "misses_for_share(image %d, %g)", i, share);
      /* The colour is read from a pixel of the big image, so it is present at least once. */
      const int32_t colour = ref_image_pixel(big, big_size, 1 + below(width), 1 + below(height));
      const int32_t colour_found = tamblin_find_colour(big, big_size, colour, tolerance, sx, sy, &x, &y);
      ref_find_colour(big, big_size, colour, tolerance, sx, sy, &ex, &ey);
      check(x == ex && y == ey && colour_found == (ex != -1), "find_colour(image %d, %06x, tolerance %d)", i, colour,
            tolerance);
    }
    free(big);
    free(small);
  }

  /* NULL with a size, NULL answer pointers: the failure value, nothing written where there is no room. */
  int32_t x = 5, y = 5, info[5] = {1, 1, 1, 1, 1};
  /* A null image with a nonzero size must fail with 0 and write -1 to both answers. */
  check(tamblin_find_image(NULL, 100, NULL, 0, 0, 0, 0, &x, &y) == 0 && x == -1 && y == -1, "find_image(NULL, 100)");
  check(tamblin_find_colour(NULL, 100, 0, 0, 0, 0, &x, &y) == 0, "find_colour(NULL, 100)");
  /* With x null, y must still be written. */
  check(tamblin_find_colour((const uint8_t*)"BM", 2, 0, 0, 0, 0, NULL, &y) == 0 && y == -1, "find_colour(x NULL)");
  check(tamblin_find_bytes_tolerant(NULL, 3, (const uint8_t*)"a", 1, 0, 0) == -1, "find_bytes(NULL, 3)");
  check(tamblin_get_image_pixel(NULL, 100, 1, 1) == -1, "get_image_pixel(NULL, 100)");
  tamblin_get_image_info(NULL, 100, info);
  /* A null image leaves the info zeroed; the first and last values are checked. */
  check(info[0] == 0 && info[4] == 0, "get_image_info(NULL, 100)");
  /* Null image and null info together must simply return. */
  tamblin_get_image_info(NULL, 0, NULL);
  tamblin_free(NULL);

  /* The extensions tell a failure from a miss. */
  check(tamblin_find_image_whole(NULL, 100, NULL, 0, 0, 0, 0, 0, 0, &x, &y) == TAMBLIN_FAILED &&
            tamblin_last_error_code() == TAMBLIN_ERROR_ARGUMENT && strstr(tamblin_last_error(), "big_image") != NULL,
        "find_image_whole(NULL, 100): %s", tamblin_last_error());
  /* A 2-byte "BM" is too short to hold an image, which counts as a miss, and the call leaves no
     error behind. */
  check(tamblin_find_image_whole((const uint8_t*)"BM", 2, NULL, 0, 0, 0, 0, 0, 0, &x, &y) == TAMBLIN_NOT_FOUND &&
            tamblin_last_error_code() == TAMBLIN_ERROR_NONE && tamblin_last_error()[0] == '\0',
        "find_image_whole of no image: a miss");

  /* A negative miss budget is an argument error, named in the message, and the answer is still set
     to -1. */
  check(tamblin_find_image_near((const uint8_t*)"BM", 2, NULL, 0, 0, 0, 0, -1, 0, 0, &x, &y) == TAMBLIN_FAILED &&
            tamblin_last_error_code() == TAMBLIN_ERROR_ARGUMENT && strstr(tamblin_last_error(), "misses") != NULL &&
            x == -1,
        "find_image_near with misses -1: %s", tamblin_last_error());
  /* Without a small image there is no pixel count to take a share of, so this fails rather than
     misses. */
  check(tamblin_misses_for_share((const uint8_t*)"BM", 2, 0, 0, 0.5) == TAMBLIN_FAILED &&
            tamblin_last_error_code() == TAMBLIN_ERROR_ARGUMENT,
        "misses_for_share of no image: %s", tamblin_last_error());
  {
    size_t small_size;
    /* A 4 by 5 image holds 20 pixels. */
    uint8_t* small = random_image(4, 5, 3, 3, &small_size);
    /* The share arrives whole as a double on 32-bit Windows too: 20 pixels, 0.9 leaves 2. */
    check(tamblin_misses_for_share(small, small_size, 0, 0, 0.9) == 2, "misses_for_share(20 pixels, 0.9)");
    /* Shares of 0 and 1.5 fall outside the accepted range and fail. */
    check(tamblin_misses_for_share(small, small_size, 0, 0, 0.0) == TAMBLIN_FAILED &&
              tamblin_misses_for_share(small, small_size, 0, 0, 1.5) == TAMBLIN_FAILED,
          "misses_for_share out of range");
    /* Searching an image inside itself leaves one candidate place; (1, 5) is accepted with no
       misses, while (1, 4) is refused as an argument error. */
    check(tamblin_count_misses(small, small_size, small, small_size, 1, 5, 0, 0, 0) == 0 &&
              tamblin_count_misses(small, small_size, small, small_size, 1, 4, 0, 0, 0) == TAMBLIN_FAILED &&
              tamblin_last_error_code() == TAMBLIN_ERROR_ARGUMENT,
          "count_misses at no candidate: %s", tamblin_last_error());
    free(small);
  }

  /* Every answer from one prepared search, as the single searches walk them. */
  {
    size_t big_size, small_size;
    /* A 23 by 9 image of two colours, and a 1 by 1 needle of 4 bytes per pixel. */
    uint8_t* big = random_image(23, 9, 3, 2, &big_size);
    uint8_t* small = random_image(1, 1, 4, 1, &small_size);
    const int32_t colour = ref_image_pixel(big, big_size, 1, 1);
    /* Writes the colour's three bytes into the needle's only pixel, from offset 58, so it matches
       the big image's pixel (1, 1). */
    small[58] = (uint8_t)(colour >> 16);
    small[59] = (uint8_t)(colour >> 8);
    small[60] = (uint8_t)colour;
    /* Room for 64 answers, each an x and y pair. */
    int32_t points[2 * 64];
    const int32_t count = tamblin_find_all_images_whole(big, big_size, small, small_size, 0, 0, 0, 0, 0, points, 64);
    int32_t walked = 0, sx = 0, sy = 0, wx, wy;
    /* Each single search starts from the previous answer, so it must step through exactly the
       points the prepared search listed, in the same order. */
    while (walked < 64 && tamblin_find_image_whole(big, big_size, small, small_size, 0, 0, 0, sx, sy, &wx, &wy) == 1) {
      check(walked < count && points[2 * walked] == wx && points[2 * walked + 1] == wy, "find_all_images_whole #%d",
            walked);
      sx = wx;
      sy = wy;
      ++walked;
    }
    /* The count must equal the walk and be positive, since pixel (1, 1) itself matches. */
    check(count == walked && count > 0, "find_all_images_whole: %d answers, walked %d", count, walked);
    /* A null answer buffer with room claimed for 4 is a failure, not zero answers. */
    check(tamblin_find_all_images_whole(big, big_size, small, small_size, 0, 0, 0, 0, 0, NULL, 4) == TAMBLIN_FAILED,
          "find_all_images_whole(points NULL)");
    /* The same with misses: a pixel of another colour lets every candidate match. */
    small[58] ^= 0x55;
    /* With one miss allowed, the changed one-pixel needle matches every one of the 23 * 9 = 207
       places, so the 64-answer buffer fills. */
    const int32_t near_count =
        tamblin_find_all_images_near(big, big_size, small, small_size, 0, 0, 0, 1, 0, 0, points, 64);
    walked = sx = sy = 0;
    while (walked < 64 &&
           tamblin_find_image_near(big, big_size, small, small_size, 0, 0, 0, 1, sx, sy, &wx, &wy) == 1) {
      check(walked < near_count && points[2 * walked] == wx && points[2 * walked + 1] == wy,
            "find_all_images_near #%d", walked);
      sx = wx;
      sy = wy;
      ++walked;
    }
    /* Exactly 64: the answers stop at the buffer's capacity. */
    check(near_count == walked && near_count == 64, "find_all_images_near: %d answers, walked %d", near_count, walked);
    int32_t rx, ry;
    /* With no misses the changed needle may or may not occur in the picture, so the reference
       decides. */
    ref_find_image_near(big, big_size, small, small_size, 0, 0, 0, 0, 0, 0, &rx, &ry);
    /* With room for one answer, the prepared search finds one exactly when the reference's single
       search does. */
    check((tamblin_find_all_images_near(big, big_size, small, small_size, 0, 0, 0, 0, 0, 0, points, 1) == 1) ==
              (rx != -1),
          "find_all_images_near without misses");
    free(big);
    free(small);
  }

  /* Image files through the library's one reader: a 2 x 1 PNG, its second pixel of alpha 0. */
  {
    static const uint8_t png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
        0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xe0, 0x12, 0x91, 0xfb, 0xcf, 0xc8, 0xc4, 0xcc, 0x00, 0x00,
        0x06, 0xa4, 0x01, 0x42, 0x43, 0x00, 0x41, 0xca, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
        0x60, 0x82};
    /* Sentinels, so the checks see that the calls wrote their outputs. */
    int32_t alpha = -1, chosen = 0, has_chosen = 0;
    size_t size = 0, needle_size = 0;
    /* A limit of 0 lets the 2-pixel image load, so it sets no cap here. */
    uint8_t* image = tamblin_load_image(png, sizeof png, 0, &alpha, &size);
    check(image != NULL && alpha == 1 && tamblin_get_image_pixel(image, size, 1, 1) == 0x001E140A &&
              tamblin_get_image_pixel(image, size, 2, 1) == 0x00030201,
          "load_image of a PNG: %s", tamblin_last_error());
    /* Alpha-0 pixels get a chosen colour; the second pixel must read back as that colour, which
       differs from the first pixel's. */
    uint8_t* needle = tamblin_alpha_needle(image, size, 0, 0, &chosen, &has_chosen, &needle_size);
    check(needle != NULL && has_chosen == 1 && tamblin_get_image_pixel(needle, needle_size, 2, 1) == chosen &&
              chosen != 0x001E140A,
          "alpha_needle: %s", tamblin_last_error());
    /* Library allocations go back through tamblin_free, not free. */
    tamblin_free(needle);
    tamblin_free(image);
    /* The limit is a 64-bit argument: it must arrive whole on 32-bit Windows too. */
    check(tamblin_load_image(png, sizeof png, 1, &alpha, &size) == NULL &&
              tamblin_last_error_code() == TAMBLIN_ERROR_TOO_LARGE && size == 0,
          "load_image over the pixel limit: %s", tamblin_last_error());
    /* A limit of 2^32 + 2, above the 32-bit range, that must still admit the 2-pixel image. */
    image = tamblin_load_image(png, sizeof png, 0x100000002ull, &alpha, &size);
    check(image != NULL, "load_image under a 64-bit limit: %s", tamblin_last_error());
    tamblin_free(image);
    /* Bytes that are no image file give the image-file error. */
    check(tamblin_load_image((const uint8_t*)"not an image", 12, 0, &alpha, &size) == NULL &&
              tamblin_last_error_code() == TAMBLIN_ERROR_IMAGE_FILE,
          "load_image of text: %s", tamblin_last_error());
  }
  check(tamblin_version() == 0x00010000, "version %08x", (unsigned)tamblin_version());
}

/* Windows of known pixels. */
typedef struct {
  /* Zero paints the known picture; anything else fills the window with colour. */
  int solid;           /* 0: the known picture; else one colour */
  COLORREF colour;
} Look;

/* A red 8 by 6 block at client x 20 to 27, y 10 to 15; everywhere else a gradient with blue always
   0x80, so known(2, 3) is RGB(6, 15, 0x80) and pure green never occurs. */
static COLORREF known(int x, int y) {
  if (x >= 20 && x < 28 && y >= 10 && y < 16) return RGB(255, 0, 0);
  return RGB((x * 3) & 0xFF, (y * 5) & 0xFF, 0x80);
}

/* The look comes from the window's user data; a null look paints the known picture. */
static void paint(HWND window, HDC dc) {
  const Look* look = (const Look*)GetWindowLongPtrA(window, GWLP_USERDATA);
  RECT client;
  GetClientRect(window, &client);
  const int w = client.right, h = client.bottom;
  /* Pixels are packed as 0x00RRGGBB, the in-memory order of a 32-bit DIB. */
  uint32_t* pixels = malloc((size_t)w * (size_t)h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = look != NULL && look->solid ? look->colour : known(x, y);
      pixels[y * w + x] = ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c);
    }
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  /* A negative height makes the DIB top-down, so row 0 is the client area's top row. */
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  SetDIBitsToDevice(dc, 0, 0, (DWORD)w, (DWORD)h, 0, 0, 0, (UINT)h, pixels, &info, DIB_RGB_COLORS);
  free(pixels);
}

static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    /* Stores the look before any paint can arrive, then falls through so the default procedure
       completes the creation. */
    case WM_NCCREATE:
      SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)((CREATESTRUCTA*)lParam)->lpCreateParams);
      break;
    /* Nothing is erased; paint covers every pixel. */
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      paint(window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    /* Draws the same picture into a DC handed in by the caller, for anything that asks the window
       to print its client area. */
    case WM_PRINTCLIENT: paint(window, (HDC)wParam); return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

/* Drains the queue, then waits 20 ms, three times over, so pending paints and redraws can happen. */
static void pump(void) {
  for (int round = 0; round < 3; ++round) {
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(20);
  }
}

/* A topmost popup without a frame, so its client area is its whole window; showing without
   activating leaves the focus where it was. */
static HWND open_window(int left, int top, int w, int h, const Look* look, int show) {
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "TamblinCClient", "c client", WS_POPUP, left, top, w, h, NULL, NULL,
                                GetModuleHandleA(NULL), (void*)look);
  if (show) {
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
  }
  pump();
  return window;
}

/* Until the screen shows colour at (x, y), at most some five seconds. */
static int wait_for(int x, int y, COLORREF colour) {
  /* Returns 1 as soon as the screen pixel reads as colour, otherwise 0 after 250 tries, each with
     a pump. */
  for (int i = 0; i < 250; ++i) {
    if (tamblin_get_screen_pixel(x, y, NULL, 0) == (int32_t)colour) return 1;
    pump();
  }
  return 0;
}

/* The pixels of an image against the known picture at client offset (dx, dy). */
static int shows_known(const uint8_t* image, size_t size, int w, int h, int dx, int dy) {
  /* Image pixels are addressed from 1, so offset (x, y) is read at (x + 1, y + 1) and compared
     with known(x + dx, y + dy). */
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (tamblin_get_image_pixel(image, size, x + 1, y + 1) != (int32_t)known(x + dx, y + dy)) return 0;
  return 1;
}

/* Two empty buffers count as equal without calling memcmp. */
static int same_bytes(const uint8_t* a, size_t an, const uint8_t* b, size_t bn) {
  return an == bn && (an == 0 || memcmp(a, b, an) == 0);
}

static void screen_functions(void) {
  WNDCLASSA windowClass;
  memset(&windowClass, 0, sizeof windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(NULL);
  windowClass.lpszClassName = "TamblinCClient";
  /* The window class every open_window call uses. */
  RegisterClassA(&windowClass);

  /* The known window's screen place and size. */
  const int left = 300, top = 200, w = 64, h = 48;
  Look picture = {0, 0};
  HWND shown = open_window(left, top, w, h, &picture, 1);
  /* Waits on the bottom-right pixel before any capture reads the window. */
  check(wait_for(left + w - 1, top + h - 1, known(w - 1, h - 1)), "the known window is shown");

  check(tamblin_get_colour_depth() == ref_colour_depth(), "get_colour_depth %d", tamblin_get_colour_depth());

  /* Region captures, as the class makes them, of the window's pixels. */
  size_t size = 1, ref_size;
  /* A null window with 0 means screen coordinates. */
  uint8_t* image = tamblin_capture_region(left, top, w, h, NULL, 0, &size);
  uint8_t* expected = ref_capture_region(left, top, w, h, NULL, 0, &ref_size);
  check(image != NULL && shows_known(image, size, w, h, 0, 0), "capture_region shows the known picture");
  /* The bytes must equal the reference capture's, header and padding included. */
  check(same_bytes(image, size, expected, ref_size), "capture_region: the class's bytes");
  tamblin_free(image);
  free(expected);
  /* With the window and 1, the region is in the window's client coordinates: (2, 3) is client
     offset 2, 3. */
  image = tamblin_capture_region(2, 3, 10, 8, shown, 1, &size);
  check(image != NULL && shows_known(image, size, 10, 8, 2, 3), "capture_region in the window's client terms");
  tamblin_free(image);
  /* A negative width fails, yet still returns the 58-byte header with no pixels. */
  image = tamblin_capture_region(0, 0, -5, 10, NULL, 0, &size);
  check(image != NULL && size == 58 && image[0] == 'B', "a failed capture_region: the bare prefix (%u bytes)",
        (unsigned)size);
  /* The class's answer, and the reason beside it; a picture clears it. */
  check(tamblin_last_error_code() == TAMBLIN_ERROR_CAPTURE && strstr(tamblin_last_error(), "empty") != NULL,
        "a failed capture_region says why: %s", tamblin_last_error());
  tamblin_free(image);
  image = tamblin_capture_region(left, top, 4, 4, NULL, 0, &size);
  /* A capture that succeeds clears the error left by the failed one. */
  check(image != NULL && size > 58 && tamblin_last_error_code() == TAMBLIN_ERROR_NONE,
        "a capture_region after it: no error left (%s)", tamblin_last_error());
  tamblin_free(image);
  /* Without a size pointer the capture returns null. */
  check(tamblin_capture_region(0, 0, 4, 4, NULL, 0, NULL) == NULL, "capture_region without size");

  /* Client (21, 11) lies inside the red block. */
  check(tamblin_get_screen_pixel(left + 21, top + 11, NULL, 0) == (int32_t)RGB(255, 0, 0), "get_screen_pixel");
  check(tamblin_get_screen_pixel(21, 11, shown, 1) == (int32_t)RGB(255, 0, 0), "get_screen_pixel, client terms");

  /* Searches in a region and in the window: needles cut from each (the window's capture has the
     display's depth, the region's 24 bits), and the red block. */
  int32_t x, y, found;
  /* A 6 by 4 cut-out at client offset (30, 20). */
  image = tamblin_capture_region(left + 30, top + 20, 6, 4, NULL, 0, &size);
  found = tamblin_find_image_in_region(image, size, left, top, w, h, 0, 0, 0, NULL, &x, &y);
  /* The answer is the match's left column and bottom row, counted from 1: column 30 + 1 = 31, and
     rows 20 to 23 end at row 23 + 1 = 24. */
  check(found == 1 && x == 31 && y == 24, "find_image_in_region: %d (%d, %d)", found, x, y);
  found = tamblin_find_image_in_region(image, size, 0, 0, w, h, 0, 0, 0, shown, &x, &y);
  check(found == 1 && x == 31 && y == 24, "find_image_in_region, client terms: %d (%d, %d)", found, x, y);
  /* Starting at the only answer finds nothing more: the start place itself is passed over. */
  found = tamblin_find_image_in_region(image, size, left, top, w, h, 0, 31, 24, NULL, &x, &y);
  check(found == 0 && x == -1 && y == -1, "find_image_in_region after its only place: %d (%d, %d)", found, x, y);
  tamblin_free(image);
  /* The same cut-out from the window's own capture, which has the display's depth rather than 24
     bits. */
  image = tamblin_capture_window(shown, 30, 20, 6, 4, 0, &size);
  check(image != NULL && shows_known(image, size, 6, 4, 30, 20), "capture_window of a cut-out");
  found = tamblin_find_image_in_window(shown, image, size, 0, 0, 0, 0, 0, 0, 0, &x, &y);
  check(found == 1 && x == 31 && y == 24, "find_image_in_window: %d (%d, %d)", found, x, y);
  /* A null needle with a size is a miss, returning 0, not a failure. */
  found = tamblin_find_image_in_region(NULL, 10, left, top, w, h, 0, 0, 0, NULL, &x, &y);
  check(found == 0 && x == -1, "find_image_in_region(NULL, 10)");
  found = tamblin_find_image_whole_in_window(shown, image, size, 0, 0, 0, 0, 0, 0, 0, 0, 0, &x, &y);
  check(found == 1 && x == 31 && y == 24, "find_image_whole_in_window: %d (%d, %d)", found, x, y);
  found = tamblin_find_image_whole_in_region(image, size, left, top, w, h, 0, 0x123456, 1, 0, 0, NULL, &x, &y);
  check(found == 1 && x == 31 && y == 24, "find_image_whole_in_region: %d (%d, %d)", found, x, y);
  found = tamblin_find_image_whole_in_region(image, size, left, top, w, h, 0, 0, 0, 31, 24, NULL, &x, &y);
  check(found == 0 && x == -1 && y == -1, "find_image_whole_in_region after its only place");
  /* A capture that fails is a failure, not a miss. */
  found = tamblin_find_image_whole_in_window((HWND)(intptr_t)0x7FFF0, image, size, 0, 0, 0, 0, 0, 0, 0, 0, 0, &x, &y);
  check(found == TAMBLIN_FAILED && tamblin_last_error_code() == TAMBLIN_ERROR_CAPTURE && x == -1,
        "find_image_whole_in_window of no window: %d (%s)", found, tamblin_last_error());
  /* Two pixels of the cut-out changed outright: found with two misses, not with one. */
  image[58] ^= 0xFF;
  /* Offset 58 is the first pixel's first byte and size - 3 a byte of the last pixel, so two pixels
     change. */
  image[size - 3] ^= 0xFF;
  /* Two misses allowed finds the changed cut-out; one is not enough. */
  found = tamblin_find_image_near_in_window(shown, image, size, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, &x, &y);
  check(found == 1 && x == 31 && y == 24, "find_image_near_in_window: %d (%d, %d)", found, x, y);
  found = tamblin_find_image_near_in_window(shown, image, size, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, &x, &y);
  check(found == 0 && x == -1 && y == -1, "find_image_near_in_window with one miss: %d (%d, %d)", found, x, y);
  found = tamblin_find_image_near_in_region(image, size, left, top, w, h, 0, 0, 0, 2, 0, 0, NULL, &x, &y);
  check(found == 1 && x == 31 && y == 24, "find_image_near_in_region: %d (%d, %d)", found, x, y);
  /* In client terms, starting at the only answer again finds nothing. */
  found = tamblin_find_image_near_in_region(image, size, 0, 0, w, h, 0, 0, 0, 2, 31, 24, shown, &x, &y);
  check(found == 0 && x == -1, "find_image_near_in_region after its only place, client terms: %d", found);
  /* A negative miss budget fails before any capture. */
  found = tamblin_find_image_near_in_region(image, size, left, top, w, h, 0, 0, 0, -1, 0, 0, NULL, &x, &y);
  check(found == TAMBLIN_FAILED && tamblin_last_error_code() == TAMBLIN_ERROR_ARGUMENT,
        "find_image_near_in_region with misses -1: %d (%s)", found, tamblin_last_error());
  found = tamblin_find_image_near_in_window((HWND)(intptr_t)0x7FFF0, image, size, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, &x, &y);
  check(found == TAMBLIN_FAILED && tamblin_last_error_code() == TAMBLIN_ERROR_CAPTURE,
        "find_image_near_in_window of no window: %d (%s)", found, tamblin_last_error());
  tamblin_free(image);
  /* 0x0000FF is red as a COLORREF; the first hit is column 20 + 1 = 21 on the block's bottom row
     15 + 1 = 16, so the search starts from the bottom row. */
  found = tamblin_find_colour_in_region(0x0000FF, left, top, w, h, 0, 0, 0, NULL, &x, &y);
  check(found == 1 && x == 21 && y == 16, "find_colour_in_region: %d (%d, %d)", found, x, y);
  found = tamblin_find_colour_in_window(shown, 0x0000FF, 0, 0, 0, 0, 0, 0, 0, &x, &y);
  check(found == 1 && x == 21 && y == 16, "find_colour_in_window: %d (%d, %d)", found, x, y);
  found = tamblin_find_colour_in_window(shown, 0x0000FF, 0, 0, 0, 0, 0, 21, 16, &x, &y);
  /* From (21, 16) the next hit is the pixel to its right on the same row. */
  check(found == 1 && x == 22 && y == 16, "find_colour_in_window from (21, 16): %d (%d, %d)", found, x, y);
  /* Pure green cannot appear, since every picture pixel has blue 0x80 or is red. */
  found = tamblin_find_colour_in_window(shown, 0x00FF00, 0, 0, 0, 0, 0, 0, 0, &x, &y);
  check(found == 0 && x == -1 && y == -1, "find_colour_in_window of an absent colour");
  /* Window pixels are also counted from 1: (22, 12) is client (21, 11), inside the block. */
  check(tamblin_get_window_pixel(shown, 22, 12) == (int32_t)RGB(255, 0, 0), "get_window_pixel");
  /* Column 0 lies outside when columns start at 1. */
  check(tamblin_get_window_pixel(shown, 0, 1) == -1, "get_window_pixel outside");

  /* A covered window: the screen shows the cover, the window's own capture its picture. */
  Look green = {1, RGB(0, 255, 0)};
  /* A green topmost window 10 pixels larger on every side, opened later, so it lies over the known
     window. */
  HWND cover = open_window(left - 10, top - 10, w + 20, h + 20, &green, 1);
  check(wait_for(left + 5, top + 5, RGB(0, 255, 0)), "the cover is shown");
  /* The window's own capture still holds the known picture under the cover. */
  image = tamblin_capture_window(shown, 0, 0, 0, 0, 0, &size);
  expected = ref_capture_window(shown, 0, 0, 0, 0, 0, &ref_size);
  check(image != NULL && shows_known(image, size, w, h, 0, 0), "capture_window of a covered window");
  check(same_bytes(image, size, expected, ref_size), "capture_window: the class's bytes");
  tamblin_free(image);
  free(expected);
  /* The screen region now shows the cover, so the red block is not found there. */
  check(tamblin_find_colour_in_region(0x0000FF, left, top, w, h, 0, 0, 0, NULL, &x, &y) == 0,
        "the covered red block is not on the screen");
  DestroyWindow(cover);

  /* A hidden window: no capture until prepare_window shows it off-screen; put back after. */
  HWND hidden = open_window(400, 300, w, h, &picture, 0);
  /* A hidden window cannot be captured: null comes back and size is set to 0. */
  check(tamblin_capture_window(hidden, 0, 0, 0, 0, 0, &size) == NULL && size == 0, "capture_window of a hidden window");
  check(tamblin_last_error_code() == TAMBLIN_ERROR_CAPTURE && strstr(tamblin_last_error(), "hidden") != NULL,
        "capture_window of a hidden window says why: %s", tamblin_last_error());
  /* Showing the hidden window for capture returns 1; a second call finds it already prepared and
     returns 0. */
  check(tamblin_prepare_window(hidden, 0) == 1, "prepare_window");
  pump();
  image = tamblin_capture_window(hidden, 0, 0, 0, 0, 0, &size);
  check(image != NULL && shows_known(image, size, w, h, 0, 0), "capture_window of the prepared window");
  tamblin_free(image);
  check(tamblin_prepare_window(hidden, 0) == 0, "prepare_window twice");
  /* Restoring returns 1 and puts the window back hidden at (400, 300); a second restore finds
     nothing listed and returns 0. */
  check(tamblin_prepare_window(hidden, 1) == 1, "prepare_window restore");
  pump();
  RECT rect;
  GetWindowRect(hidden, &rect);
  check(!IsWindowVisible(hidden) && rect.left == 400 && rect.top == 300, "hidden again at its place");
  check(tamblin_prepare_window(hidden, 1) == 0, "restore of a window not listed");
  check(tamblin_capture_window(hidden, 0, 0, 0, 0, 0, NULL) == NULL, "capture_window without size");
  DestroyWindow(hidden);

  /* Text in a colour of its own, on the window; then left-out values and NULLs. */
  pump();
  tamblin_draw_text(shown, 2, 2, "TAMBLIN", 0x00FF00, 1, 30, 1, "Arial", 1, 0, 0);
  /* Empty and null text must return without drawing anything. */
  tamblin_draw_text(shown, 2, 2, "", 0, 0, 0, 0, NULL, 0, 0, 0);
  tamblin_draw_text(shown, 2, 2, NULL, 0, 0, 0, 0, NULL, 0, 0, 0);
  /* Flushes batched GDI drawing so the text reaches the screen. */
  GdiFlush();
  /* Waits up to 100 pumps for green to show in the region. */
  for (int i = 0; i < 100 && tamblin_find_colour_in_region(0x00FF00, left, top, w, h, 0, 0, 0, NULL, &x, &y) == 0; ++i)
    pump();
  int32_t green_pixels = 0;
  /* Only the top 34 rows of the window are captured. */
  image = tamblin_capture_region(left, top, w, 34, NULL, 0, &size);
  int32_t from_x = 0, from_y = 0;
  /* Counts green pixels by starting each search from the last hit, stopping at 10,000. */
  while (tamblin_find_colour(image, size, 0x00FF00, 0, from_x, from_y, &x, &y) == 1 && green_pixels < 10000) {
    ++green_pixels;
    from_x = x;
    from_y = y;
  }
  tamblin_free(image);
  check(green_pixels > 20, "draw_text drew %d green pixels", green_pixels);
  DestroyWindow(shown);
}

int main(void) {
  portable_functions();
  screen_functions();
  /* The pointer size tells the 32-bit build from the 64-bit one in the summary. */
  printf("%d checks, %d failed (%s)\n", checks, failures, sizeof(void*) == 4 ? "i686" : "x86_64");
  /* Any failed check makes the exit code 1. */
  return failures == 0 ? 0 : 1;
}
