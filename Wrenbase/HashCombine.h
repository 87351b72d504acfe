/*
 * Folds values one by one into a running seed, so the order of calls matters.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace Wrenbase {

inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T> void hashValue(std::size_t& seed, const T& value) {
    hashCombine(seed, std::hash<T>{}(value));
}

// Mixes in presence first, so empty and a held 0 take different steps.
template <typename T> void hashValue(std::size_t& seed, const std::optional<T>& value) {
    hashCombine(seed, value.has_value() ? 1 : 0);
    if (value) {
        hashValue(seed, *value);
    }
}

} // namespace Wrenbase
