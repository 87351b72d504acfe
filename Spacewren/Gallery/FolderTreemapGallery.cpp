// The folder treemap: a home folder's children with miniatures, a hovered tile, and 130 entries with the grey
// remainder tile.
#include "Spacewren/Design/FolderTreemap.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Gallery/Still.h"

#include <QFile>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace folderTreemapGallery {

constexpr std::int64_t GB = 1'000'000'000;

// The name is the last part of the path. `bytes` left empty means the entry carries no size
// itself, as with the folders in `home()`, whose sizes are in the folder map instead.
Wrenbase::FolderEntry entry(const std::string& path, bool isFolder, std::optional<std::int64_t> bytes = {},
                            bool readable = true) {
    Wrenbase::FolderEntry e;
    e.url = path;
    e.name = std::filesystem::path(path).filename().native();
    e.isFolder = isFolder;
    e.bytes = bytes;
    e.isReadable = readable;
    return e;
}

// A treemap that owns its folder map.
std::unique_ptr<QWidget> treemap(std::vector<Wrenbase::FolderEntry> items, FolderSizes sizes) {
    // The source passed in is a `NoFolderSource`, so the sizes come from the `loadSizes` call
    // below. The map has no parent yet because the view, its later owner, needs it for its own
    // construction.
    auto* map = new FolderMap("/home/wren", std::make_shared<NoFolderSource>(), std::nullopt, std::nullopt);
    map->loadSizes(std::move(sizes));
    static const std::uint32_t palette[] = {0x4F8FE8, 0xF0883E, 0x9B6BF2, 0x5BDB75, 0xE9C941, 0x33D6E0};
    auto* view = new FolderTreemap(
        std::move(items), map,
        [](const Wrenbase::FolderEntry& e) { return e.isFolder ? palette[e.name.size() % 6] : 0xA0A6AD; },
        [](const std::filesystem::path&) {}, [](const Wrenbase::FolderEntry&) {},
        [](const Wrenbase::FolderEntry&) {});
    // From here the view deletes the map, so callers hold a single pointer.
    map->setParent(view);
    view->setFixedSize(760, 460);
    return still(view);
}

// Lists only the top level as entries. Folders get their sizes by path from the second table, so
// the paths in both must match exactly; the two files carry their own bytes.
std::unique_ptr<QWidget> home() {
    const std::string h = "/home/wren";
    std::vector<Wrenbase::FolderEntry> items = {
        entry(h + "/Library", true),
        entry(h + "/Movies", true),
        entry(h + "/Developer", true),
        entry(h + "/Documents", true),
        entry(h + "/Downloads", true),
        entry(h + "/Pictures", true),
        entry(h + "/Music", true),
        entry(h + "/Private", true, {}, false),
        entry(h + "/backup.dmg", false, 4 * GB),
        entry(h + "/notes.txt", false, 40'000'000),
    };
    // The deeper paths supply the sizes for the miniatures and need not fill their parent:
    // Library's four children make 18 + 21 + 9 + 3 = 51 of its 62 GB.
    FolderSizes sizes = {
        {h + "/Library", 62 * GB},
        {h + "/Library/Caches", 18 * GB},
        {h + "/Library/Developer", 21 * GB},
        {h + "/Library/Containers", 9 * GB},
        {h + "/Library/Mail", 3 * GB},
        {h + "/Movies", 38 * GB},
        {h + "/Movies/Final Cut", 30 * GB},
        {h + "/Movies/Clips", 5 * GB},
        {h + "/Developer", 24 * GB},
        {h + "/Developer/spacewren", 9 * GB},
        {h + "/Developer/website", 7 * GB},
        {h + "/Developer/tools", 4 * GB},
        {h + "/Documents", 11 * GB},
        {h + "/Documents/Scans", 6 * GB},
        {h + "/Downloads", 8 * GB},
        {h + "/Pictures", 5 * GB},
        {h + "/Music", 2 * GB},
        {h + "/Private", 3 * GB},
    };
    return treemap(std::move(items), std::move(sizes));
}

// Sizes fall in equal steps of 10 MB, from 2 GB for the first file to (200 - 129) * 10 MB = 710 MB
// for the last, so no two entries tie. The size map can stay empty because files bring their own
// bytes.
std::unique_ptr<QWidget> crowded() {
    std::vector<Wrenbase::FolderEntry> items;
    for (int i = 0; i < 130; ++i) {
        items.push_back(entry("/data/file-" + std::to_string(i), false, (200 - i) * 10'000'000LL));
    }
    return treemap(std::move(items), {});
}

const Registration homeTreemap{"folder-treemap", [] { return home(); }};
const Registration hoveredTreemap{"folder-treemap-hover", [] { return home(); },
                                  [](QWidget& view) {
                                      auto& map = static_cast<FolderTreemap&>(view);
                                      // Sets the hover state directly, with no pointer involved.
                                      // It needs at least two tiles, and the cast above needs the
                                      // view to be the treemap itself.
                                      map.tiles().at(1)->setHovering(true);
                                  }};
const Registration crowdedTreemap{"folder-treemap-remainder", [] { return crowded(); }};
// Neither entries nor sizes: the treemap with nothing to lay out.
const Registration emptyTreemap{"folder-treemap-empty", [] { return treemap({}, {}); }};

} // namespace folderTreemapGallery

} // namespace Spacewren::Gallery
