#pragma once

#include <cstdint>

// Decimal byte units, as the app shows sizes.
constexpr std::int64_t MB = 1'000'000;
constexpr std::int64_t GB = 1'000'000'000;
