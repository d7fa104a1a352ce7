#pragma once
// A window of the test's own process (Wine's PrintWindow and screen reads of its own windows are
// the reliable ones) on a thread of its own, playing a script while the test's thread is busy
// waiting: at given moments it shows needles, hides them, animates a block, moves, resizes or
// destroys itself, and notes on its own clock when each step was on the screen.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/types.hpp"
#include "tests/win32/support/painted_window.hpp"

namespace wait_test {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

inline double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A needle picture of w x h in the class's layout, its colours from a seed; none of them is the
// stage's background.
inline tamblin::ByteArray needlePicture(int w, int h, int seed) {
  const std::int64_t stride = tamblin::rowStride(w, 3);
  tamblin::ByteArray block(static_cast<std::size_t>(stride * h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = block.data() + stride * (h - 1 - y) + 3 * x;  // bottom-up
      p[0] = static_cast<std::uint8_t>(60 + 11 * x + 40 * seed);
      p[1] = static_cast<std::uint8_t>(220 - 13 * y);
      p[2] = static_cast<std::uint8_t>(90 + 70 * seed + 5 * (x ^ y));
    }
  return tamblin::makeBitmapImage(w, h, 24, block);
}

inline constexpr COLORREF kBackground = RGB(0x10, 0x20, 0x30);

// What the window shows: its background, needles at client points, and a block in a colour.
struct Look {
  struct Placed {
    const tamblin::ByteArray* image;
    int left, top;
  };
  std::vector<Placed> needles;
  RECT block{0, 0, 0, 0};
  COLORREF blockColour = RGB(0, 0, 0);
  COLORREF background = kBackground;
};

class Stage {
 public:
  struct Step {
    int at;  // ms after play()
    std::function<void(Stage&)> action;
  };

  // A frameless window whose client area is w x h at screen point (left, top), showing `look`.
  Stage(int left, int top, int w, int h, Look look = {}) : look_(std::move(look)) {
    thread_ = std::thread([=, this] { run(left, top, w, h); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_; });
  }
  ~Stage() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  HWND window() const { return window_; }

  // Plays the steps on the stage's thread from now on; when each was shown: when(i).
  void play(std::vector<Step> steps) {
    {
      std::lock_guard lock(mutex_);
      steps_ = std::move(steps);
      shown_.assign(steps_.size(), Clock::time_point{});
      begun_.assign(steps_.size(), Clock::time_point{});
      start_ = Clock::now();
      next_ = 0;
      playing_ = true;
    }
    PostThreadMessageA(threadId_, WM_NULL, 0, 0);
  }
  // When step i began (before its drawing) and when its drawing was done, on the test's clock.
  Clock::time_point begun(std::size_t i) {
    std::lock_guard lock(mutex_);
    return begun_.at(i);
  }
  Clock::time_point shown(std::size_t i) {
    std::lock_guard lock(mutex_);
    return shown_.at(i);
  }
  Clock::time_point start() {
    std::lock_guard lock(mutex_);
    return start_;
  }
  // Blocks until every step has been played.
  void finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !playing_; });
  }

  // Actions, for the steps (they run on the stage's thread).
  void show(Look look) {
    look_ = std::move(look);
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
  }
  Look& look() { return look_; }
  void moveTo(int left, int top) {
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(window_);
  }
  void resize(int w, int h) {
    SetWindowPos(window_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(window_);
  }
  void destroy() { DestroyWindow(window_); }

 private:
  static constexpr const char* kClassName = "TamblinWaitStage";

  void run(int left, int top, int w, int h) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &painted_window::procedure<Stage>;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);  // a second stage finds it registered
    window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClassName, "wait stage", WS_POPUP, left, top, w, h,
                              nullptr, nullptr, GetModuleHandleA(nullptr), this);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
    threadId_ = GetCurrentThreadId();
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for PostThreadMessage
    settle();
    {
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    changed_.notify_all();
    while (true) {
      DWORD timeout = INFINITE;
      {
        std::unique_lock lock(mutex_);
        if (playing_ && next_ < steps_.size()) {
          const double due = steps_[next_].at - msBetween(start_, Clock::now());
          timeout = due <= 0 ? 0 : static_cast<DWORD>(due);
        }
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout, QS_ALLINPUT);
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          if (IsWindow(window_)) DestroyWindow(window_);
          return;
        }
        DispatchMessageA(&message);
      }
      std::function<void(Stage&)> action;
      std::size_t index = 0;
      {
        std::lock_guard lock(mutex_);
        if (playing_ && next_ < steps_.size() && msBetween(start_, Clock::now()) >= steps_[next_].at) {
          action = steps_[next_].action;
          index = next_++;
          begun_[index] = Clock::now();
        }
      }
      if (action) {
        action(*this);
        GdiFlush();
        std::lock_guard lock(mutex_);
        shown_[index] = Clock::now();
        if (next_ == steps_.size()) playing_ = false;
        changed_.notify_all();
      }
    }
  }

  // Until the X server has what was drawn: a few rounds of messages.
  void settle() {
    for (int round = 0; round < 5; ++round) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      Sleep(20);
    }
  }

 public:
  // The window procedure (painted_window.hpp) calls it.
  void paint(HDC dc) const {
    RECT client{};
    GetClientRect(window_, &client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return;
    std::vector<std::uint32_t> pixels;
    try {
      pixels.assign(static_cast<std::size_t>(w) * h, (GetRValue(look_.background) << 16) |
                                                        (GetGValue(look_.background) << 8) | GetBValue(look_.background));
    } catch (...) {
      return;  // nothing may leave a window procedure
    }
    const auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
      if (x >= 0 && y >= 0 && x < w && y < h) pixels[static_cast<std::size_t>(y) * w + x] = (r << 16) | (g << 8) | b;
    };
    for (const Look::Placed& placed : look_.needles) {
      const tamblin::ImageInfo info = tamblin::getImageInfo(*placed.image);
      for (int y = 1; y <= info.height; ++y)
        for (int x = 1; x <= info.width; ++x) {
          const std::int32_t c = tamblin::getImagePixel(*placed.image, x, y);
          put(placed.left + x - 1, placed.top + y - 1, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
    }
    // Over the needles: a block may cover part of one.
    for (int y = look_.block.top; y < look_.block.bottom; ++y)
      for (int x = look_.block.left; x < look_.block.right; ++x)
        put(x, y, GetRValue(look_.blockColour), GetGValue(look_.blockColour), GetBValue(look_.blockColour));
    painted_window::putPixels(dc, w, h, pixels.data());
  }

 private:
  std::thread thread_;
  std::atomic<DWORD> threadId_{0};
  HWND window_ = nullptr;
  Look look_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  bool playing_ = false;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::vector<Clock::time_point> begun_, shown_;
  Clock::time_point start_;
};

}  // namespace wait_test
