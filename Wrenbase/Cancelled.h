#pragma once

#include <stdexcept>
#include <stop_token>

namespace Wrenbase {

// Thrown by a long operation that stopped because its caller asked it to. Never carries a partial result.
class Cancelled : public std::runtime_error {
  public:
    Cancelled() : std::runtime_error("cancelled") {}
};

// Throws Cancelled once a stop has been requested.
inline void checkCancellation(const std::stop_token& token) {
    if (token.stop_requested()) {
        throw Cancelled();
    }
}

} // namespace Wrenbase
