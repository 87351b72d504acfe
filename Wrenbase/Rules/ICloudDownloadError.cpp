/*
 * Builds the error that reports a download kept on disk, pairing a localized message with the kind
 * and file name that equality compares.
 */
#include "Wrenbase/Rules/ICloudDownloadError.h"

#include "Wrenbase/Localized.h"

namespace Wrenbase {

ICloudDownloadError::ICloudDownloadError(Kind kind, const std::string& description, std::string fileName)
    : std::runtime_error(description), kind_(kind), fileName_(std::move(fileName)) {}

ICloudDownloadError ICloudDownloadError::notSafeInICloud(std::string fileName) {
    // The message is formatted first, while fileName still holds the name that the return moves
    // away.
    std::string description = formatText(
        localized("%@ isn't fully saved in iCloud yet, so its download was kept.", ""), {fileName});
    return ICloudDownloadError(Kind::notSafeInICloud, description, std::move(fileName));
}

} // namespace Wrenbase
