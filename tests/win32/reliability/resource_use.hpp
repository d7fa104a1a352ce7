#pragma once
// What a process holds, for leak checks: its GDI objects and its memory.
//
// GetGuiResources answers 0 under Wine. Wine keeps each process's GDI handle table where Windows
// does, behind the PEB's GdiSharedHandleTable: 65,536 entries of 24 bytes, an entry in use having
// a non-zero type byte. Counting those entries gives the number of GDI objects, for this process
// or, read with ReadProcessMemory, for another one of the same bitness.
//
// Where the pointer sits depends on the bitness: at 0xF8 of the PEB of a 64-bit process. A 32-bit
// process in a 64-bit prefix (WoW64) has a 64-bit PEB too, one page below its 32-bit one, and Wine
// keeps the pointer there, in the 64-bit field, not at 0x94 of the 32-bit PEB as 32-bit Windows
// would. The entries are 24 bytes in both (Wine's object and user fields are 64-bit everywhere).
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace reliability {

struct GdiTableEntry {
  std::uint64_t object;
  std::uint32_t owner;
  std::uint16_t unique;
  std::uint8_t type;
  std::uint8_t flags;
  std::uint64_t user;
};
static_assert(sizeof(GdiTableEntry) == 24);
inline constexpr std::size_t kGdiTableEntries = 0x10000;

// GDI objects a process holds. Wine also keeps the update and visible regions of windows as
// region objects, which come and go with pending paints; the class never makes a region, so
// leak checks compare the count without them.
struct GdiObjects {
  int all = -1;      // -1: neither way could tell
  int regions = 0;   // of them, regions (0 where only GetGuiResources answers)
  int withoutRegions() const { return all - regions; }
};

inline GdiObjects gdiObjects(HANDLE process = GetCurrentProcess()) {
  const DWORD reported = GetGuiResources(process, GR_GDIOBJECTS);
  if (reported != 0) return {static_cast<int>(reported), 0};
  // The table is read through the PEB of the reader's own bitness: the target must share it.
  BOOL readerWow64 = FALSE;
  BOOL targetWow64 = FALSE;
  if (!IsWow64Process(GetCurrentProcess(), &readerWow64) || !IsWow64Process(process, &targetWow64) ||
      readerWow64 != targetWow64)
    return {};
  using QueryInformation = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<QueryInformation>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic{};
  if (query == nullptr || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return {};
  const auto* peb = reinterpret_cast<const std::uint8_t*>(basic.PebBaseAddress);
  std::uint64_t table = 0;
#if defined(_WIN64)
  constexpr std::size_t kTableField = 0xF8;  // PEB64.GdiSharedHandleTable
  if (!ReadProcessMemory(process, peb + kTableField, &table, sizeof table, nullptr)) return {};
#else
  constexpr std::size_t kTableField32 = 0x94;  // PEB32.GdiSharedHandleTable, as 32-bit Windows has it
  constexpr std::size_t kTableField64 = 0xF8;  // PEB64.GdiSharedHandleTable
  constexpr std::ptrdiff_t kPeb64Below = 0x1000;  // Wine's WoW64 PEB64, a page below the PEB32
  std::uint32_t table32 = 0;
  if (!ReadProcessMemory(process, peb + kTableField32, &table32, sizeof table32, nullptr)) return {};
  table = table32;
  if (table == 0 && readerWow64 &&
      !ReadProcessMemory(process, peb - kPeb64Below + kTableField64, &table, sizeof table, nullptr))
    return {};
  if (table > 0xFFFFFFFFull) return {};  // not an address a 32-bit process can use
#endif
  if (table == 0) return {};
  std::vector<GdiTableEntry> entries(kGdiTableEntries);
  if (!ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(table)), entries.data(),
                         entries.size() * sizeof(GdiTableEntry), nullptr))
    return {};
  constexpr std::uint8_t kRegion = 4;
  GdiObjects count{0, 0};
  for (const GdiTableEntry& entry : entries) {
    count.all += entry.type != 0 ? 1 : 0;
    count.regions += entry.type == kRegion ? 1 : 0;
  }
  return count;
}

// Wine keeps every device context GetDC ever handed out in a cache that only grows (three GDI
// objects each), up to the most ever held at once. Holding a few at once before counting fills
// it, so that the count afterwards moves only for objects that are really kept.
inline void fillDcCache(int atOnce = 16) {
  std::vector<HDC> held;
  for (int i = 0; i < atOnce; ++i) held.push_back(GetDC(nullptr));
  for (HDC dc : held) ReleaseDC(nullptr, dc);
}

struct MemoryUse {
  std::size_t privateBytes = 0;
  std::size_t workingSet = 0;
  std::size_t peakWorkingSet = 0;
};
inline MemoryUse memoryUse(HANDLE process = GetCurrentProcess()) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
    return {};
  return {counters.PrivateUsage, counters.WorkingSetSize, counters.PeakWorkingSetSize};
}

// Takes GDI handles until the table is full, then gives back `spare` of them, so that the next
// operations find exactly that many free slots. Everything is deleted on destruction.
class GdiFiller {
 public:
  explicit GdiFiller(std::size_t spare) {
    handles_.reserve(kGdiTableEntries);
    while (handles_.size() < kGdiTableEntries) {
      HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
      if (pen == nullptr) break;
      handles_.push_back(pen);
    }
    full_ = handles_.size() < kGdiTableEntries;
    for (std::size_t i = 0; i < spare && !handles_.empty(); ++i) {
      DeleteObject(handles_.back());
      handles_.pop_back();
    }
  }
  ~GdiFiller() { release(); }
  GdiFiller(const GdiFiller&) = delete;
  GdiFiller& operator=(const GdiFiller&) = delete;

  // Whether the table really ran full (and so the spare count is exact).
  bool reachedTheLimit() const { return full_; }
  std::size_t held() const { return handles_.size(); }
  void release() {
    for (HGDIOBJ handle : handles_) DeleteObject(handle);
    handles_.clear();
  }

 private:
  std::vector<HGDIOBJ> handles_;
  bool full_ = false;
};

}  // namespace reliability
