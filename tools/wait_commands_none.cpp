// Builds without a screen have no waits.
#include "tools/wait_commands.hpp"

namespace tamblin::tool {

std::optional<int> runWaitCommand(std::string_view, std::span<char*>) { return std::nullopt; }

std::string_view waitCommandUsage() { return {}; }

}  // namespace tamblin::tool
