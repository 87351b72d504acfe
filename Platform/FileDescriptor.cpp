/*
 * Closes the owned descriptor on destruction, or before move assignment takes over another; a
 * negative value owns nothing and is left alone.
 */
#include "Platform/FileDescriptor.h"

#include <unistd.h>

namespace Platform {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.release();
    }
    return *this;
}

} // namespace Platform
