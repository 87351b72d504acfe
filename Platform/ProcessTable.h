#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Platform {

// The kernel's process table as Linux shows it under /proc. Every function takes the table's folder so that a
// folder of the same shape can stand in for it.

// The identifiers of the listed processes (the numeric entries of the table); absent when it cannot be
// listed.
std::optional<std::vector<pid_t>> processIdentifiers(const std::filesystem::path& table = "/proc");

// The process's command name as the kernel keeps it (raw bytes, up to its first zero byte, without the
// line feed that ends the entry); absent when the process is gone or its name cannot be read.
std::optional<std::string> processCommandName(const std::filesystem::path& table, pid_t pid);

// The path of the executable the process runs; absent when it is gone or not ours to inspect.
std::optional<std::filesystem::path> processExecutable(const std::filesystem::path& table, pid_t pid);

// The user the process runs as; absent when it is gone.
std::optional<uid_t> processOwner(const std::filesystem::path& table, pid_t pid);

} // namespace Platform
