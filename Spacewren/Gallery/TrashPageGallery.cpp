// The Trash page of the demo: items this application moved there lately, each with "Put back"; the empty
// Trash; a Trash hidden for want of access; a measured Trash with nothing of ours to put back.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/TrashPage.h"

#include "Platform/Trash.h"

#include <chrono>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace trashPageGallery {

using Wrenbase::DeletionLogEntry;
using Wrenbase::LogMode;
using Wrenbase::LogStatus;

std::unique_ptr<QWidget> trashPage(const std::function<void(AppModel&)>& prepare, bool scanned = true) {
    return demoPage([](AppModel& model) { return new TrashPage(model); },
                    {.scanned = scanned, .prepare = prepare});
}

// Entries as the deletion log would hold them after a few cleanups; the items still lie in the Trash.
void fillHistory(AppModel& model) {
    const std::filesystem::path home = *model.hooks().home;
    const std::filesystem::path trash = Platform::trashFolder(home);
    const Wrenbase::Date now = model.now();
    const auto trashed = [&](const std::string& path, std::int64_t bytes, std::chrono::hours ago) {
        const std::filesystem::path item = home / path;
        return DeletionLogEntry{now - ago,          LogMode::trash, bytes,
                                LogStatus::trashed, item.native(),  (trash / item.filename()).native(),
                                std::nullopt};
    };
    std::vector<DeletionLogEntry> history = {
        trashed("Downloads/Xcode_16.2.xip", 3'400'000'000, std::chrono::hours(2)),
        trashed("Downloads/Figma-124.6.dmg", 312'000'000, std::chrono::hours(3)),
        DeletionLogEntry{now - std::chrono::hours(3), LogMode::delete_, 840'000'000, LogStatus::deleted,
                         (home / "Library/Caches/com.spotify.client").native(), std::nullopt, std::nullopt},
        trashed("Movies/Screen Recording 2026-11-02.mov", 1'250'000'000, std::chrono::hours(50)),
        trashed("Downloads/zoomusInstallerFull.pkg", 96'000'000, std::chrono::hours(200)),
    };
    std::unordered_set<DeletionLogEntry> restorable;
    for (const auto& entry : history) {
        if (entry.status == LogStatus::trashed) {
            restorable.insert(entry);
        }
    }
    model.setHistory(history);
    model.setRestorable(restorable);
}

void setTrash(AppModel& model, std::int64_t bytes) {
    auto sizes = model.categories();
    sizes[Wrenbase::Category::trash] = bytes;
    model.setCategories(sizes);
}

const Registration recent{"page-trash", [] {
                              return trashPage([](AppModel& model) {
                                  setTrash(model, 5'058'000'000);
                                  fillHistory(model);
                              });
                          }};

const Registration empty{"page-trash-empty",
                         [] { return trashPage([](AppModel& model) { setTrash(model, 0); }); }};

const Registration hidden{"page-trash-no-access", [] {
                              return trashPage([](AppModel& model) { model.setHasAccess(false); }, false);
                          }};

const Registration nothingOfOurs{"page-trash-open-in-finder", [] {
                                     return trashPage([](AppModel& model) {
                                         setTrash(model, 2'100'000'000);
                                         model.setRestorable({});
                                     });
                                 }};

} // namespace trashPageGallery

} // namespace Spacewren::Gallery
