#include "tools/file_bytes.hpp"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <utility>

#include "tools/files.hpp"
#include "tools/status.hpp"

#if defined(_WIN32)
#include <windows.h>

#include "owners/handle.hpp"
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "owners/descriptor.hpp"
#endif

namespace tamblin::cli {

namespace {

// Byte arrays of the class are counted in 32 bits.
constexpr std::uint64_t kLargestFile = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

[[noreturn]] void noAddressSpace(const std::string& path, std::uint64_t size) {
  fail(path + " (" + std::to_string(size) + " bytes) is too large for this " + std::to_string(sizeof(void*) * 8) +
       "-bit program's address space");
}

// A regular file of at least one byte mapped read-only, or no mapping for anything else (which is
// then read the ordinary way, with its ordinary error messages). size: the file's, when known.
#if defined(_WIN32)
FileBytes::Mapping mapRegularFile(const std::string& path, std::uint64_t& size) {
  const owners::Handle file(CreateFileA(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER length{};
  if (!file || GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &length) ||
      length.QuadPart <= 0) {
    return {};
  }
  size = static_cast<std::uint64_t>(length.QuadPart);
  if (size > kLargestFile) return {};
  // The view keeps the section alive once the section's handle is closed.
  const owners::Handle section(CreateFileMappingA(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!section) return {};
  FileBytes::Mapping view(static_cast<const std::uint8_t*>(MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, 0)),
                          UnmapView{static_cast<std::size_t>(size)});
  const DWORD error = GetLastError();
  if (view == nullptr && (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_COMMITMENT_LIMIT)) {
    noAddressSpace(path, size);
  }
  return view;
}
#else
FileBytes::Mapping mapRegularFile(const std::string& path, std::uint64_t& size) {
  const owners::Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return {};
  size = static_cast<std::uint64_t>(status.st_size);
  if (size > kLargestFile) return {};
  void* const address = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, file.get(), 0);
  if (address == MAP_FAILED) {
    if (errno == ENOMEM) noAddressSpace(path, size);
    return {};
  }
  // The mapping stays when the descriptor is closed.
  return FileBytes::Mapping(static_cast<const std::uint8_t*>(address), UnmapView{static_cast<std::size_t>(size)});
}
#endif

}  // namespace

#if defined(_WIN32)
void UnmapView::operator()(const std::uint8_t* view) const { UnmapViewOfFile(view); }
#else
void UnmapView::operator()(const std::uint8_t* view) const {
  munmap(const_cast<std::uint8_t*>(view), size);
}
#endif

FileBytes::FileBytes(FileBytes&& other) noexcept
    : owned_(std::move(other.owned_)), mapping_(std::move(other.mapping_)) {
  view_ = mapping_ != nullptr ? other.view_ : ByteView(owned_);
  other.view_ = {};
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    // The view goes before the bytes it may point into.
    view_ = {};
    mapping_ = std::move(other.mapping_);
    owned_ = std::move(other.owned_);
    view_ = mapping_ != nullptr ? other.view_ : ByteView(owned_);
    other.view_ = {};
  }
  return *this;
}

FileBytes FileBytes::open(const std::string& path) {
  std::uint64_t size = 0;
  Mapping mapping = mapRegularFile(path, size);
  if (mapping == nullptr) {
    // Larger than the class can count: the same answer the reading below would give.
    if (size > kLargestFile) fail(path + " is larger than 2 GiB");
    return FileBytes(readFile(path));
  }
  FileBytes bytes;
  bytes.view_ = ByteView(mapping.get(), mapping.get_deleter().size);
  bytes.mapping_ = std::move(mapping);
  return bytes;
}

}  // namespace tamblin::cli
