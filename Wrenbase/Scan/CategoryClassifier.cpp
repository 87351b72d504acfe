/*
 * Decides which category a path belongs to and works out the share left for system data. The
 * constructor turns the table rows into folders for the given home, adds the desktop's own folders
 * where they don't overlap a root, and then stores the components of each root. classify compares
 * a path with these stored components and takes the deepest match. systemDataBytes is independent
 * of the roots and works on figures its caller has already measured.
 */
#include "Wrenbase/Scan/CategoryClassifier.h"

#include "Platform/Trash.h"
#include "Platform/URLPaths.h"
#include "Platform/UserFolders.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <utility>

namespace Wrenbase {

namespace {

struct RootRow {
    std::string_view path; // "~/" = inside the home folder
    Category category;
};

// The Linux rows follow the table's own; "~/.cache" is the Linux user cache folder, so it roots the caches
// (a root of two categories would be walked twice).
constexpr std::array<RootRow, 30> rootTable{{
    {"/Applications", Category::apps},
    {"~/Applications", Category::apps},
    {"~/Library/Developer", Category::developer},
    {"~/.npm", Category::developer},
    {"~/.cache", Category::caches},
    {"~/.cargo", Category::developer},
    {"~/.rustup", Category::developer},
    {"~/.gradle", Category::developer},
    {"~/.m2", Category::developer},
    {"~/go/pkg", Category::developer},
    {"~/.pyenv", Category::developer},
    {"~/.nvm", Category::developer},
    {"/opt/homebrew", Category::developer},
    {"/usr/local", Category::developer},
    {"~/Pictures", Category::photos},
    {"~/Movies", Category::movies},
    {"~/Music", Category::music},
    {"~/Documents", Category::documents},
    {"~/Desktop", Category::documents},
    {"~/Downloads", Category::documents},
    {"~/Library/Caches", Category::caches},
    {"~/Library/Logs", Category::caches},
    {"~/.Trash", Category::trash},
    // Linux
    {"~/.var/app", Category::apps},
    {"~/.local/share/flatpak", Category::apps},
    {"~/snap", Category::apps},
    {"~/Videos", Category::movies},
    {"~/Templates", Category::documents},
    {"~/Public", Category::documents},
    {"~/.local/share/Steam", Category::apps},
}};

constexpr std::string_view userTrash = "~/.Trash";

} // namespace

// The parameter has been moved from by the time the body runs, so the body reads the member
// `home`.
CategoryClassifier::CategoryClassifier(std::filesystem::path homeFolder) : home(std::move(homeFolder)) {
    roots.reserve(rootTable.size());
    for (const RootRow& row : rootTable) {
        std::filesystem::path url;
        if (row.path == userTrash) {
            // The user's Trash of this system is the freedesktop one in the home's data folder.
            url = Platform::trashFolder(home);
        } else if (row.path == "~/.cache") {
            // The rows with a folder of their own are tested before the general "~/" case, which
            // would match them too.
            url = Platform::cacheFolder(home);
        } else if (row.path.starts_with("~/.local/share/")) {
            // 15 is the length of "~/.local/share/", so "~/.local/share/flatpak" becomes "flatpak"
            // inside the data folder. A changed prefix needs a changed number.
            url = Platform::dataFolder(home) / std::filesystem::path(row.path.substr(15));
        } else if (row.path.starts_with("~/")) {
            // Both characters of "~/" are cut: a rest that began with "/" would be an absolute
            // path and replace `home` in the join.
            url = home / std::filesystem::path(row.path.substr(2));
        } else {
            url = std::filesystem::path(row.path);
        }
        roots.emplace_back(std::move(url), row.category);
    }
    // Linux: the desktop's own folders as it names them ("Vidéos", "Bilder"), beside the English ones.
    const Platform::DesktopFolders desktop = Platform::desktopFolders(home);
    // The pointers refer to `desktop`, which must outlive the loop below.
    const std::pair<const std::filesystem::path*, Category> desktopRows[] = {
        {&desktop.pictures, Category::photos},   {&desktop.videos, Category::movies},
        {&desktop.music, Category::music},       {&desktop.documents, Category::documents},
        {&desktop.desktop, Category::documents}, {&desktop.download, Category::documents},
    };
    for (const auto& [folder, category] : desktopRows) {
        // A folder nested with a root would be walked twice.
        const std::vector<std::string> inner = Platform::standardizedComponents(*folder);
        // Comparing only as many components as the shorter path has catches nesting both ways as
        // well as equal folders. A desktop folder set to the home folder itself is thus left out,
        // as it would hold "~/Documents". The roots added by earlier turns are compared too, so
        // when two desktop entries name one folder, the first gives the category.
        if (std::none_of(roots.begin(), roots.end(), [&](const CategoryRoot& root) {
                const std::vector<std::string> outer = Platform::standardizedComponents(root.url);
                const std::size_t common = std::min(inner.size(), outer.size());
                return std::equal(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(common),
                                  inner.begin());
            })) {
            roots.emplace_back(Platform::standardizedPath(*folder), category);
        }
    }
    // Built once the list of roots is final: classify pairs the two vectors by index.
    rootComponents.reserve(roots.size());
    for (const CategoryRoot& root : roots) {
        rootComponents.push_back(Platform::standardizedComponents(root.url));
    }
}

// Whole components are compared, so "/usr/localized" does not fall under "/usr/local". A path
// outside the roots gives an absent value.
std::optional<Category> CategoryClassifier::classify(const std::filesystem::path& url) const {
    const std::vector<std::string> components = Platform::standardizedComponents(url);
    std::optional<Category> found;
    std::size_t foundLength = 0;
    // Both vectors are public members, so the shorter one bounds the loop.
    const std::size_t count = std::min(roots.size(), rootComponents.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<std::string>& root = rootComponents[i];
        // The length is tested first because std::equal reads as many components of the path as
        // the root has.
        if (root.size() > components.size() || !std::equal(root.begin(), root.end(), components.begin())) {
            continue;
        }
        // The strict comparison leaves an equally long later root without effect; `!found` lets
        // the first match in whatever its length.
        if (!found || root.size() > foundLength) {
            found = roots[i].category;
            foundLength = root.size();
        }
    }
    return found;
}

// With 500 in total, 200 available, 20 reserved and categories summing to 230, used space is 280
// and system data gets 50.
std::int64_t CategoryClassifier::systemDataBytes(std::int64_t totalBytes, std::int64_t availableBytes,
                                                 const std::map<Category, std::int64_t>& categories,
                                                 std::int64_t reservedBytes) {
    // Saturating sums: the figures stay far from the limits, but a wild value must not wrap around.
    auto add = [](std::int64_t a, std::int64_t b) {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(a, b, &sum)) {
            // A sum overflows only when both numbers have the same sign, so the sign of `b` tells
            // which limit was passed.
            return b > 0 ? std::numeric_limits<std::int64_t>::max()
                         : std::numeric_limits<std::int64_t>::min();
        }
        return sum;
    };
    auto subtract = [](std::int64_t a, std::int64_t b) {
        std::int64_t difference = 0;
        if (__builtin_sub_overflow(a, b, &difference)) {
            // The test is reversed here: taking away a negative number is what pushes a difference
            // past the upper limit.
            return b < 0 ? std::numeric_limits<std::int64_t>::max()
                         : std::numeric_limits<std::int64_t>::min();
        }
        return difference;
    };
    std::int64_t measured = 0;
    for (const auto& [category, bytes] : categories) {
        if (category != Category::systemData) {
            measured = add(measured, bytes);
        }
    }
    // A negative reserve counts as 0, otherwise it would add to the used space. More available
    // than total space gives 0 used.
    std::int64_t used = std::max<std::int64_t>(
        subtract(subtract(totalBytes, availableBytes), std::max<std::int64_t>(reservedBytes, 0)), 0);
    // Categories that add up to more than the used space leave 0 rather than a negative share.
    return std::max<std::int64_t>(subtract(used, measured), 0);
}

} // namespace Wrenbase
