/*
 * Remembers a variable's old value, changes it, and restores it on destruction; a variable that
 * was unset before is unset again rather than left empty.
 */
#include "Support/ScopedEnvironment.h"

#include <cstdlib>

namespace TestSupport {

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        old_ = old;
    }
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    if (old_) {
        ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

} // namespace TestSupport
