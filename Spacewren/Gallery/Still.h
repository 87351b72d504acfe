#pragma once

#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Services/FolderSource.h"

#include <QWidget>

#include <memory>

namespace Spacewren::Gallery {

// `view` with motion turned off, so its glyphs are drawn at rest rather than flying in.
inline std::unique_ptr<QWidget> still(QWidget* view) {
    MotionPreference{.enabled = false}.apply(view);
    return std::unique_ptr<QWidget>(view);
}

// A folder source that lists and measures nothing: the gallery's folder maps take their sizes as given.
class NoFolderSource : public FolderSource {
  public:
    std::optional<std::vector<Wrenbase::FolderEntry>>
    listFolder(const std::filesystem::path&) const override {
        return std::nullopt;
    }
    FolderSizes measureChildren(const std::filesystem::path&, const FolderSizes&,
                                std::stop_token) const override {
        return {};
    }
};

} // namespace Spacewren::Gallery
