#include "recognition/win32/recognition_object.hpp"

#include "recognition/win32/saved_windows.hpp"

namespace tamblin {

namespace {
// From startRecognition() to stopRecognition().
RecognitionObjectPtr theRecognitionObject;
}  // namespace

识图1类* recognitionObject() { return theRecognitionObject.get(); }

void startRecognition() {
  // Started already: a second start would empty savedWindows and leave the windows listed there
  // off-screen for good.
  if (theRecognitionObject != nullptr) return;
  theRecognitionObject = RecognitionObjectPtr(new 识图1类());
  createSavedWindows();
}

void stopRecognition() {
  // The object first (destroy, then its memory), then savedWindows.
  theRecognitionObject.reset();
  releaseSavedWindows();
}

}  // namespace tamblin
