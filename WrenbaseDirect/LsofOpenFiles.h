#pragma once

#include "Wrenbase/Removal/OpenFilesProviding.h"

#include <optional>
#include <set>
#include <string>

namespace WrenbaseDirect {

// The files the current user's processes hold open, as the open-file lister reports them.
struct LsofOpenFiles : Wrenbase::OpenFilesProviding {
    std::string executable = "/usr/sbin/lsof";
    // Whose files; absent: the current user's login name.
    std::optional<std::string> userName;

    // The names of the lister's name lines; absent when it cannot start, times out or fails.
    std::optional<std::set<std::string>> openFiles() const override;

    // The interface it implements has no equality, so a defaulted one would be deleted.
    bool operator==(const LsofOpenFiles& other) const {
        return executable == other.executable && userName == other.userName;
    }
};

} // namespace WrenbaseDirect
