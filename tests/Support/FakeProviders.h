#pragma once

#include "Wrenbase/Removal/CheckedProcessNamesProviding.h"
#include "Wrenbase/Removal/OpenFilesProviding.h"
#include "Wrenbase/Removal/ProcessNamesProviding.h"
#include "Wrenbase/Removal/RunningAppsProviding.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace TestSupport {

// Outside facts fixed by a test; each counts how often it was asked.

struct FakeRunningApps : Wrenbase::RunningAppsProviding {
    std::set<std::string> identifiers;
    mutable int calls = 0;

    explicit FakeRunningApps(std::set<std::string> identifiers = {}) : identifiers(std::move(identifiers)) {}
    std::set<std::string> runningBundleIDs() const override {
        ++calls;
        return identifiers;
    }
};

// A plain provider: its answer is trusted even when empty.
struct FakeProcessNames : Wrenbase::ProcessNamesProviding {
    std::set<std::string> names;
    mutable int calls = 0;

    explicit FakeProcessNames(std::set<std::string> names = {}) : names(std::move(names)) {}
    std::set<std::string> processNames() const override {
        ++calls;
        return names;
    }
};

// A provider that can say the process list was unreadable (absent names).
struct FakeCheckedProcessNames : Wrenbase::CheckedProcessNamesProviding {
    std::optional<std::set<std::string>> names;
    mutable int calls = 0;

    explicit FakeCheckedProcessNames(std::optional<std::set<std::string>> names) : names(std::move(names)) {}
    std::optional<std::set<std::string>> checkedProcessNames() const override {
        ++calls;
        return names;
    }
};

struct FakeOpenFiles : Wrenbase::OpenFilesProviding {
    std::optional<std::set<std::string>> paths;
    mutable int calls = 0;
    // Runs each time it is asked: lets a test change the disk while a removal takes its verdict.
    std::function<void()> whenAsked;

    explicit FakeOpenFiles(std::optional<std::set<std::string>> paths = std::set<std::string>{})
        : paths(std::move(paths)) {}
    std::optional<std::set<std::string>> openFiles() const override {
        ++calls;
        if (whenAsked) {
            whenAsked();
        }
        return paths;
    }
};

} // namespace TestSupport
