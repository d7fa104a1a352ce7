#include "tools/image_files.hpp"

#include <new>

#include "tools/cli.hpp"

namespace tamblin::tool {

ImageFile loadImage(const std::string& path, bool raw) {
  ImageFile image;
  const cli::FileBytes file = cli::loadImageFile(path, raw, &image.alpha);
  try {
    image.bytes.assign(file.view().begin(), file.view().end());
  } catch (const std::bad_alloc&) {
    cli::fail(path + ": its " + std::to_string(file.size()) + " bytes are too many to hold in memory here");
  }
  return image;
}

}  // namespace tamblin::tool
