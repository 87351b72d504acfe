/*
 * Runs a piece of work in a forked child, with another user or other mounts where asked, and
 * brings its result back. runForked is the core: the child does its set-up, sends one byte telling
 * whether that worked, then runs the body, while the parent reads the pipe to its end and reaps
 * the child. answer and exitCode turn that ending into a text or a number, or into nullopt when
 * the set-up failed. The public run functions differ in the set-up they pass. Changes of user,
 * environment and mounts stay in the child.
 */
#include "Support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace TestSupport {

namespace {

// The child's first byte on the pipe: whether it could set itself up.
constexpr char setUp = '+';
constexpr char notSetUp = '-';
// A string-form child that could not hand its whole answer over.
constexpr int answerLost = 97;

// A write to a pipe may take only part of the bytes or be interrupted by a signal, so this goes on
// from where the last one stopped.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Returns once every copy of the writing end is closed. A read error also ends it, with the bytes
// received so far.
std::string readAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool dropPrivileges() {
    // The order matters: once the user is changed, the process may no longer change its groups.
    // Without the right to do this the first call fails and nothing has changed.
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

bool enterPrivateMountNamespace() {
    // The new namespace starts as a copy whose mounts may still be shared with the old one. Making
    // them all private keeps later mounts from spreading back to the host.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

struct Ending {
    bool wasSetUp = false;
    std::string output; // what the body wrote after the set-up byte
    int exitCode = -1;  // -1: did not exit normally
    int signal = 0;
};

// Runs `setup` in a forked child, tells the parent through a pipe whether it worked, then runs `body` with
// the pipe's writing end; the body's return value is the exit code.
Ending runForked(const std::function<bool()>& setup, const std::function<int(int)>& body) {
    int fds[2];
    // Close-on-exec keeps programs started by the body from inheriting the writing end; one that
    // outlived the child would keep readAll waiting.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    pid_t child;
    try {
        child = startChild([&] {
            ::close(fds[0]);
            if (!setup()) {
                writeAll(fds[1], std::string(1, notSetUp));
                // The code does not matter here, since the byte already tells the parent that the
                // set-up failed.
                return 0;
            }
            writeAll(fds[1], std::string(1, setUp));
            return body(fds[1]);
        });
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        // Only a failed fork gets here, in the parent, since startChild catches what the child's
        // work throws.
        throw;
    }
    ::close(fds[1]);
    // Read before waiting: a child with more output than the pipe holds blocks in write until
    // someone reads, and a parent already in waitpid would never do so. The parent's own writing
    // end has to be closed first, or the end would not come.
    std::string bytes = readAll(fds[0]);
    ::close(fds[0]);
    Ending ending;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "waitpid");
        }
    }
    if (WIFEXITED(status)) {
        ending.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        ending.signal = WTERMSIG(status);
    }
    // No set-up byte at all: the child died before it could say; that is a crash, not a missing facility.
    ending.wasSetUp = bytes.empty() || bytes[0] == setUp;
    if (!bytes.empty()) {
        // Drops the set-up byte: "+hello" becomes "hello".
        ending.output = bytes.substr(1);
    }
    return ending;
}

std::optional<std::string> answer(const std::function<bool()>& setup,
                                  const std::function<std::string()>& work) {
    Ending ending = runForked(setup, [&](int fd) {
        std::string text;
        try {
            // Exceptions are caught here, so they reach the parent as a text and the child still
            // ends with code 0.
            text = work();
        } catch (const std::exception& error) {
            text = std::string("threw: ") + error.what();
        } catch (...) {
            text = "threw: an exception that is not a std::exception";
        }
        return writeAll(fd, text) ? 0 : answerLost;
    });
    // Asked first, because a child whose set-up failed also ends with code 0 and would pass for an
    // empty answer.
    if (!ending.wasSetUp) {
        return std::nullopt;
    }
    if (ending.exitCode == 0) {
        return ending.output;
    }
    if (ending.exitCode < 0) {
        // The text is sent only after work has returned, so it is empty when work itself crashed.
        return "crashed: signal " + std::to_string(ending.signal) + ": " + ending.output;
    }
    return "ended with code " + std::to_string(ending.exitCode) + ": " + ending.output;
}

std::optional<int> exitCode(const std::function<bool()>& setup, const std::function<int()>& work) {
    Ending ending = runForked(setup, [&](int) { return work(); });
    if (!ending.wasSetUp) {
        return std::nullopt;
    }
    // A child killed by a signal gives -1, and work that threw gives threwExitCode.
    return ending.exitCode;
}

} // namespace

std::string runInChild(const std::function<std::string()>& work) {
    // This set-up cannot fail, and a child that died without a byte counts as set up, so there is
    // always a value to take.
    return *answer([] { return true; }, work);
}

std::optional<std::string> runAsNobody(const std::function<std::string()>& work) {
    return answer(dropPrivileges, work);
}

std::optional<std::string> runInPrivateMountNamespace(const std::function<std::string()>& work) {
    return answer(enterPrivateMountNamespace, work);
}

// The user database as `/etc/passwd` has it, with `uid`'s home set to `home` (an entry added when it has
// none).
std::string passwdWithHome(uid_t uid, const std::filesystem::path& home) {
    std::ifstream in("/etc/passwd");
    std::ostringstream out;
    std::string line;
    bool found = false;
    const std::string uidText = std::to_string(uid);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Two colons in a row give an empty field, so an entry with an empty comment still splits
        // into seven.
        for (std::size_t colon; (colon = line.find(':', start)) != std::string::npos; start = colon + 1) {
            fields.push_back(line.substr(start, colon - start));
        }
        fields.push_back(line.substr(start));
        // Only the first entry with this uid is changed. For uid 1000 and home /tmp/h,
        // "u:x:1000:1000::/home/u:/bin/sh" becomes "u:x:1000:1000::/tmp/h:/bin/sh"; other lines
        // are copied as they are.
        if (!found && fields.size() == 7 && fields[2] == uidText) {
            fields[5] = home.native();
            found = true;
            line = fields[0];
            for (std::size_t i = 1; i < fields.size(); ++i) {
                line += ":" + fields[i];
            }
        }
        out << line << "\n";
    }
    if (!found) {
        out << "sandbox:x:" << uidText << ":" << uidText << "::" << home.native() << ":/bin/sh\n";
    }
    return out.str();
}

namespace {

bool writeMapping(const char* file, const std::string& text) {
    int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool written = writeAll(fd, text);
    ::close(fd);
    return written;
}

// Root may make a mount namespace as it is; anyone else first makes a user namespace mapping only itself.
bool enterOwnMountNamespace() {
    if (::geteuid() != 0) {
        // Read before unshare, because in a new user namespace without a mapping these calls no
        // longer return the real ids.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        // An unprivileged process may write gid_map only after setgroups has been denied. The
        // mapping "1000 1000 1" means id 1000 inside, id 1000 outside, and a range of one.
        if (::unshare(CLONE_NEWUSER) != 0 || !writeMapping("/proc/self/setgroups", "deny") ||
            !writeMapping("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !writeMapping("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            return false;
        }
    }
    return enterPrivateMountNamespace();
}

} // namespace

std::optional<std::string> runWithSandboxHome(uid_t uid, const std::filesystem::path& home,
                                              const std::function<std::string()>& work) {
    return answer(
        [&] {
            // Root can take on any uid; anyone else can only keep their own.
            if ((uid != ::geteuid() && ::geteuid() != 0) || !enterOwnMountNamespace()) {
                return false;
            }
            // Written beside the home folder, so the parent of home must exist and be writable.
            const std::filesystem::path passwd = home.parent_path() / ".passwd-sandbox";
            {
                // The block closes the stream, so the file is written out before it is mounted.
                std::ofstream out(passwd);
                out << passwdWithHome(uid, home);
                if (!out) {
                    return false;
                }
            }
            if (::mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) {
                return false;
            }
            // The user's private temporary folder as login managers make it, seen by no one else.
            const std::filesystem::path temporary = "/tmp/user/" + std::to_string(uid);
            // If the tmpfs cannot be mounted, the work runs without this folder. Once it is
            // mounted, failing to make the user's folder in it fails the set-up.
            if (mountTmpfs("/tmp/user", "mode=0755") &&
                (::mkdir(temporary.c_str(), 0700) != 0 || ::chown(temporary.c_str(), uid, uid) != 0)) {
                return false;
            }
            // Left until after the mounts and the chown, which need root's rights.
            if (uid != ::geteuid() &&
                (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) {
                return false;
            }
            return ::setenv("HOME", home.c_str(), 1) == 0;
        },
        work);
}

std::optional<int> exitCodeAsNobody(const std::function<int()>& work) {
    return exitCode(dropPrivileges, work);
}

std::optional<int> exitCodeWithTmpfs(const std::vector<std::filesystem::path>& mountPoints,
                                     const std::string& options, const std::function<int()>& work) {
    return exitCode(
        [&] {
            if (!enterPrivateMountNamespace()) {
                return false;
            }
            for (const auto& at : mountPoints) {
                if (!mountTmpfs(at, options)) {
                    return false;
                }
            }
            return true;
        },
        work);
}

// Throws only in the parent, when the fork fails. The child never returns from here: _exit ends it
// without running the parent's exit handlers or flushing buffers copied from it. The caller has to
// reap the returned process.
pid_t startChild(const std::function<int()>& work) {
    pid_t child = ::fork();
    if (child < 0) {
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    if (child == 0) {
        // Stays in force when work throws, as the assignment is then not reached.
        int code = threwExitCode;
        try {
            code = work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "threw: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "threw: an exception that is not a std::exception\n");
        }
        ::_exit(code);
    }
    return child;
}

// Gives -1 for a child ended by a signal and also when waitpid fails, for instance because the
// child was already reaped.
int waitForExitCode(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool mountTmpfs(const std::filesystem::path& at, const std::string& options) {
    std::error_code ignored;
    // An error here needs no report of its own: without the folder the mount below fails.
    std::filesystem::create_directories(at, ignored);
    return ::mount("none", at.c_str(), "tmpfs", 0, options.empty() ? nullptr : options.c_str()) == 0;
}

void git(const TempDir& home, const std::filesystem::path& dir, const std::string& arguments) {
    // HOME and GIT_CONFIG_NOSYSTEM keep the user's and the system's git settings out. The paths
    // stand in single quotes and must not contain one; arguments goes to the shell as it is, so
    // the caller does its quoting.
    std::string command = "cd '" + dir.native() + "' && HOME='" + home.path().native() +
                          "' GIT_CONFIG_NOSYSTEM=1 git -c user.name=t -c user.email=t@t " + arguments +
                          " >/dev/null 2>&1";
    // A failed assertion returns from this function only; the calling test goes on unless it
    // checks for the failure.
    ASSERT_EQ(std::system(command.c_str()), 0) << arguments;
}

} // namespace TestSupport
