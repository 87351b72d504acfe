#include "Platform/Subprocess.h"

#include "Platform/FileDescriptor.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

// Without a process descriptor to wait on, the end of the tool is looked for this often.
constexpr auto exitPollInterval = std::chrono::milliseconds(20);

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

std::optional<Pipe> makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

// Starts the child; its pid, or absent with `error` set when it could not be started.
std::optional<pid_t> spawn(const std::string& executable, const std::vector<std::string>& arguments,
                           int outputFd, int errorFd, int& error) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if ((error = posix_spawn_file_actions_init(&actions)) != 0) {
        return std::nullopt;
    }
    if ((error = posix_spawnattr_init(&attributes)) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    bool ready = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
                 posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO) == 0;
    if (errorFd >= 0) {
        ready = ready && posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO) == 0;
    } else {
        ready =
            ready && posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0;
    }
    // Whatever another thread opened without close-on-exec stays ours.
    ready = ready && posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;

    // Its own process group, so that stopping it reaches its helpers too; default signal handling and an
    // empty signal mask whatever ours are.
    sigset_t defaults;
    sigset_t empty;
    sigemptyset(&empty);
    sigemptyset(&defaults);
    for (int signal :
         {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2, SIGXFSZ}) {
        sigaddset(&defaults, signal);
    }
    ready = ready &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                      POSIX_SPAWN_SETSIGDEF) == 0 &&
            posix_spawnattr_setpgroup(&attributes, 0) == 0 &&
            posix_spawnattr_setsigmask(&attributes, &empty) == 0 &&
            posix_spawnattr_setsigdefault(&attributes, &defaults) == 0;

    pid_t pid = -1;
    error =
        ready ? posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ) : ENOMEM;
    bool started = error == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return started ? std::optional<pid_t>(pid) : std::nullopt;
}

void signalGroup(pid_t pid, int signal) {
    ::kill(-pid, signal);
    ::kill(pid, signal); // in case it left its group
}

// The status of an ended child: its exit code, or the signal that ended it. Absent while it runs.
std::optional<int> reap(pid_t pid, bool block) {
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result != pid) {
        return std::nullopt;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status);
    }
    return std::nullopt;
}

// Reads what is there; false at the end of the stream or on an error.
bool drain(int fd, std::string& into) {
    std::array<char, 65536> buffer;
    ssize_t count;
    do {
        count = ::read(fd, buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        return false;
    }
    into.append(buffer.data(), static_cast<std::size_t>(count));
    return true;
}

} // namespace

SubprocessResult runSubprocess(const std::string& executable, const std::vector<std::string>& arguments,
                               const SubprocessOptions& options) {
    SubprocessResult result;
    auto output = makePipe();
    std::optional<Pipe> error;
    if (options.captureError) {
        error = makePipe();
    }
    if (!output || (options.captureError && !error)) {
        result.launchError = errno;
        return result;
    }
    auto pid = spawn(executable, arguments, output->write.get(), error ? error->write.get() : -1,
                     result.launchError);
    output->write = FileDescriptor();
    if (error) {
        error->write = FileDescriptor();
    }
    if (!pid) {
        return result;
    }
    result.launched = true;

    // Wait on the process itself where the kernel offers a descriptor for it.
    FileDescriptor process(static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0)));

    enum class Stage { running, terminated, killed, ended };
    Stage stage = Stage::running;
    auto now = Clock::now();
    auto wake = now + options.limit;
    std::optional<int> status;
    bool outputOpen = true;
    bool errorOpen = error.has_value();

    while (true) {
        if (stage != Stage::ended && (status = reap(*pid, false))) {
            stage = Stage::ended;
            wake = Clock::now() + options.collectGrace;
            process = FileDescriptor();
        }
        if (stage == Stage::ended && !outputOpen && !errorOpen) {
            result.collected = true;
            break;
        }
        now = Clock::now();
        if (now >= wake) {
            if (stage == Stage::running) {
                result.timedOut = true;
                signalGroup(*pid, SIGTERM);
                stage = Stage::terminated;
                wake = now + options.terminateGrace;
            } else if (stage == Stage::terminated) {
                signalGroup(*pid, SIGKILL);
                stage = Stage::killed;
                wake = Clock::time_point::max();
            } else if (stage == Stage::ended) {
                break; // a descendant still holds the output
            }
            continue;
        }

        std::array<pollfd, 3> fds{};
        nfds_t count = 0;
        int outputIndex = -1;
        int errorIndex = -1;
        if (outputOpen) {
            outputIndex = static_cast<int>(count);
            fds[count++] = {output->read.get(), POLLIN, 0};
        }
        if (errorOpen) {
            errorIndex = static_cast<int>(count);
            fds[count++] = {error->read.get(), POLLIN, 0};
        }
        if (stage != Stage::ended && process) {
            fds[count++] = {process.get(), POLLIN, 0}; // only wakes the loop: reap() looks
        }
        auto timeout = wake - now;
        if (stage != Stage::ended && !process) {
            timeout = std::min<Clock::duration>(timeout, exitPollInterval);
        }
        auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
        int ready = ::poll(fds.data(), count, static_cast<int>(std::min<long long>(milliseconds, 60'000)));
        if (ready < 0 && errno != EINTR) {
            // Nothing sensible is left to wait on: stop the tool and collect nothing more.
            if (stage != Stage::ended) {
                signalGroup(*pid, SIGKILL);
                status = reap(*pid, true);
            }
            break;
        }
        if (ready <= 0) {
            continue;
        }
        if (outputIndex >= 0 && fds[outputIndex].revents != 0) {
            outputOpen = drain(output->read.get(), result.output);
        }
        if (errorIndex >= 0 && fds[errorIndex].revents != 0) {
            errorOpen = drain(error->read.get(), result.error);
        }
    }
    if (!status) {
        // Only reached when the wait itself failed; the status is then unknown.
        status = -1;
    }
    result.status = *status;
    return result;
}

} // namespace Platform
