#include "tools/image_files.hpp"

#include <new>

#include "tools/bmp_file.hpp"
#include "tools/cli.hpp"
#include "tools/png_file.hpp"

namespace tamblin::tool {

cli::FileBytes loadImageFile(const std::string& path, bool raw, bool* alpha) {
  cli::FileBytes file = cli::FileBytes::open(path);
  if (raw) return file;
  if (isPng(file)) {
    PngImage png = pngToSystemLayout(file);
    if (!png.ok) cli::fail(path + ": " + png.error);
    if (alpha) *alpha = png.alpha;
    return cli::FileBytes(std::move(png.image));
  }
  if (keptAsItIs(file)) return file;
  LoadedFile loaded;
  try {
    loaded = toSystemLayout(file);
  } catch (const std::bad_alloc&) {
    cli::fail(path + ": its " + std::to_string(file.size()) + " bytes are too many to convert in memory here");
  }
  if (loaded.kind == FileKind::Unsupported) cli::fail(path + ": " + loaded.error + " (--raw takes the bytes as they are)");
  return cli::FileBytes(std::move(loaded.bytes));
}

ImageFile loadImage(const std::string& path, bool raw) {
  ImageFile image;
  const cli::FileBytes file = loadImageFile(path, raw, &image.alpha);
  try {
    image.bytes.assign(file.view().begin(), file.view().end());
  } catch (const std::bad_alloc&) {
    cli::fail(path + ": its " + std::to_string(file.size()) + " bytes are too many to hold in memory here");
  }
  return image;
}

}  // namespace tamblin::tool
