// A desktop entry file in the "applications" folder of a data folder, read as the uninstaller and the
// running-application matcher read it, with the program its Exec= and TryExec= name.
#include "FuzzSupport.h"
#include "Platform/AppImageName.h"
#include "Platform/DesktopEntry.h"

#include <sys/stat.h>

namespace {

// A search folder holding one executable, so that bare names can be found, not only missed.
const std::vector<std::filesystem::path>& pathFolders() {
    static const std::vector<std::filesystem::path> folders = [] {
        auto bin = FuzzSupport::scratch() / "bin";
        FuzzSupport::writeBytes(bin / "prog", "#!/bin/sh\n");
        ::chmod((bin / "prog").c_str(), 0755);
        return std::vector<std::filesystem::path>{FuzzSupport::scratch() / "missing", bin};
    }();
    return folders;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto dataFolder = FuzzSupport::scratch() / "data";
    const auto file = dataFolder / "applications/vendor/app.desktop";
    FuzzSupport::writeBytes(file, FuzzSupport::view(data, size));
    // Several ranks, so that localized names compete.
    const std::vector<std::string> languages{"de_CH@euro", "de_CH", "de@euro", "de", "sr@latin"};

    if (auto entry = Platform::DesktopEntry::read(file, "vendor-app", languages)) {
        for (const auto& argument : entry->arguments()) {
            // Exec= of an AppImage's entry names the image, whose file name gives the program's name.
            (void)Platform::isAppImageName(argument);
            (void)Platform::appImageIdentifier(std::filesystem::path(argument));
        }
        (void)entry->program(pathFolders());
        (void)entry->namesInstalledProgram(pathFolders());
    }
    (void)Platform::desktopEntries({dataFolder}, languages);
    (void)Platform::desktopEntryIDs({dataFolder});
    return 0;
}
