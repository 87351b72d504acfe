/*
 * Gives each category a fixed raw text and a translated label. toRaw is the one source of the raw
 * texts: categoryFromRaw searches by them and the header's hash is built on them, so a new
 * category needs its case there as well as its place in allCategories.
 */
#include "Wrenbase/Scan/Category.h"

#include "Wrenbase/Localized.h"

namespace Wrenbase {

std::string_view toRaw(Category category) {
    switch (category) {
    case Category::apps:
        return "apps";
    case Category::developer:
        return "developer";
    case Category::photos:
        return "photos";
    case Category::movies:
        return "movies";
    case Category::documents:
        return "documents";
    case Category::music:
        return "music";
    case Category::systemData:
        return "systemData";
    case Category::caches:
        return "caches";
    case Category::trash:
        return "trash";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // about an enumerator that lacks a case.
    return {};
}

// The match is exact, including upper and lower case; an unknown text gives an absent value. A
// category left out of allCategories could be written but not read back.
std::optional<Category> categoryFromRaw(std::string_view raw) {
    for (Category category : allCategories) {
        if (toRaw(category) == raw) {
            return category;
        }
    }
    return std::nullopt;
}

std::string localizedName(Category category) {
    switch (category) {
    case Category::apps:
        return localized("Apps", "Disk usage category");
    case Category::developer:
        return localized("Developer", "Disk usage category: developer files");
    case Category::photos:
        return localized("Photos", "Disk usage category");
    case Category::movies:
        return localized("Movies", "Disk usage category");
    case Category::documents:
        return localized("Documents", "Disk usage category");
    case Category::music:
        return localized("Music", "Disk usage category");
    case Category::systemData:
        return localized("System data", "Disk usage category");
    case Category::caches:
        return localized("Caches", "Disk usage category");
    case Category::trash:
        return localized("Trash", "Disk usage category: the macOS Trash");
    }
    return {};
}

} // namespace Wrenbase
