// Without a screen the recognition object is any object of the class: it holds no data.
#include "recognition/c_api/operations.hpp"

namespace tamblin::c_api {

Operations& operations() {
  static Operations object;
  return object;
}

}  // namespace tamblin::c_api
