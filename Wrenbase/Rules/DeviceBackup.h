#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/FileStamp.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Wrenbase {

// One local backup of an iPhone or iPad.
struct DeviceBackup {
    std::filesystem::path url;              // the backup folder
    std::string deviceName;                 // never empty
    std::optional<std::string> productType; // the device's model identifier
    std::optional<Date> lastBackup;
    bool isEncrypted = false;
    std::int64_t bytes = 0; // allocated size of the folder; 0 when it could not be measured
    std::optional<FileStamp> stamp;

    // Identity in lists: the folder's path.
    const std::string& id() const { return url.native(); }

    bool operator==(const DeviceBackup&) const = default;
};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::DeviceBackup> {
    std::size_t operator()(const Wrenbase::DeviceBackup& backup) const noexcept;
};
