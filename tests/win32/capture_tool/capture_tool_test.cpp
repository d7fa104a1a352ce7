// The live-screen subcommands of recognise, run as a separate process against a test window.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "recognition/win32/recognition_object.hpp"
#include "tests/win32/capture/capture_checks.hpp"
#include "tests/win32/support/child_process.hpp"

namespace {

using namespace capture_test;
using tamblin::识图1类;

// The fixture puts this title on the test window, so subcommands can name it by title rather than
// by handle.
constexpr const char* kTitle = "Tamblin recognise test";

// Wine's PrintWindow reaches a window of another process without its picture (the print comes
// back black), while Windows renders it. The tool is such another process, so what a window
// capture of the test window holds is checked on Windows only; its shape is checked everywhere.
bool printsAcrossProcesses() {
  // Under Wine, ntdll exports wine_get_version. Its absence is taken to mean Windows, where one
  // process can print another's window.
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") == nullptr;
}

struct ToolRun {
  DWORD status = 0;
  // Keeping the two streams in one string lets a test compare error lines and results against a
  // single expected text.
  std::string out;  // stdout, then stderr
};

ToolRun recognise(const std::vector<std::string>& args) {
  // The executable and every argument are quoted, so titles with spaces such as kTitle reach the
  // tool as one argument.
  std::string command = child_process::quoted(child_process::windowsPath(RECOGNISE_EXE));
  for (const std::string& arg : args) command += " " + child_process::quoted(arg);
  // The window under test lives on this thread: its messages keep flowing while the tool runs.
  const child_process::Ran ran = child_process::run(command, "", [] { pump(1); });
  // A status of 999 is taken to mean the process never started.
  if (ran.status == 999) ADD_FAILURE() << "cannot start " << command;
  return {ran.status, ran.out + ran.err};
}

std::string tempFile(const char* name) {
  char directory[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  // The process ID keeps concurrent test processes apart, e.g. "tamblin-1234-region.bmp".
  return std::string(directory) + "tamblin-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

ByteArray readBytes(const std::string& path) {
  ByteArray bytes;
  // A file that cannot be opened gives an empty array, which then fails the size and content
  // checks.
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(file);
  }
  return bytes;
}

std::string hexHandle(HWND window) {
  char text[32];
  // The handle is written as 0x followed by uppercase hex, the form the tool accepts, e.g. 0x1234.
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  return text;
}


// Files as an image editor saves them, of a picture given pixel by pixel (RGBA).
using Rgba = std::array<std::uint8_t, 4>;
using Painter = std::function<Rgba(int x, int y)>;

void put32(std::string& out, std::uint32_t v, bool bigEndian) {
  // The four bytes of v go out least significant first, or most significant first when bigEndian
  // is set. BMP fields use the first order; PNG lengths, CRCs and sizes use the second.
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// A standard 24-bit BMP with a 54-byte header, rows bottom-up.
std::string bmpOf(int width, int height, const Painter& paint) {
  // Each row is padded to a multiple of four bytes: a width of 6 gives 18 bytes, padded to 20.
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string out = "BM";
  put32(out, 54 + stride * height, false);
  put32(out, 0, false);
  put32(out, 54, false);
  put32(out, 40, false);
  put32(out, width, false);
  put32(out, height, false);
  // One plane in the low half and 24 bits per pixel in the high half of the same 32-bit word.
  put32(out, 1 | 24 << 16, false);
  // Compression, image size, the two resolutions and both colour counts, all zero.
  for (int i = 0; i < 6; ++i) put32(out, 0, false);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = paint(x, y);
      // BMP stores each pixel as blue, green, red.
      out += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
    }
    out.append(static_cast<std::size_t>(stride - width * 3), '\0');
  }
  return out;
}

std::uint32_t crc32(const std::string& bytes) {
  // Bitwise CRC-32 with the reflected polynomial, as PNG chunks require over their type and data.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// An RGBA PNG, its data in stored (uncompressed) deflate blocks.
std::string pngOf(int width, int height, const Painter& paint) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    // Each scanline starts with filter type 0 (none), so the raw bytes are the pixels themselves.
    raw += '\0';
    for (int x = 0; x < width; ++x) {
      const Rgba p = paint(x, y);
      raw.append(reinterpret_cast<const char*>(p.data()), 4);
    }
  }
  std::string zlib = "\x78\x01";
  // Adler-32 of the uncompressed data, a and b kept modulo 65521, as the zlib trailer requires.
  std::uint32_t a = 1, b = 0;
  for (const char c : raw) {
    a = (a + static_cast<std::uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block holds at most 65535 bytes. Only the last block gets the final flag, so 70000
  // raw bytes become blocks of 65535 and 4465.
  for (std::size_t at = 0; at < raw.size(); at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    zlib += static_cast<char>(at + n == raw.size() ? 1 : 0);
    // LEN, then its one's complement NLEN, both little-endian.
    zlib += {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(~n), static_cast<char>(~n >> 8)};
    zlib += raw.substr(at, n);
  }
  put32(zlib, b << 16 | a, true);
  const auto chunk = [](const std::string& kind, const std::string& data) {
    std::string out;
    put32(out, static_cast<std::uint32_t>(data.size()), true);
    out += kind + data;
    put32(out, crc32(kind + data), true);
    return out;
  };
  std::string header;
  put32(header, static_cast<std::uint32_t>(width), true);
  put32(header, static_cast<std::uint32_t>(height), true);
  // Bit depth 8, colour type 6 (RGBA), then zero compression, filter and interlace methods.
  header += {8, 6, 0, 0, 0};
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", "");
}

void writeText(const std::string& path, const std::string& bytes) {
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// The test window's picture from client pixel (left, top) on.
Painter windowCut(int left, int top) {
  // The cut is fully opaque, alpha 255, with (x, y) counted from (left, top) of the window's
  // picture.
  return [left, top](int x, int y) {
    const COLORREF c = knownPicture(left + x, top + y);
    return Rgba{GetRValue(c), GetGValue(c), GetBValue(c), 255};
  };
}

class RecogniseTool : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWindowTextA(window.get(), kTitle);
    ASSERT_TRUE(window.waitUntilShown());
  }
  void TearDown() override {
    for (const std::string& file : files) DeleteFileA(file.c_str());
  }
  std::string file(const char* name) {
    files.push_back(tempFile(name));
    return files.back();
  }
  // A frameless 37 by 23 client at screen (640, 420); its window rectangle is its client
  // rectangle.
  PatternWindow window{640, 420, 37, 23};
  识图1类 recognition;
  std::vector<std::string> files;
};

TEST_F(RecogniseTool, CapturesWriteTheImageAndPrintItsLength) {
  const std::string region = file("region.bmp");
  // The height is left out. The header check expects 22 rows, the 23 of the client less the
  // starting row 1.
  ToolRun run = recognise({"capture-region", region, "--window", kTitle, "--x", "2", "--y", "1", "--width", "9"});
  EXPECT_EQ(run.status, 0u) << run.out;
  const ByteArray regionBytes = readBytes(region);
  // Standard output is the byte count of the written file, then CRLF.
  EXPECT_EQ(run.out, std::to_string(regionBytes.size()) + "\r\n");
  expectHeader(regionBytes, 9, 22, 24);
  expectPicture(regionBytes, window, 2, 1);

  const POINT origin = window.screenPoint(0, 0);
  const std::string screen = file("screen.bmp");
  run = recognise({"capture-region", screen, "--x", std::to_string(origin.x), "--y", std::to_string(origin.y),
                   "--width", "37", "--height", "23"});
  EXPECT_EQ(run.status, 0u) << run.out;
  // The tool's screen capture of the client rectangle must equal, byte for byte, what this
  // process's class captures with the window.
  EXPECT_EQ(readBytes(screen), recognition.captureRegion(0, 0, 0, 0, window.get()));

  const std::string client = file("client.bmp");
  run = recognise({"capture-window", hexHandle(window.get()), client, "--x", "3", "--width", "5", "--height", "4"});
  EXPECT_EQ(run.status, 0u) << run.out;
  const ByteArray clientBytes = readBytes(client);
  EXPECT_EQ(run.out, std::to_string(clientBytes.size()) + "\r\n");
  expectHeader(clientBytes, 5, 4, recognition.getColourDepth());
  if (printsAcrossProcesses()) {
    // With y left out, the tool's window capture is compared with the class's capture at y 0.
    EXPECT_EQ(clientBytes, recognition.captureWindow(window.get(), 3, 0, 5, 4));
  }

  const std::string nothing = file("nothing.bmp");
  // A negative width still writes a 58-byte file and prints 58, with status 1 and not the usage
  // status 2.
  run = recognise({"capture-region", nothing, "--width", "-5"});
  EXPECT_EQ(run.status, 1u) << run.out;
  EXPECT_EQ(run.out, "58\r\n");
  EXPECT_EQ(readBytes(nothing).size(), 58u);
}

TEST_F(RecogniseTool, PrepareCapturesAHiddenWindowAndPutsItBack) {
  ShowWindow(window.get(), SW_HIDE);
  pump();
  const std::string plain = file("plain.bmp");
  // Without --prepare, capturing the hidden window fails: status 1 and a length of 0.
  ToolRun run = recognise({"capture-window", kTitle, plain});
  EXPECT_EQ(run.status, 1u) << run.out;
  EXPECT_EQ(run.out, "0\r\n");

  const std::string prepared = file("prepared.bmp");
  run = recognise({"capture-window", kTitle, prepared, "--prepare"});
  EXPECT_EQ(run.status, 0u) << run.out;
  const ByteArray bytes = readBytes(prepared);
  expectHeader(bytes, 37, 23, recognition.getColourDepth());
  if (printsAcrossProcesses()) {
    expectPicture(bytes, window, 0, 0);
  }
  pump();
  // After --prepare the window must be hidden again and back at (640, 420).
  EXPECT_FALSE(IsWindowVisible(window.get()));
  RECT rect{};
  GetWindowRect(window.get(), &rect);
  EXPECT_EQ(rect.left, 640);
  EXPECT_EQ(rect.top, 420);
}

TEST_F(RecogniseTool, PixelsAndSearches) {
  // In the COLORREF layout red sits in the low byte, so this is pure red.
  const std::string red = "0x" + std::string("000000FF");
  struct Case {
    std::vector<std::string> args;
    DWORD status;
    std::string out;
    bool printsTheWindow = false;
  };
  const std::string needle = file("needle.bmp");
  // The needle is the tool's own window capture of 6 by 3 pixels from client (5, 4).
  ASSERT_EQ(recognise({"capture-window", kTitle, needle, "--x", "5", "--y", "4", "--width", "6", "--height", "3"}).status,
            0u);
  const POINT origin = window.screenPoint(0, 0);
  char expected[16];
  // The text the tool prints for a pixel is COLORREF hex with eight digits; here it is for client
  // pixel (4, 3).
  std::snprintf(expected, sizeof expected, "0x%08X", static_cast<unsigned>(window.at(4, 3)));
  const Case cases[] = {
      {{"colour-depth"}, 0, std::to_string(recognition.getColourDepth())},
      {{"window-pixel", kTitle, "5", "4"}, 0, expected, true},
      {{"window-pixel", kTitle, "0", "4"}, 1, "-1"},
      {{"screen-pixel", "4", "3", "--window", kTitle, "--client"}, 0, expected},
      {{"screen-pixel", std::to_string(origin.x + 4), std::to_string(origin.y + 3)}, 0, expected},
      {{"find-colour-in-window", kTitle, red}, 0, "21 16", true},
      {{"find-colour-in-window", kTitle, red, "--start", "21,16"}, 0, "22 16", true},
      {{"find-colour-in-region", red, "--window", kTitle}, 0, "21 16"},
      {{"find-colour-in-region", red, "--x", std::to_string(origin.x), "--y", std::to_string(origin.y), "--width",
        "37", "--height", "23"},
       0,
       "21 16"},
      {{"find-image-in-window", kTitle, needle}, 0, "6 7", true},
      {{"find-image-in-window", kTitle, needle, "--x", "2", "--y", "1"}, 0, "4 6", true},
      {{"find-image-in-window", kTitle, needle, "--tolerance", "3", "--start", "6,7"}, 1, "-1 -1", true},
  };
  for (const Case& c : cases) {
    // Cases that read the window through a print of another process run only on Windows.
    if (c.printsTheWindow && !printsAcrossProcesses()) continue;
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    const ToolRun run = recognise(c.args);
    EXPECT_EQ(run.status, c.status) << shown << "-> " << run.out;
    EXPECT_EQ(run.out, c.out + "\r\n") << shown;
  }
}

TEST_F(RecogniseTool, BadWindowsAndArgumentsAreUsageErrors) {
  // Each case is a usage error: an unknown title, a missing output file, --client with no window,
  // and a colour given as a word.
  const std::vector<std::string> bad[] = {
      {"window-pixel", "no window has this title", "1", "1"},
      {"capture-window", kTitle},
      {"screen-pixel", "1", "1", "--client"},
      {"find-colour-in-window", kTitle, "red"},
  };
  for (const auto& args : bad) {
    const ToolRun run = recognise(args);
    EXPECT_EQ(run.status, 2u) << args[0] << ": " << run.out;
    // rfind at position 0 tests only that the text starts with the prefix.
    EXPECT_EQ(run.out.rfind("recognise: ", 0), 0u) << run.out;
  }
}

// A capture that gives no picture is an error naming what failed, never "-1 -1" (not found): a
// handle that names no window, a window that is gone or hidden, a region of nothing or off every
// screen, a picture too large to hold.
TEST_F(RecogniseTool, FailedCapturesAreErrorsNotMisses) {
  const std::string needle = file("needle.bmp");
  writeText(needle, bmpOf(3, 2, windowCut(5, 4)));
  const std::string red = "0x000000FF";
  // A window created and destroyed at once leaves a handle that names no window.
  HWND gone = CreateWindowExA(0, "STATIC", "gone", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  std::vector<Case> cases = {
      {{"find-colour-in-window", "0x1234", red}, "cannot capture window 0x1234: not a window"},
      {{"find-image-in-window", hexHandle(gone), needle, needle}, "not a window"},
      {{"find-image-in-region", needle, "--window", "0x1234", "--whole"}, "not a window"},
      {{"find-colour-in-region", red, red}, "empty"},
      {{"find-image-in-region", needle, "--x", "-90000", "--y", "5", "--width", "40", "--height", "30"},
       "off every screen"},
  };
  // A 32-bit process cannot hold the picture of 20000 x 20000 pixels (1.2 GB); a 64-bit one can.
  // That failure is the program's, not the arguments': capture-region reports it too.
  if (sizeof(void*) == 4) {
    cases.push_back({{"find-colour-in-region", red, "--width", "20000", "--height", "20000"}, "20000x20000"});
    cases.push_back({{"capture-region", file("huge.bmp"), "--width", "20000", "--height", "20000"}, "20000x20000"});
  }
  // Each failure must exit 2 with a single line starting "recognise: cannot capture ", because the
  // only CRLF is its last two characters, and that line must name the cause.
  const auto check = [](const Case& c) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    const ToolRun run = recognise(c.args);
    EXPECT_EQ(run.status, 2u) << shown << "-> " << run.out;
    EXPECT_EQ(run.out.rfind("recognise: cannot capture ", 0), 0u) << shown << "-> " << run.out;
    EXPECT_EQ(run.out.find("\r\n"), run.out.size() - 2) << shown << "-> one line, not " << run.out;
    EXPECT_NE(run.out.find(c.mentions), std::string::npos) << shown << "-> " << run.out;
  };
  for (const Case& c : cases) check(c);
  // Hidden only after the other cases ran, since they share the window.
  ShowWindow(window.get(), SW_HIDE);
  pump();
  check({{"find-image-in-window", kTitle, needle}, "hidden"});
}

// Needles saved by an image editor (a 24-bit BMP, an RGBA PNG with transparent pixels over wrong
// colours) found whole in one capture of the window's screen rectangle, a line per needle.
TEST_F(RecogniseTool, WholeSearchesOfSeveralNeedlesInOneCapture) {
  const POINT origin = window.screenPoint(0, 0);
  const std::vector<std::string> rectangle = {"--x", std::to_string(origin.x), "--y", std::to_string(origin.y),
                                              "--width", "37", "--height", "23"};
  // Appends the window's screen rectangle, so every search below covers exactly one capture of the
  // client area.
  const auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), rectangle.begin(), rectangle.end());
    return args;
  };
  const std::string cut = file("cut.bmp");
  writeText(cut, bmpOf(6, 3, windowCut(5, 4)));
  const std::string holes = file("holes.png");
  const Painter blueCorner = windowCut(2, 15);
  // Cells where (x + y) % 3 is 0, such as (0, 0), (1, 2) and (2, 1), are fully transparent over a
  // wrong colour. The rest are cut from client (2, 15), over the blue block.
  writeText(holes, pngOf(8, 4, [&](int x, int y) {
    return (x + y) % 3 == 0 ? Rgba{1, 250, 3, 0} : blueCorner(x, y);
  }));
  const std::string absent = file("absent.png");
  // An opaque colour the picture never has: its blue is 3, while the gradient's blue is at least
  // 0x80 and the blocks are pure red or pure blue.
  writeText(absent, pngOf(2, 2, [](int, int) { return Rgba{1, 250, 3, 255}; }));
  const std::string captured = file("captured.bmp");
  ASSERT_EQ(recognise({"capture-region", captured, "--x", std::to_string(origin.x + 5), "--y",
                       std::to_string(origin.y + 4), "--width", "6", "--height", "3"})
                .status,
            0u);
  const std::string red = "0x000000FF", blue = "0x00FF0000";
  struct Case {
    std::vector<std::string> args;
    DWORD status;
    std::string out;
  };
  // With any needle missing the status is 1, yet every needle still gets its own line, -1 -1 for
  // the missing one.
  const Case cases[] = {
      {with({"find-image-in-region", cut, holes, absent, "--whole"}), 1, "6 7\r\n3 19\r\n-1 -1\r\n"},
      {with({"find-image-in-region", cut, holes, "--whole"}), 0, "6 7\r\n3 19\r\n"},
      {with({"find-image-in-region", cut, "--whole", "--anchor", "centre"}), 0, "8 6\r\n"},
      {with({"find-image-in-region", cut, "--whole", "--anchor", "top-left"}), 0, "6 5\r\n"},
      {with({"find-image-in-region", holes, "--whole", "--transparent", "0x00030201"}), 0, "3 19\r\n"},
      {with({"find-image-in-region", holes, "--whole", "--start", "3,19"}), 1, "-1 -1\r\n"},
      // The class's own search, one capture for both.
      {with({"find-image-in-region", captured, captured}), 0, "6 7\r\n6 7\r\n"},
      {with({"find-colour-in-region", red, blue}), 0, "21 16\r\n4 21\r\n"},
      {with({"find-colour-in-region", red, blue, "--whole"}), 0, "21 16\r\n4 21\r\n"},
      {with({"find-colour-in-region", "0x0003FA01", red}), 1, "-1 -1\r\n21 16\r\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    const ToolRun run = recognise(c.args);
    EXPECT_EQ(run.status, c.status) << shown << "-> " << run.out;
    EXPECT_EQ(run.out, c.out) << shown;
  }
  // Usage errors: --transparent without --whole for an image, --transparent on a colour search,
  // and a needle file that does not exist.
  const std::vector<std::string> bad[] = {
      with({"find-image-in-region", cut, "--transparent", "0"}),
      with({"find-colour-in-region", red, "--whole", "--transparent", "0"}),
      with({"find-image-in-region", cut, file("missing.png")}),
  };
  for (const auto& args : bad) {
    const ToolRun run = recognise(args);
    EXPECT_EQ(run.status, 2u) << args[0] << ": " << run.out;
    EXPECT_EQ(run.out.rfind("recognise: ", 0), 0u) << run.out;
  }
}

}  // namespace
