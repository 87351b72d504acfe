/*
 * Answers folder requests from the disk on the calling thread, and turns exceptions into plain
 * results. A folder that cannot be listed gives nullopt, and a measurement that failed or was
 * stopped gives empty sizes.
 */
#include "Spacewren/Services/LiveFolderSource.h"

#include "Wrenbase/Scan/FileScanner.h"
#include "Wrenbase/Scan/FolderBrowser.h"

#include <chrono>
#include <exception>

namespace Spacewren {

std::optional<std::vector<Wrenbase::FolderEntry>>
LiveFolderSource::listFolder(const std::filesystem::path& url) const {
    try {
        return Wrenbase::FolderBrowser::list(url);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

FolderSizes LiveFolderSource::measureChildren(const std::filesystem::path& url, const FolderSizes& known,
                                              std::stop_token token) const {
    // Made anew for each call, so overlapping measurements share no scanner.
    Wrenbase::FileScanner scanner{std::chrono::milliseconds(50)};
    try {
        Wrenbase::ScanReport report = scanner.runPass({url}, {}, std::nullopt, 3, known, {}, token);
        // A stop that arrives as the pass ends still means its caller wants nothing.
        if (token.stop_requested()) {
            return {};
        }
        // Moved because a member of a local is otherwise copied on return.
        return std::move(report.folders);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace Spacewren
