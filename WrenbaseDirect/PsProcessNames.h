#pragma once

#include "Wrenbase/Removal/CheckedProcessNamesProviding.h"
#include "Wrenbase/Removal/SystemProcessNames.h"

#include <optional>
#include <set>
#include <string>

namespace WrenbaseDirect {

// The running processes' names: from the kernel's process table, else from the process lister.
struct PsProcessNames : Wrenbase::CheckedProcessNamesProviding {
    Wrenbase::SystemProcessNames kernel;
    std::string executable = "/bin/ps";

    // The kernel's names when it gives them; else the lister's output lines without its heading, or absent
    // when the lister cannot start, times out or fails.
    std::optional<std::set<std::string>> checkedProcessNames() const override;

    // The interface it implements has no equality, so a defaulted one would be deleted.
    bool operator==(const PsProcessNames& other) const {
        return kernel == other.kernel && executable == other.executable;
    }
};

} // namespace WrenbaseDirect
