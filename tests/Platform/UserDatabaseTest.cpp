/*
 * Compares user records with what getpwuid reports for the current user and root, and expects
 * nullopt for an unknown uid.
 */
#include "Platform/UserDatabase.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

TEST(UserDatabase, ReadsTheEntriesOfKnownUsers) {
    for (uid_t uid : {::getuid(), static_cast<uid_t>(0)}) {
        const passwd* entry = ::getpwuid(uid);
        if (entry == nullptr) {
            continue;
        }
        const Platform::UserRecord expected{entry->pw_name, entry->pw_dir};
        EXPECT_EQ(Platform::userRecord(uid), expected) << uid;
    }
}

TEST(UserDatabase, UnknownUserHasNoEntry) {
    const uid_t unused = 3'999'999'999u;
    // The uid must be free on this machine for the next check to mean anything.
    ASSERT_EQ(::getpwuid(unused), nullptr);
    EXPECT_EQ(Platform::userRecord(unused), std::nullopt);
}
