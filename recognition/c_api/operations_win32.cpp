// The class's process-wide object: started on first use, stopped when the library is unloaded.
#include "recognition/c_api/operations.hpp"

namespace tamblin::c_api {

namespace {

// Its destructor, as a function-local static, runs when the DLL is unloaded (FreeLibrary or
// process exit), in a program at its exit; the windows prepareWindow left moved are put back then.
struct Started {
  Started() { startRecognition(); }
  ~Started() { stopRecognition(); }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
};

}  // namespace

Operations& operations() {
  // A call after the stop still gets an object: the class holds no data. Made before the start,
  // so that it is destroyed after the stop.
  static 识图1类 afterStop;
  // Function-local statics: made once however many threads arrive at once.
  static const Started started;
  识图1类* object = recognitionObject();
  return object != nullptr ? *object : afterStop;
}

}  // namespace tamblin::c_api
