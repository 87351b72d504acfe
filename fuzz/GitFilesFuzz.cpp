// A project's ".gitignore" and its ".git" file (the input split at the first "\n--\n"), read by the project
// junk finder while it judges an idle "dist" folder.
#include "FuzzSupport.h"
#include "Wrenbase/Rules/ProjectJunkFinder.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

void makeOld(const std::filesystem::path& path) {
    struct timespec times[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [gitignore, gitFile] = FuzzSupport::split(FuzzSupport::view(data, size), "\n--\n");
    auto root = FuzzSupport::scratch() / "code";
    auto project = root / "app";
    FuzzSupport::writeBytes(project / "package.json", "{}");
    FuzzSupport::writeBytes(project / "dist/out.js", "x");
    FuzzSupport::writeBytes(project / ".gitignore", gitignore);
    FuzzSupport::writeBytes(project / ".git", gitFile);
    for (const auto& item : {project / "package.json", project / "dist/out.js", project / ".gitignore",
                             project / ".git", project / "dist", project}) {
        makeOld(item);
    }
    Wrenbase::ProjectJunkFinder finder;
    (void)finder.find({root});
    return 0;
}
