/* tamblin_recognition.dll loaded as DllCall and P/Invoke load it: LoadLibrary, GetProcAddress by
 * the plain names, calls through __stdcall pointers (on i686 with the stack pointer checked around
 * each call), and FreeLibrary, which puts back a window left prepared. */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;
#define CHECK(ok, ...)           \
  do {                           \
    if (!(ok)) {                 \
      ++failures;                \
      printf("FAIL: " __VA_ARGS__); \
      printf("\n");              \
    }                            \
  } while (0)

typedef int32_t(WINAPI* OneArgument)(int32_t);
typedef int32_t(WINAPI* ThreeArguments)(int32_t, int32_t, int32_t);
typedef int32_t(WINAPI* PrepareWindow)(HWND, int32_t);

#if defined(__i386__)
/* Calls fn(a) or fn(a, b, c) as a __stdcall caller does and tells whether the callee took its
 * arguments off the stack: the stack pointer after the call equals the one before the pushes.
 * The saved pointer lives in esi, fn in ebx: registers every convention preserves. */
static int32_t stdcall_balanced(void* fn, int arguments, int32_t a, int32_t b, int32_t c, int* balanced) {
  int32_t result;
  uint32_t before, after;
  if (arguments == 1) {
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "pushl %%ecx\n\t"
        "call *%%ebx\n\t"
        "movl %%esp, %%edi\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(result), "=&S"(before), "=&D"(after), "+c"(a), "+d"(b)
        : "b"(fn)
        : "memory", "cc");
  } else {
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "pushl %%eax\n\t"
        "pushl %%edx\n\t"
        "pushl %%ecx\n\t"
        "call *%%ebx\n\t"
        "movl %%esp, %%edi\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(result), "=&S"(before), "=&D"(after), "+c"(a), "+d"(b)
        : "0"(c), "b"(fn)
        : "memory", "cc");
  }
  *balanced = before == after;
  return result;
}

/* The check's own yardsticks: a callee that leaves its argument on the stack, and one that does not. */
static int32_t __cdecl cdecl_identity(int32_t value) { return value; }
static int32_t __stdcall stdcall_identity(int32_t value) { return value; }
#endif

static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "tamblin_recognition.dll";
  HMODULE dll = LoadLibraryA(path);
  CHECK(dll != NULL, "LoadLibrary(%s)", path);
  if (dll == NULL) return 1;

  /* Plain names only: no _name, no name@N. */
  CHECK(GetProcAddress(dll, "tamblin_to_grey@4") == NULL && GetProcAddress(dll, "_tamblin_to_grey@4") == NULL &&
            GetProcAddress(dll, "_tamblin_to_grey") == NULL,
        "a decorated name is exported");
  OneArgument to_grey = (OneArgument)(void*)GetProcAddress(dll, "tamblin_to_grey");
  ThreeArguments difference = (ThreeArguments)(void*)GetProcAddress(dll, "tamblin_colour_difference");
  PrepareWindow prepare = (PrepareWindow)(void*)GetProcAddress(dll, "tamblin_prepare_window");
  CHECK(to_grey && difference && prepare, "GetProcAddress of the plain names");
  if (!to_grey || !difference || !prepare) return 1;

  CHECK(to_grey(0x0000FF) == 0x555555, "tamblin_to_grey(0xFF) = %#x", (unsigned)to_grey(0x0000FF));
  CHECK(difference(0x0A0305, 0, 0) == 5, "tamblin_colour_difference");
#if defined(__i386__)
  int balanced = 0;
  CHECK(stdcall_balanced((void*)cdecl_identity, 1, 7, 0, 0, &balanced) == 7 && !balanced,
        "the stack check misses a __cdecl callee");
  CHECK(stdcall_balanced((void*)stdcall_identity, 1, 7, 0, 0, &balanced) == 7 && balanced,
        "the stack check refuses a __stdcall callee");
  CHECK(stdcall_balanced((void*)to_grey, 1, 0x0000FF, 0, 0, &balanced) == 0x555555 && balanced,
        "tamblin_to_grey through a __stdcall caller: stack %s", balanced ? "balanced" : "not balanced");
  CHECK(stdcall_balanced((void*)difference, 3, 0x000000, 0x0A0305, 4, &balanced) == 18 && balanced,
        "tamblin_colour_difference through a __stdcall caller: stack %s", balanced ? "balanced" : "not balanced");
#endif

  /* A window left prepared is put back when the DLL is unloaded. */
  WNDCLASSA windowClass;
  memset(&windowClass, 0, sizeof windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(NULL);
  windowClass.lpszClassName = "TamblinDllLoaded";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "TamblinDllLoaded", "left prepared", WS_POPUP, 250, 150, 40, 30, NULL, NULL,
                                GetModuleHandleA(NULL), NULL);
  CHECK(prepare(window, 0) == 1 && IsWindowVisible(window), "prepare_window shows the hidden window");
  CHECK(FreeLibrary(dll), "FreeLibrary");
  RECT rect;
  GetWindowRect(window, &rect);
  CHECK(!IsWindowVisible(window) && rect.left == 250 && rect.top == 150,
        "after FreeLibrary the window is hidden at its place again (visible %d, at %ld, %ld)", IsWindowVisible(window),
        rect.left, rect.top);
  CHECK(GetModuleHandleA("tamblin_recognition.dll") == NULL, "the DLL is unloaded");
  DestroyWindow(window);

  printf("%s: %s\n", sizeof(void*) == 4 ? "i686" : "x86_64", failures == 0 ? "ok" : "FAILED");
  return failures == 0 ? 0 : 1;
}
