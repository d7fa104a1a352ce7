// The class's process-wide object: started on first use, stopped when the library is unloaded.
#include <cstdlib>

#include "recognition/c_api/operations.hpp"

namespace tamblin::c_api {

Operations& operations() {
  // A function-local static: started once however many threads arrive at once. atexit in a DLL
  // runs when the DLL is unloaded (FreeLibrary or process exit), in a program at its exit; the
  // windows prepareWindow left moved are put back then.
  static const bool started = [] {
    startRecognition();
    std::atexit(stopRecognition);
    return true;
  }();
  (void)started;
  识图1类* object = recognitionObject();
  // A call after the stop still gets an object: the class holds no data.
  static 识图1类 afterStop;
  return object != nullptr ? *object : afterStop;
}

}  // namespace tamblin::c_api
