/*
 * Checks that the home folder comes from the user database first, then from an absolute $HOME, and
 * at last is "/". One test uses the real entry of the current user, the other passes its own
 * lookup to reach the fallbacks.
 */
#include "Wrenbase/Scan/RealHome.h"
#include "Support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;

TEST(RealHome, TakesTheUserDatabaseOverHOME) {
    const passwd* entry = ::getpwuid(::getuid());
    // Without a recorded home the answer would come from $HOME, and there would be nothing to
    // compare it with.
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] == '\0') {
        GTEST_SKIP() << "this user has no database entry with a home folder";
    }
    ScopedEnvironment home("HOME", "/somewhere/else");
    EXPECT_EQ(RealHome::url(), std::filesystem::path(entry->pw_dir));
}

TEST(RealHome, FallsBackWhenTheDatabaseHasNoHome) {
    struct Case {
        const char* name;
        std::optional<Platform::UserRecord> record;
        const char* home; // $HOME, nullptr = unset
        const char* expected;
    };
    const Case cases[] = {
        {"recorded home", Platform::UserRecord{"ann", "/Users/ann"}, "/elsewhere", "/Users/ann"},
        {"entry without a home", Platform::UserRecord{"ann", ""}, "/home/ann", "/home/ann"},
        {"no entry", std::nullopt, "/home/ann", "/home/ann"},
        {"no entry, no HOME", std::nullopt, nullptr, "/"},
        {"no entry, empty HOME", std::nullopt, "", "/"},
        {"no entry, relative HOME", std::nullopt, "ann", "/"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment home("HOME", c.home);
        // Empty again in each round, so the check at the end also proves that the lookup was
        // called, and with the real user ID.
        std::optional<uid_t> asked;
        auto lookup = [&](uid_t uid) {
            asked = uid;
            return c.record;
        };
        EXPECT_EQ(RealHome::url(lookup), std::filesystem::path(c.expected)) << c.name;
        EXPECT_EQ(asked, ::getuid()) << c.name;
    }
}
