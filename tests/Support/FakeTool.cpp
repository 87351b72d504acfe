/*
 * Builds a runnable command from script text: it writes the file below a shell line first, because
 * permissions can only be set on a file that exists.
 */
#include "Support/FakeTool.h"

#include "Support/TempDir.h"

namespace TestSupport {

std::string writeFakeTool(const std::filesystem::path& path, const std::string& script) {
    writeFile(path, "#!/bin/sh\n" + script + "\n");
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
    return path.native();
}

} // namespace TestSupport
