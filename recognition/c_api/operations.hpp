#pragma once
// The recognition object every function of the C interface goes through: the class 识图1类.
// On Windows it is the class's process-wide object, created on first use (with savedWindows) and
// released when the library is unloaded or the process ends; elsewhere there is no screen and any
// object of the class will do (it holds no data).
#include "recognition/class/recognition_class.hpp"
#if defined(_WIN32)
#include "recognition/win32/recognition_object.hpp"
#endif

namespace tamblin::c_api {

using Operations = 识图1类;

// The recognition object, created on first use (safe from several threads at once).
Operations& operations();

}  // namespace tamblin::c_api
