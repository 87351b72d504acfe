/*
 * Checks a confstr that answers three per-user folder names from environment variables and gives
 * the system's own answer for _CS_PATH. It keeps the C call's protocol: the result is the size
 * with the closing NUL, however short the buffer, and 0 with errno EINVAL means there is no value.
 * The value helper makes the two calls a caller would make, and the table runs it under one
 * variable setting after another.
 */
#include "Platform/Confstr.h"
#include "Platform/UserDatabase.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::ScopedEnvironment;

namespace {

// The whole value the two-step protocol gives: size first, then the text; absent for 0.
std::optional<std::string> value(int name) {
    std::size_t length = Platform::confstr(name, nullptr, 0);
    if (length == 0) {
        return std::nullopt;
    }
    // Filled with 'x', so a NUL at the end must have been written by the call.
    std::string buffer(length, 'x');
    EXPECT_EQ(Platform::confstr(name, buffer.data(), buffer.size()), length);
    EXPECT_EQ(buffer.back(), '\0');
    buffer.pop_back();
    return buffer;
}

} // namespace

TEST(Confstr, PerUserFoldersComeFromTheEnvironment) {
    struct Case {
        const char* variable;
        const char* setting; // null: unset
        int name;
        std::optional<std::string> expected;
    };
    // The home is the user database's, whatever $HOME says.
    const std::string userCache = (Platform::userHome() / ".cache/").native();
    // The runtime and cache folders must be the user's own, writable by no one else.
    TestSupport::TempDir dir;
    // These strings must outlive the cases below, which keep pointers into them.
    const std::string runtime = (dir / "runtime").native();
    const std::string cache = (dir / "cache").native();
    const std::string open = (dir / "open").native();
    for (const std::string& folder : {runtime, cache, open}) {
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    }
    // The umask trims mkdir's mode but not chmod's, so this folder really is writable by others.
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    // TMPDIR is taken as text: /var/tmp/me is not created here, yet comes back with one closing
    // slash. An unusable TMPDIR or XDG_RUNTIME_DIR gives no value, while an unusable
    // XDG_CACHE_HOME falls back to .cache in the home folder.
    const Case cases[] = {
        {"TMPDIR", "/var/tmp/me", Platform::userTemporaryDirectoryName, "/var/tmp/me/"},
        {"TMPDIR", "/var/tmp/me/", Platform::userTemporaryDirectoryName, "/var/tmp/me/"},
        {"TMPDIR", nullptr, Platform::userTemporaryDirectoryName, std::nullopt},
        {"TMPDIR", "", Platform::userTemporaryDirectoryName, std::nullopt},
        {"TMPDIR", "relative/tmp", Platform::userTemporaryDirectoryName, std::nullopt},
        {"XDG_RUNTIME_DIR", runtime.c_str(), Platform::userDirectoryName, runtime + "/"},
        {"XDG_RUNTIME_DIR", nullptr, Platform::userDirectoryName, std::nullopt},
        {"XDG_RUNTIME_DIR", open.c_str(), Platform::userDirectoryName, std::nullopt},
        {"XDG_RUNTIME_DIR", "/run", Platform::userDirectoryName, std::nullopt},
        {"XDG_CACHE_HOME", cache.c_str(), Platform::userCacheDirectoryName, cache + "/"},
        {"XDG_CACHE_HOME", open.c_str(), Platform::userCacheDirectoryName, userCache},
        {"XDG_CACHE_HOME", "/srv/cache", Platform::userCacheDirectoryName, userCache},
        // The base-directory default when the variable is unset or unusable.
        {"XDG_CACHE_HOME", nullptr, Platform::userCacheDirectoryName, userCache},
        {"XDG_CACHE_HOME", "cache", Platform::userCacheDirectoryName, userCache},
    };
    // A lookup through $HOME would now give /home/someone/.cache/ instead of userCache.
    ScopedEnvironment home("HOME", "/home/someone");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + (c.setting ? c.setting : "(unset)"));
        ScopedEnvironment variable(c.variable, c.setting);
        // A successful call need not reset errno, so an old EINVAL could pass for this call's.
        errno = 0;
        EXPECT_EQ(value(c.name), c.expected);
        if (!c.expected) {
            EXPECT_EQ(errno, EINVAL);
        }
    }
}

TEST(Confstr, ShortBufferGetsTheStartAndTheFullSize) {
    ScopedEnvironment temporary("TMPDIR", "/var/tmp/me");
    char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
    // "/var/tmp/me/" is 12 characters, 13 with the NUL; five bytes hold "/var" and its NUL.
    EXPECT_EQ(Platform::confstr(Platform::userTemporaryDirectoryName, buffer, sizeof buffer), 13u);
    EXPECT_STREQ(buffer, "/var");
}

TEST(Confstr, OtherNamesAreTheSystemsOwn) {
    std::size_t expected = ::confstr(_CS_PATH, nullptr, 0);
    ASSERT_GT(expected, 0u);
    std::string system(expected, '\0');
    ::confstr(_CS_PATH, system.data(), system.size());
    std::string ours(expected, '\0');
    EXPECT_EQ(Platform::confstr(_CS_PATH, ours.data(), ours.size()), expected);
    EXPECT_EQ(ours, system);
}
