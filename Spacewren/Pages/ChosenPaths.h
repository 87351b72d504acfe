#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Spacewren {

// The paths of the items chosen in an open panel that `current` does not hold yet, in the panel's order,
// each once: absolute, as the panel gives them, without a trailing slash. Comparison is plain string
// equality.
std::vector<std::string> newChosenPaths(const std::vector<std::string>& current,
                                        const std::vector<std::filesystem::path>& chosen);

} // namespace Spacewren
