#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

namespace Platform {

// Thrown when the system's cryptography library cannot be loaded.
class SHA256Unavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One SHA-256 computation: bytes fed in order, finished once. A copy carries the state, as if the same bytes
// had been fed to both. The digest comes from libcrypto, loaded the first time a computation starts rather
// than with the program: it is a large library, and only the duplicate search hashes.
class SHA256 {
  public:
    using Digest = std::array<unsigned char, 32>;

    // Throws `SHA256Unavailable` when libcrypto cannot be loaded, `std::bad_alloc` when it cannot start.
    SHA256();
    SHA256(const SHA256& other);
    SHA256& operator=(const SHA256& other);
    ~SHA256();

    void update(const unsigned char* data, std::size_t length);
    Digest finalize();

  private:
    void* context_;
};

} // namespace Platform
