#pragma once

#include <optional>
#include <string>

namespace TestSupport {

// Sets an environment variable (or clears it, for a null value) for one scope and puts the old state back.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace TestSupport
