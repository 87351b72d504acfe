#pragma once

#include "Spacewren/Services/FolderSource.h"

namespace Spacewren {

// Folders of the real disk, through the core's folder browser and file scanner. Stateless.
class LiveFolderSource : public FolderSource {
  public:
    std::optional<std::vector<Wrenbase::FolderEntry>>
    listFolder(const std::filesystem::path& url) const override;

    // One scan pass over the folder recording sizes three levels deep.
    FolderSizes measureChildren(const std::filesystem::path& url, const FolderSizes& known,
                                std::stop_token token = {}) const override;
};

} // namespace Spacewren
