#pragma once
// The waits of `recognise` (Windows builds only): wait-image, wait-colour, wait-change.
#include <optional>
#include <span>
#include <string_view>

namespace tamblin::tool {

// The exit status of command run with args (the arguments after the command's name: 0 when what
// it waited for happened, 1 on a timeout), or nullopt when command is none of the waits. Usage
// errors and waits that cannot go on are thrown as cli::UsageError (status 2).
std::optional<int> runWaitCommand(std::string_view command, std::span<char*> args);

// Lines for `recognise --help`, each ending in '\n'; empty where there are no waits.
std::string_view waitCommandUsage();

}  // namespace tamblin::tool
