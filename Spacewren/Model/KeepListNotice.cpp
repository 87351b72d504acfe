#include "Spacewren/Model/KeepListNotice.h"

#include "Spacewren/Services/AppSettings.h"

#include <QCoreApplication>

#include <filesystem>

namespace Spacewren {

QString keepListNotice(const AppSettings& settings) {
    if (settings.keepListSaveFailed()) {
        return QCoreApplication::translate(
            "KeepListNotice",
            "Spacewren couldn't save your list of protected items, so it won't remove "
            "anything. Add or remove a protected folder in Settings › Advanced to try again.");
    }
    std::error_code error;
    const auto& backup = settings.keepListBackup();
    // Only a file there is the copy; anything else in its place means the copy could not be made.
    if (!backup.empty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(backup, error))) {
        return QCoreApplication::translate(
            "KeepListNotice",
            "Spacewren can't read your list of protected items, so it won't remove anything. "
            "Add a protected folder in Settings › Advanced to start a new list; the old one "
            "was saved as keep.json.broken.");
    }
    // No copy exists; the next save makes one before it replaces the file, or refuses.
    return QCoreApplication::translate(
        "KeepListNotice",
        "Spacewren can't read your list of protected items, so it won't remove anything, and "
        "it couldn't save a copy of the old list. Add a protected folder in Settings › "
        "Advanced to start a new list; the old one is kept until a copy can be made.");
}

} // namespace Spacewren
