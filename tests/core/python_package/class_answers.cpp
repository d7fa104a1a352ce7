// The class's answers for the Python package's tests: one command per line on stdin, one answer
// line on stdout. Images and byte arrays are files; colours and numbers are decimal.
//   info F | pixel F X Y | find-image BIG SMALL TOL SX SY | find-colour F COLOUR TOL SX SY
//   find-bytes HAY NEEDLE START TOL | grey C | quantise565 C | difference C1 C2 MODE
//   component C CHANNEL | spread C | brightness C | bmp F OUT (the tool's conversion; prints ok or error)
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/byte_search.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/colour_search.hpp"
#include "recognition/core/image_search.hpp"
#include "recognition/core/image_file/bmp_file.hpp"

namespace {

using namespace tamblin;

ByteArray read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return ByteArray(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string answer(std::istringstream& in) {
  std::string command;
  in >> command;
  std::ostringstream out;
  std::string a, b;
  std::int32_t p = 0, q = 0, r = 0, s = 0;
  if (command == "info") {
    in >> a;
    const ImageInfo info = getImageInfo(read(a));
    out << info.width << ' ' << info.height << ' ' << info.bitsPerPixel << ' ' << info.size << ' ' << info.bytesPerPixel;
  } else if (command == "pixel") {
    in >> a >> p >> q;
    out << getImagePixel(read(a), p, q);
  } else if (command == "find-image") {
    in >> a >> b >> p >> q >> r;
    const ImagePoint point = findImage(read(a), read(b), p, {q, r});
    out << point.x << ' ' << point.y;
  } else if (command == "find-colour") {
    in >> a >> p >> q >> r >> s;
    const ImagePoint point = findColour(read(a), p, q, {r, s});
    out << point.x << ' ' << point.y;
  } else if (command == "find-bytes") {
    in >> a >> b >> p >> q;
    out << findBytesTolerant(read(a), read(b), p, q);
  } else if (command == "grey") {
    in >> p;
    out << toGrey(p);
  } else if (command == "quantise565") {
    in >> p;
    out << quantise565(p);
  } else if (command == "difference") {
    in >> p >> q >> r;
    out << colourDifference(p, q, r);
  } else if (command == "component") {
    in >> p >> q;
    out << colourComponent(p, q);
  } else if (command == "spread") {
    in >> p;
    out << colourSpread(p);
  } else if (command == "brightness") {
    in >> p;
    out << colourBrightness(p);
  } else if (command == "bmp") {
    in >> a >> b;
    const image_file::LoadedFile loaded = image_file::toSystemLayout(read(a));
    std::ofstream(b, std::ios::binary).write(reinterpret_cast<const char*>(loaded.bytes.data()),
                                             static_cast<std::streamsize>(loaded.bytes.size()));
    out << (loaded.kind == image_file::FileKind::Unsupported ? "error " + loaded.error
            : loaded.kind == image_file::FileKind::OtherBytes ? std::string("other")
                                                         : std::string("ok"));
  } else {
    out << "unknown command " << command;
  }
  return out.str();
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::cout << answer(in) << '\n';
  }
  return 0;
}
