// The Win32 owners: each releases its handle exactly once, on destruction or reset(); a move
// hands the handle on and leaves the source owning nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <commdlg.h>

#include <utility>

#include "owners/gdi.hpp"
#include "owners/handle.hpp"
#include "owners/module.hpp"

namespace {

using namespace tamblin;

// Whether handle still names a GDI object.
bool alive(HGDIOBJ handle) { return GetObjectType(handle) != 0; }

// The brush passes from first to second by move construction and from second to third by move
// assignment. Only third deletes it, when the block closes, so it is alive inside the block and
// gone after.
TEST(GdiOwners, ObjectsAreDeletedOnceByWhicheverOwnerHoldsThemLast) {
  HBRUSH made = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_TRUE(alive(made));
  {
    gdi::Brush first(made);
    gdi::Brush second(std::move(first));
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), made);
    // third starts owning nothing, so the move assignment below has nothing to delete before it
    // takes the brush.
    gdi::Brush third;
    third = std::move(second);
    EXPECT_EQ(second.get(), nullptr);
    EXPECT_EQ(third.get(), made);
    EXPECT_TRUE(alive(made));
  }
  EXPECT_FALSE(alive(made)) << "the brush outlived its last owner";

  // A move onto an owner deletes what it held before.
  HFONT replaced = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HFONT kept = CreateFontA(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  {
    gdi::Font target(replaced);
    // Assigning a temporary owner deletes replaced at once and takes kept. The emptied temporary
    // then deletes nothing, so kept lives on until reset.
    target = gdi::Font(kept);
    EXPECT_FALSE(alive(replaced));
    EXPECT_TRUE(alive(kept));
    // reset deletes the font and leaves target empty, so the block's end has nothing left to
    // delete.
    target.reset();
    EXPECT_FALSE(alive(kept));
    EXPECT_EQ(target.get(), nullptr);
  }
}

TEST(GdiOwners, ContextsAndSelectionsMoveAndAreReleasedOnce) {
  HDC memoryDc = nullptr;
  HBITMAP bitmap = nullptr;
  {
    // A null window gives the screen's device context. After the move only movedScreen releases
    // it.
    gdi::WindowDc screen(nullptr);
    ASSERT_NE(screen.get(), nullptr);
    gdi::WindowDc movedScreen(std::move(screen));
    EXPECT_EQ(screen.get(), nullptr);
    ASSERT_NE(movedScreen.get(), nullptr);

    gdi::MemoryDc memory(movedScreen.get());
    memoryDc = memory.get();
    ASSERT_TRUE(alive(memoryDc));
    gdi::MemoryDc movedMemory(std::move(memory));
    EXPECT_EQ(memory.get(), nullptr);
    EXPECT_EQ(movedMemory.get(), memoryDc);

    // The bitmap is declared after the memory context, so it is destroyed first, once the inner
    // block has deselected it.
    gdi::Bitmap picture(CreateCompatibleBitmap(movedScreen.get(), 4, 4));
    bitmap = picture.get();
    // This is the bitmap the context held before the selection, which the selection must put back
    // when it ends.
    const HGDIOBJ original = GetCurrentObject(memoryDc, OBJ_BITMAP);
    {
      // The selection puts bitmap into memoryDc and remembers the previous one. After the move
      // only movedSelection restores it, at the inner block's end.
      gdi::Selection selected(memoryDc, bitmap);
      EXPECT_EQ(GetCurrentObject(memoryDc, OBJ_BITMAP), bitmap);
      gdi::Selection movedSelection(std::move(selected));
      selected.restore();  // the moved-from selection puts nothing back
      EXPECT_EQ(GetCurrentObject(memoryDc, OBJ_BITMAP), bitmap);
    }
    EXPECT_EQ(GetCurrentObject(memoryDc, OBJ_BITMAP), original) << "the previous bitmap was not put back";
  }
  // The owners are destroyed in reverse order of declaration: picture, then movedMemory, then
  // movedScreen. By then no owner still holds either handle.
  EXPECT_FALSE(alive(bitmap));
  EXPECT_FALSE(alive(memoryDc));
}

// GetHandleInformation fails on a handle that is no longer open, so its result serves as the open
// test.
bool handleOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != 0;
}

TEST(HandleOwner, ClosedOnceByWhicheverOwnerHoldsItLast) {
  HANDLE made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(handleOpen(made));
  {
    owners::Handle first(made);
    owners::Handle second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), made);
    owners::Handle third;
    third = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(third.get(), made);
    EXPECT_TRUE(handleOpen(made));
  }
  EXPECT_FALSE(handleOpen(made)) << "the handle outlived its last owner";

  // A move onto an owner closes what it held.
  HANDLE replaced = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE kept = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  owners::Handle target(replaced);
  target = owners::Handle(kept);
  EXPECT_FALSE(handleOpen(replaced));
  EXPECT_TRUE(handleOpen(kept));
  target.reset();
  EXPECT_FALSE(handleOpen(kept));

  // CreateFile fails with INVALID_HANDLE_VALUE, which is no handle to close.
  owners::Handle missing(CreateFileA("Z:\\no-such-folder-tamblin\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  // The owner stores CreateFile's failure value as null, so it tests false and closes nothing.
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.get(), nullptr);
}

TEST(ModuleOwner, LoadsFindsAndMoves) {
  // A library that cannot load leaves the owner empty, and any lookup on it gives null.
  owners::Module missing("no-such-library-tamblin.dll");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.function<FARPROC>("Anything"), nullptr);

  owners::Module dialogs("comdlg32.dll");
  ASSERT_TRUE(dialogs);
  const HMODULE handle = dialogs.get();
  using ChooseColourFunction = BOOL(WINAPI*)(LPCHOOSECOLORA);
  EXPECT_NE(dialogs.function<ChooseColourFunction>("ChooseColorA"), nullptr);
  EXPECT_EQ(dialogs.function<ChooseColourFunction>("NoSuchExport"), nullptr);

  // Moves keep the same HMODULE and empty the source. reset frees it here, before the test ends.
  owners::Module moved(std::move(dialogs));
  EXPECT_FALSE(dialogs);
  EXPECT_EQ(moved.get(), handle);
  owners::Module assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.get(), handle);
  EXPECT_FALSE(moved);
  assigned.reset();
  EXPECT_FALSE(assigned);
}

}  // namespace
