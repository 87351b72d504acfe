#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Wrenbase {

// Disk-usage categories, in the order of the usage bar, its legend and the scan's category passes.
enum class Category {
    apps,
    developer,
    photos,
    movies,
    documents,
    music,
    systemData,
    caches,
    trash,
};

inline constexpr std::array<Category, 9> allCategories = {
    Category::apps,  Category::developer,  Category::photos, Category::movies, Category::documents,
    Category::music, Category::systemData, Category::caches, Category::trash,
};

std::string_view toRaw(Category category);
std::optional<Category> categoryFromRaw(std::string_view raw);

// The category's label in the current locale.
std::string localizedName(Category category);

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::Category> {
    std::size_t operator()(Wrenbase::Category category) const noexcept {
        return std::hash<std::string_view>{}(Wrenbase::toRaw(category));
    }
};
