#include "Platform/IOPolicy.h"

#include <cerrno>

namespace Platform {

int setiopolicy_np(int /*type*/, int /*scope*/, int /*policy*/) {
    errno = ENOTSUP;
    return -1;
}

} // namespace Platform
