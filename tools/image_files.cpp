#include "tools/image_files.hpp"

#include "tools/bmp_file.hpp"
#include "tools/cli.hpp"
#include "tools/png_file.hpp"

namespace tamblin::tool {

ImageFile loadImage(const std::string& path, bool raw) {
  ImageFile image;
  image.bytes = cli::readFile(path);
  if (raw) return image;
  if (isPng(image.bytes)) {
    PngImage png = pngToSystemLayout(image.bytes);
    if (!png.ok) cli::fail(path + ": " + png.error);
    image.bytes = std::move(png.image);
    image.alpha = png.alpha;
    return image;
  }
  LoadedFile loaded = toSystemLayout(image.bytes);
  if (loaded.kind == FileKind::Unsupported) cli::fail(path + ": " + loaded.error + " (--raw takes the bytes as they are)");
  image.bytes = std::move(loaded.bytes);
  return image;
}

}  // namespace tamblin::tool
