// The resources of the built tamblin.exe (its icon group and manifest) and the version blocks of
// every shipped file: tamblin.exe, recognise.exe and tamblin_recognition.dll.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Resource files are read as data, without running anything in them.
class ProgramResources : public ::testing::Test {
 protected:
  // Loaded once for the whole suite as an image-resource data file, so none of the program's code
  // is run or initialised.
  static void SetUpTestSuite() {
    program_ = LoadLibraryExA(TAMBLIN_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  }
  // Releases the suite's one handle after its last test.
  static void TearDownTestSuite() { FreeLibrary(program_); }
  // Every test stops at once if the program could not be opened, rather than querying a null
  // module.
  void SetUp() override { ASSERT_NE(program_, nullptr) << "cannot open " << TAMBLIN_EXE; }

  // Copies a resource's bytes into a string; a missing resource gives an empty string, which the
  // tests treat as absent.
  static std::string resource(LPCSTR name, LPCSTR type) {
    HRSRC found = FindResourceA(program_, name, type);
    if (found == nullptr) return {};
    const void* data = LockResource(LoadResource(program_, found));
    return std::string(static_cast<const char*>(data), SizeofResource(program_, found));
  }

  static HMODULE program_;
};
// Static storage for the suite's module handle, null until SetUpTestSuite runs.
HMODULE ProgramResources::program_ = nullptr;

#pragma pack(push, 2)
// One entry of an icon group resource; packing to 2 keeps it at 14 bytes, with no padding before
// the DWORD and the trailing WORD.
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(ProgramResources, IconGroupHolds16_32And48PixelImages) {
  const std::string group = resource("DEFAULT_ICON", RT_GROUP_ICON);
  // A group starts with a 6-byte header of three WORDs, the third being the entry count.
  ASSERT_GE(group.size(), 6u);
  WORD count = 0;
  // Copied out with memcpy because offset 4 of a string's bytes need not be aligned for a WORD.
  std::memcpy(&count, group.data() + 4, sizeof count);
  // The group must hold exactly its header and count entries, nothing more; three entries make 6 +
  // 3 * 14 = 48 bytes.
  ASSERT_EQ(group.size(), 6u + count * sizeof(GroupIconEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    GroupIconEntry entry{};
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    EXPECT_EQ(entry.width, entry.height);
    EXPECT_EQ(entry.bitCount, 32);
    sizes.insert(entry.width);
    // Each entry's id must name an image that really exists as an RT_ICON resource.
    EXPECT_FALSE(resource(MAKEINTRESOURCEA(entry.id), RT_ICON).empty()) << "image " << entry.id;
  }
  // Duplicate widths collapse in the set, so this asks that each of the three sizes is present and
  // no other.
  EXPECT_EQ(sizes, (std::set<int>{16, 32, 48}));
}

TEST_F(ProgramResources, ManifestAsksForPerMonitorV2WithSystemAwareFallback) {
  // The manifest is looked up as RT_MANIFEST resource 1, the id an executable's manifest is read
  // from.
  const std::string manifest = resource(MAKEINTRESOURCEA(1), RT_MANIFEST);
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find(">PerMonitorV2</dpiAwareness>"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
}

// The version block as Windows reads it (GetFileVersionInfo, VerQueryValue), numbers from the
// project's version.
struct Shipped {
  // The path to open, the file name its version block must state, and the file type expected in
  // its fixed part.
  const char* path;
  const char* file;
  DWORD type;
};

class VersionBlock : public ::testing::TestWithParam<Shipped> {};

// Reads one string from the version block's StringFileInfo table; a missing key gives "(none)" so
// a failed check prints something readable.
std::string stringValue(std::vector<char>& block, const char* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::string key = std::string("\\StringFileInfo\\080404B0\\") + name;
  if (!VerQueryValueA(block.data(), key.c_str(), &value, &length) || value == nullptr) return "(none)";
  return std::string(static_cast<const char*>(value));
}

TEST_P(VersionBlock, StatesTheProjectsVersion) {
  const Shipped& shipped = GetParam();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(shipped.path, &ignored);
  ASSERT_GT(size, 0u) << shipped.path << " has no version block";
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(shipped.path, 0, size, block.data()));
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length));
  ASSERT_GE(length, sizeof *info);
  EXPECT_EQ(info->dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
  // Major and minor share the high DWORD and patch fills the high half of the low one, so version
  // 1.2.3 gives 0x00010002 and 0x00030000.
  const DWORD high = TAMBLIN_PROJECT_MAJOR << 16 | TAMBLIN_PROJECT_MINOR, low = TAMBLIN_PROJECT_PATCH << 16;
  EXPECT_EQ(info->dwFileVersionMS, high);
  EXPECT_EQ(info->dwFileVersionLS, low);
  EXPECT_EQ(info->dwProductVersionMS, high);
  EXPECT_EQ(info->dwProductVersionLS, low);
  EXPECT_EQ(info->dwFileType, shipped.type);
  // The string forms carry a fourth field of zero appended to the project's three-part version.
  EXPECT_EQ(stringValue(block, "FileVersion"), TAMBLIN_PROJECT_VERSION ".0");
  EXPECT_EQ(stringValue(block, "ProductVersion"), TAMBLIN_PROJECT_VERSION ".0");
  EXPECT_EQ(stringValue(block, "OriginalFilename"), shipped.file);
  EXPECT_EQ(stringValue(block, "ProductName"), "Orvane Tamblin");
}

INSTANTIATE_TEST_SUITE_P(Shipped, VersionBlock,
                         ::testing::Values(Shipped{TAMBLIN_EXE, "tamblin.exe", VFT_APP},
                                           Shipped{RECOGNISE_EXE, "recognise.exe", VFT_APP},
                                           Shipped{RECOGNITION_DLL, "tamblin_recognition.dll", VFT_DLL}),
                         [](const auto& shipped) {
                           // Each test is named after its file up to the first dot, so tamblin.exe
                           // gives tamblin.
                           std::string name = shipped.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
