#pragma once
// The screen-recognition class 识图1类 on Windows, and its process-wide instance.
#include <windows.h>

#include <type_traits>

#include "recognition/class/recognition_class.hpp"

namespace tamblin {

static_assert(std::is_same_v<HWND, WindowHandle>, "the class's window handle is the platform's");

// The recognition object: the single instance, from startRecognition() to stopRecognition().
识图1类* recognitionObject();
// Start-up: creates the recognition object, then savedWindows (empty). Until stopRecognition(), a
// further call does nothing: the object and the windows listed in savedWindows stay.
void startRecognition();
// Exit: releases the recognition object (destroy, then the memory), then savedWindows.
void stopRecognition();

}  // namespace tamblin
