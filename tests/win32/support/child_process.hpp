#pragma once
// Running a program of the build (recognise, an example) from a Win32 test, as a separate process.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace child_process {

// A Unix path of the build as Windows reaches it under Wine: through drive Z:.
inline std::string windowsPath(std::string path) {
  if (!path.empty() && path.front() == '/') {
    for (char& c : path)
      if (c == '/') c = '\\';
    path = "Z:" + path;
  }
  return path;
}

// "text" (built up in place: GCC 12 for i686 takes "\"" + path for an overlapping copy).
inline std::string quoted(const std::string& text) {
  std::string out(1, '"');
  out.append(text);
  out.push_back('"');
  return out;
}

struct Ran {
  DWORD status = 999;  // 999: it did not start
  std::string out, err;  // as written, CR LF and all
};

// Runs a command line in a directory (this one when empty), its stdout and stderr kept apart.
// `meanwhile` runs between reads: a test whose window lives on this thread keeps its messages
// flowing there.
inline Ran run(const std::string& commandLine, const std::string& directory = "",
               const std::function<void()>& meanwhile = {}) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  CreatePipe(&outRead, &outWrite, &inherit, 0);
  CreatePipe(&errRead, &errWrite, &inherit, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  Ran result;
  const std::string where = windowsPath(directory);
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, where.empty() ? nullptr : where.c_str(),
                     &startup, &process)) {
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    outWrite = errWrite = nullptr;
    // Both pipes emptied as the child writes, so that neither fills up and stops it.
    const auto drain = [](HANDLE pipe, std::string& into) {
      DWORD available = 0, got = 0;
      char buffer[4096];
      while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
             ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        into.append(buffer, got);
    };
    while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
      drain(outRead, result.out);
      drain(errRead, result.err);
      if (meanwhile) meanwhile();
    }
    drain(outRead, result.out);
    drain(errRead, result.err);
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  for (HANDLE h : {outRead, outWrite, errRead, errWrite})
    if (h != nullptr) CloseHandle(h);
  return result;
}

}  // namespace child_process
