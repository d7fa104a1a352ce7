// recognise: the recognition class's operations from a shell. See --help.
#include <cstdio>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "tools/core_commands.hpp"
#include "tools/screen_commands.hpp"
#include "tools/status.hpp"
#include "tools/wait_commands.hpp"

namespace {

void printUsage(std::FILE* out) {
  std::fputs("usage: recognise COMMAND ARGUMENTS...\n", out);
  // Each group's usage is a string_view, which need not end in a null byte, so it is copied into a
  // std::string before fputs.
  std::fputs(std::string(tamblin::tool::coreCommandUsage()).c_str(), out);
  std::fputs(std::string(tamblin::tool::screenCommandUsage()).c_str(), out);
  std::fputs(std::string(tamblin::tool::waitCommandUsage()).c_str(), out);
  std::fputs(
      "Numbers are decimal or 0x-hex, negative allowed; hex up to 0xFFFFFFFF is a 32-bit pattern.\n"
      "A colour is any 32-bit value: decimal, signed or unsigned (4278190080 is 0xFF000000), or hex.\n"
      "Files in this system's bitmap layout are taken as they are, a standard 24- or 32-bit BMP or a\n"
      "PNG is converted first, any other file is taken as bytes; --raw takes every file as it is.\n"
      "Exit status: 0 found or computed, 1 nothing found, 2 usage or file error, a capture that gave\n"
      "no picture to search, or out of memory (one line on stderr says which).\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  // argc entries of argv; the final null pointer is left out.
  const std::span<char*> all(argv, static_cast<std::size_t>(argc));
  if (all.size() < 2) {
    std::fputs("recognise: no command given; 'recognise --help' lists them\n", stderr);
    return tamblin::cli::kExitUsage;
  }
  const std::string_view command = all[1];
  // Help is checked before any runner, so "help" could never be taken as a command name.
  if (command == "--help" || command == "-h" || command == "help") {
    printUsage(stdout);
    return tamblin::cli::kExitFound;
  }
  // The arguments after the command name. Each runner returns nullopt for a name it does not own,
  // so the groups are tried in turn and the first that knows the name gives the status.
  const std::span<char*> args = all.subspan(2);
  try {
    if (const std::optional<int> status = tamblin::tool::runCoreCommand(command, args)) return *status;
    if (const std::optional<int> status = tamblin::tool::runScreenCommand(command, args)) return *status;
    if (const std::optional<int> status = tamblin::tool::runWaitCommand(command, args)) return *status;
    // fail throws, so an unknown name reaches the UsageError handler below like any other usage
    // error.
    tamblin::cli::fail("unknown command '" + std::string(command) + "'; 'recognise --help' lists them");
  } catch (const tamblin::cli::UsageError& error) {
    std::fprintf(stderr, "recognise: %s\n", error.what());
  } catch (const std::bad_alloc&) {
    // bad_alloc is caught before the general std::exception, so it prints this fixed line instead
    // of the library's what() text.
    std::fputs("recognise: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "recognise: %s\n", error.what());
  }
  // Every caught exception falls through to here: one line on stderr, then kExitUsage, as the help
  // text promises for usage, file and memory errors.
  return tamblin::cli::kExitUsage;
}
