/*
 * Answers with a one-element list holding the data folder of the user's home.
 */
#include "Platform/ApplicationSupport.h"

#include "Platform/UserDatabase.h"
#include "Platform/UserFolders.h"

namespace Platform {

std::vector<std::filesystem::path> applicationSupportFolders() {
    return {dataFolder(userHome())};
}

} // namespace Platform
