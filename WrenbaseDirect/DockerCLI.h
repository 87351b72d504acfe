#pragma once

#include "WrenbaseDirect/DockerUsage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace WrenbaseDirect {

// The container tool's command-line client: what its images, containers, volumes and build cache take, and
// pruning them. Every operation blocks while the client runs.
struct DockerCLI {
    std::string executable; // absolute path of the client

    // The client's usual places, in the order they are tried (the third lies under `home`), then where this
    // system keeps it.
    static std::vector<std::string> locations(const std::filesystem::path& home);
    // The first of `locations(home)` that holds an executable file; absent when none does.
    static std::optional<DockerCLI> find(const std::filesystem::path& home);

    // The usage report; absent when the client fails, cannot start or outlives its 20 s.
    std::optional<DockerUsage> usage() const;
    // Prunes one part; true when the client exited with status 0. Volumes are never pruned.
    bool prune(DockerUsage::Part part) const;

    // One JSON object per line; unreadable lines, unknown types and unreadable sizes drop their own row.
    static DockerUsage parseUsage(const std::string& data);
    // "1.5kB", "2.2GB (50%)": decimal units, any letter case; absent for anything else.
    static std::optional<std::int64_t> parseSize(const std::string& text);
};

} // namespace WrenbaseDirect
