#pragma once

#include "Wrenbase/Removal/CheckedProcessNamesProviding.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace Wrenbase {

// Process names from the kernel's process table ("/proc/<pid>/comm").
struct SystemProcessNames : CheckedProcessNamesProviding {
    // The kernel keeps at most this many bytes of a process name; longer names show up cut to it.
    static constexpr std::size_t nameLengthLimit = 15;

    // The process table; another folder of the same shape stands in for it in tests.
    std::filesystem::path processTable = "/proc";

    SystemProcessNames() = default;
    explicit SystemProcessNames(std::filesystem::path processTable) : processTable(std::move(processTable)) {}

    // Every process's name (invalid UTF-8 replaced, empty names left out), or absent when the table cannot
    // be listed.
    std::optional<std::set<std::string>> checkedProcessNames() const override;

    // Spelled out: a defaulted comparison would be deleted, as the interface it implements has none.
    bool operator==(const SystemProcessNames& other) const { return processTable == other.processTable; }
};

} // namespace Wrenbase
