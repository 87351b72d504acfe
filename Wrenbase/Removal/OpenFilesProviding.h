#pragma once

#include <optional>
#include <set>
#include <string>

namespace Wrenbase {

// Which files the user's processes hold open right now.
class OpenFilesProviding {
  public:
    virtual ~OpenFilesProviding() = default;

    // Absolute paths, not necessarily canonical; absent when they could not be determined.
    virtual std::optional<std::set<std::string>> openFiles() const = 0;
};

} // namespace Wrenbase
