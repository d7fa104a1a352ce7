#include "tools/file_bytes.hpp"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <utility>

#include "tools/cli.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tamblin::cli {

namespace {

// Byte arrays of the class are counted in 32 bits.
constexpr std::uint64_t kLargestFile = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

[[noreturn]] void noAddressSpace(const std::string& path, std::uint64_t size) {
  fail(path + " (" + std::to_string(size) + " bytes) is too large for this " + std::to_string(sizeof(void*) * 8) +
       "-bit program's address space");
}

struct Mapping {
  void* address = nullptr;
  std::uint64_t size = 0;
};

// A regular file of at least one byte mapped read-only, or a null address for anything else
// (which is then read the ordinary way, with its ordinary error messages).
#if defined(_WIN32)
Mapping mapRegularFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  Mapping mapping;
  LARGE_INTEGER size{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    mapping.size = static_cast<std::uint64_t>(size.QuadPart);
    if (mapping.size <= kLargestFile) {
      if (HANDLE section = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
        mapping.address = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
        const DWORD error = GetLastError();
        CloseHandle(section);  // the view keeps the section alive
        if (mapping.address == nullptr && (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_COMMITMENT_LIMIT)) {
          CloseHandle(file);
          noAddressSpace(path, mapping.size);
        }
      }
    }
  }
  CloseHandle(file);
  return mapping;
}
void unmapView(void* address, std::size_t) { UnmapViewOfFile(address); }
#else
Mapping mapRegularFile(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return {};
  Mapping mapping;
  struct stat status {};
  if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    mapping.size = static_cast<std::uint64_t>(status.st_size);
    if (mapping.size <= kLargestFile) {
      void* address = mmap(nullptr, static_cast<std::size_t>(mapping.size), PROT_READ, MAP_PRIVATE, file, 0);
      if (address != MAP_FAILED) {
        mapping.address = address;
      } else if (errno == ENOMEM) {
        ::close(file);
        noAddressSpace(path, mapping.size);
      }
    }
  }
  ::close(file);
  return mapping;
}
void unmapView(void* address, std::size_t size) { munmap(address, size); }
#endif

}  // namespace

FileBytes::FileBytes(FileBytes&& other) noexcept
    : owned_(std::move(other.owned_)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mappedSize_(std::exchange(other.mappedSize_, 0)) {
  view_ = mapping_ != nullptr ? other.view_ : ByteView(owned_);
  other.view_ = {};
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    unmap();
    owned_ = std::move(other.owned_);
    mapping_ = std::exchange(other.mapping_, nullptr);
    mappedSize_ = std::exchange(other.mappedSize_, 0);
    view_ = mapping_ != nullptr ? other.view_ : ByteView(owned_);
    other.view_ = {};
  }
  return *this;
}

void FileBytes::unmap() {
  if (mapping_ != nullptr) unmapView(mapping_, mappedSize_);
  mapping_ = nullptr;
  mappedSize_ = 0;
  view_ = ByteView(owned_);
}

FileBytes FileBytes::open(const std::string& path) {
  const Mapping mapping = mapRegularFile(path);
  if (mapping.address == nullptr) {
    // Larger than the class can count: the same answer the reading below would give.
    if (mapping.size > kLargestFile) fail(path + " is larger than 2 GiB");
    return FileBytes(readFile(path));
  }
  FileBytes bytes;
  bytes.mapping_ = mapping.address;
  bytes.mappedSize_ = static_cast<std::size_t>(mapping.size);
  bytes.view_ = ByteView(static_cast<const std::uint8_t*>(mapping.address), bytes.mappedSize_);
  return bytes;
}

}  // namespace tamblin::cli
