#pragma once

#include "Support/TempDir.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

// Work run in a forked child. The child always ends with _exit: it never returns into the test runner, so no
// other test runs twice and no report is written from it.
//
// The string forms bring back what the work returns, through a pipe. When the work throws, the answer is
// "threw: " and the error's text; when the child crashes or ends with a code of its own, the answer says so
// ("crashed: signal 11", "ended with code 4: …"), so a test compares it and fails rather than skipping.
//
// The exit-code forms answer the work's return value as the child's exit code: -1 when the child did not exit
// normally, `threwExitCode` when the work threw (its text goes to standard error).

inline constexpr int threwExitCode = 98;

// Runs `work` in a forked child.
std::string runInChild(const std::function<std::string()>& work);
// Runs `work` in a forked child as user and group 65534 without supplementary groups, the way an ordinary
// user meets permissions while the tests run as root. Absent when privileges cannot be dropped here.
std::optional<std::string> runAsNobody(const std::function<std::string()>& work);
// Runs `work` in a forked child with a private mount namespace ("/" made private recursively first), so that
// what it mounts is seen by no one else and vanishes with it. Absent when the namespace cannot be made here.
std::optional<std::string> runInPrivateMountNamespace(const std::function<std::string()>& work);

// The user database as `/etc/passwd` has it, with `uid`'s home set to `home` (an entry added when it has
// none).
std::string passwdWithHome(uid_t uid, const std::filesystem::path& home);

// Runs `work` in a forked child with a private mount namespace in which the user database gives `uid` the
// home `home` (a copy of /etc/passwd bound over it), as that user: privileges are dropped to `uid` (and the
// group of the same number) when it is not the process's own. Where the process is not root it makes a user
// namespace first and can be only itself. A tmpfs at /tmp/user holds the user's private /tmp/user/<uid> when
// it can be mounted. Absent when that cannot be set up here.
std::optional<std::string> runWithSandboxHome(uid_t uid, const std::filesystem::path& home,
                                              const std::function<std::string()>& work);

// Exit-code form of runAsNobody.
std::optional<int> exitCodeAsNobody(const std::function<int()>& work);
// Runs `work` in a private mount namespace with a fresh tmpfs mounted at each of `mountPoints` (mount options
// such as "size=4m", none when empty). Absent when the namespace or one of the mounts cannot be made here.
std::optional<int> exitCodeWithTmpfs(const std::vector<std::filesystem::path>& mountPoints,
                                     const std::string& options, const std::function<int()>& work);

// Starts `work` in a forked child that runs alongside the test; pair with waitForExitCode.
pid_t startChild(const std::function<int()>& work);
// Waits for a child of startChild and answers its exit code, -1 when it did not exit normally.
int waitForExitCode(pid_t child);

// Mounts a tmpfs at `at`, creating the folder first. Meant for a child with a private mount namespace.
bool mountTmpfs(const std::filesystem::path& at, const std::string& options = "");

// Runs git with `arguments` in `dir`, with `home` as its home and no system configuration; fails the test
// when git fails.
void git(const TempDir& home, const std::filesystem::path& dir, const std::string& arguments);

} // namespace TestSupport
