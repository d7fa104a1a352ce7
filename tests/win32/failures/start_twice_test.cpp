// startRecognition() called twice: the second call keeps the recognition object and the windows
// that prepareWindow moved off-screen, so that stopRecognition() still puts them back.
#include <gtest/gtest.h>

#include "recognition/win32/recognition_object.hpp"
#include "recognition/win32/saved_windows.hpp"
#include "tests/win32/capture/pattern_window.hpp"

namespace {

using capture_test::PatternWindow;
using capture_test::pump;

POINT topLeft(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.left, rect.top};
}

TEST(StartRecognition, ASecondStartKeepsThePreparedWindows) {
  PatternWindow window(350, 250, 30, 20);
  ASSERT_TRUE(window.waitUntilShown());
  const POINT before = topLeft(window.get());

  tamblin::startRecognition();
  tamblin::识图1类* const object = tamblin::recognitionObject();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->prepareWindow(window.get()), 1);
  pump();
  ASSERT_EQ(topLeft(window.get()).x, GetSystemMetrics(SM_CXSCREEN));

  tamblin::startRecognition();
  EXPECT_EQ(tamblin::recognitionObject(), object) << "the recognition object was replaced";
  ASSERT_EQ(tamblin::savedWindows().size(), 1u) << "the prepared window's record was dropped";
  EXPECT_EQ(tamblin::savedWindows()[0].window, window.get());

  tamblin::stopRecognition();
  pump();
  EXPECT_EQ(tamblin::recognitionObject(), nullptr);
  const POINT after = topLeft(window.get());
  EXPECT_EQ(after.x, before.x) << "the window stayed off-screen after exit";
  EXPECT_EQ(after.y, before.y);

  // Started again after the stop: a fresh object and an empty list.
  tamblin::startRecognition();
  EXPECT_NE(tamblin::recognitionObject(), nullptr);
  EXPECT_TRUE(tamblin::savedWindows().empty());
  tamblin::stopRecognition();
}

}  // namespace
