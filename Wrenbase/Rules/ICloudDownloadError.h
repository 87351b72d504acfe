#pragma once

#include <stdexcept>
#include <string>

namespace Wrenbase {

// Why a downloaded iCloud file kept its local copy, with the text shown to the user as what().
class ICloudDownloadError : public std::runtime_error {
  public:
    enum class Kind {
        notSafeInICloud, // iCloud does not hold the current version of the file
    };

    static ICloudDownloadError notSafeInICloud(std::string fileName);

    Kind kind() const { return kind_; }
    const std::string& fileName() const { return fileName_; }

    bool operator==(const ICloudDownloadError& other) const {
        return kind_ == other.kind_ && fileName_ == other.fileName_;
    }

  private:
    ICloudDownloadError(Kind kind, const std::string& description, std::string fileName);

    Kind kind_;
    std::string fileName_;
};

} // namespace Wrenbase
