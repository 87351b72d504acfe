#include "Platform/UserFolders.h"
#include "Platform/UserDatabase.h"
#include "Support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using TestSupport::ScopedEnvironment;
namespace fs = std::filesystem;

// The variables move the folders of the user's own home only, and only to absolute places.
TEST(UserFolders, VariablesMoveTheOwnHomesFoldersOnly) {
    using Folder = fs::path (*)(const fs::path&);
    struct Case {
        const char* variable;
        Folder folder;
        const char* fallback;
    };
    const Case cases[] = {
        {"XDG_CACHE_HOME", Platform::cacheFolder, ".cache"},
        {"XDG_CONFIG_HOME", Platform::configFolder, ".config"},
        {"XDG_STATE_HOME", Platform::stateFolder, ".local/state"},
        {"XDG_DATA_HOME", Platform::dataFolder, ".local/share"},
    };
    const fs::path own = Platform::userHome();
    const fs::path other = "/home/someone-else";
    for (const auto& c : cases) {
        {
            ScopedEnvironment set(c.variable, "/srv/moved/");
            EXPECT_EQ(c.folder(own), fs::path("/srv/moved")) << c.variable;
            EXPECT_EQ(c.folder(other), other / c.fallback) << c.variable;
        }
        {
            ScopedEnvironment relative(c.variable, "relative");
            EXPECT_EQ(c.folder(own), own / c.fallback) << c.variable;
        }
        {
            ScopedEnvironment unset(c.variable, nullptr);
            EXPECT_EQ(c.folder(own), own / c.fallback) << c.variable;
        }
    }
}
