/*
 * Serves a made-up home folder from two constant tables, one of folder sizes and one of file
 * sizes, both keyed by path relative to home. A URL first goes through relativePath; that key then
 * selects rows by listing prefix or by exact match. Removals and size changes never touch the
 * tables: they sit in a mutex-guarded Changes record, which isRemoved and changedSize lay over the
 * table values on the way out. Listing and measuring are separate steps, so a listed folder
 * carries no size until measureChildren supplies it.
 */
#include "Spacewren/Demo/DemoFolderSource.h"

#include "Wrenbase/Scan/FolderBrowser.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <random>

namespace Spacewren {

using Wrenbase::FolderEntry;

namespace {

// The path as a standardised URL gives it: "." and ".." resolved, no trailing "/".
std::string standardised(const std::filesystem::path& url) {
    // Works on the text alone and resolves no symbolic link: "/home/a/x/../b/" becomes
    // "/home/a/b/", and the loop then cuts the slash.
    std::string path = url.lexically_normal().native();
    // The size test keeps the root "/" whole; relativePath relies on that form.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Exact, case-sensitive match by linear search; with two rows for one path the first would win.
std::optional<std::int64_t> lookUp(const std::vector<DemoFolderSource::Row>& rows, std::string_view path) {
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const auto& candidate) { return candidate.first == path; });
    // The explicit optional gives both branches a common type; a bare row->second beside nullopt
    // would not compile.
    return row == rows.end() ? std::nullopt : std::optional<std::int64_t>(row->second);
}

} // namespace

struct DemoFolderSource::Changes {
    // Guards both containers below. It is not recursive, so a method holding it must not call
    // isRemoved.
    mutable std::mutex mutex;
    // Holds the removed item itself, not its contents; isRemoved finds those by walking up from
    // them.
    std::set<std::string, std::less<>> removed;
    // Running signed sums added to the table size; a path without an entry counts as unchanged.
    std::map<std::string, std::int64_t, std::less<>> deltas; // by relative path
};

namespace {

// The relative path and every folder above it up to the home folder (""), the path itself first.
std::vector<std::string> selfAndAncestors(const std::string& relative) {
    // "Library/Caches/pip" gives itself, "Library/Caches", "Library" and "".
    std::vector<std::string> paths{relative};
    // The test for slash > 0 keeps slash - 1 from wrapping round to npos, which would restart the
    // search at the end and never finish.
    for (std::size_t slash = relative.rfind('/'); slash != std::string::npos && slash > 0;
         slash = relative.rfind('/', slash - 1)) {
        paths.push_back(relative.substr(0, slash));
    }
    // The home folder is already in the list as the path itself, so it is not added a second time.
    if (!relative.empty()) {
        paths.emplace_back();
    }
    return paths;
}

} // namespace

// Changes is defined above because make_shared needs the complete type. The const note methods can
// write to it, since they alter what the pointer refers to and not the pointer.
DemoFolderSource::DemoFolderSource(std::filesystem::path home, double delayScale)
    : home_(std::move(home)), delayScale_(delayScale), changes_(std::make_shared<Changes>()) {}

void DemoFolderSource::noteRemoved(const std::filesystem::path& url, std::int64_t bytes) const {
    const std::optional<std::string> relative = relativePath(url);
    // The home folder itself cannot be removed, so "" never enters the removed set.
    if (!relative || relative->empty()) {
        return;
    }
    std::lock_guard lock(changes_->mutex);
    changes_->removed.insert(*relative);
    const std::vector<std::string> paths = selfAndAncestors(*relative);
    // Starts after the item itself, which the removed set already hides. Removing
    // "Library/Caches/pip" with 3'300'000'000 bytes takes "Library/Caches" from 46'000'000'000 to
    // 42'700'000'000, and "Library" and "" get the same deduction.
    for (auto path = paths.begin() + 1; path != paths.end(); ++path) {
        changes_->deltas[*path] -= bytes;
    }
}

void DemoFolderSource::noteResized(const std::filesystem::path& url, std::int64_t delta) const {
    const std::optional<std::string> relative = relativePath(url);
    if (!relative) {
        return;
    }
    std::lock_guard lock(changes_->mutex);
    const std::vector<std::string> paths = selfAndAncestors(*relative);
    auto first = paths.begin();
    // A path in the removed set means the item is being put back, so the delta belongs to the
    // folders above it alone. For "Library/Caches/pip" and 3'300'000'000, the parent returns to
    // 46'000'000'000 while the item reads its table size; adding the delta to the item too would
    // double it to 6'600'000'000.
    if (changes_->removed.erase(*relative) > 0) {
        changes_->deltas.erase(*relative); // an item back in place has its own size again
        ++first;
    }
    for (auto path = first; path != paths.end(); ++path) {
        changes_->deltas[*path] += delta;
    }
}

bool DemoFolderSource::isRemoved(const std::string& relative) const {
    std::lock_guard lock(changes_->mutex);
    // Checks the ancestors too, so everything inside a removed folder counts as removed without
    // entries of its own.
    for (const std::string& path : selfAndAncestors(relative)) {
        if (changes_->removed.contains(path)) {
            return true;
        }
    }
    return false;
}

std::optional<std::int64_t> DemoFolderSource::changedSize(const std::string& relative,
                                                          std::int64_t size) const {
    // Has to come before the lock below: isRemoved takes the same mutex, and calling it with the
    // lock held would deadlock.
    if (isRemoved(relative)) {
        return std::nullopt;
    }
    std::lock_guard lock(changes_->mutex);
    auto delta = changes_->deltas.find(relative);
    // Clamped because a delta can outweigh the size: the home folder has no row and starts from 0,
    // so a removal below it would otherwise give a negative size.
    return std::max<std::int64_t>(0, size + (delta == changes_->deltas.end() ? 0 : delta->second));
}

// One demo home for every page: the cleanup candidates, the apps' leftovers, the duplicates, the scan's paths
// and the virtual machines' disks name these same folders and files with these same sizes, and every folder
// listed with children is the sum of its rows. The device backups, iCloud Drive files and Messages
// attachments are left out: beside the categories' figures they would not fit in the disk's used space.
const std::vector<DemoFolderSource::Row>& DemoFolderSource::demoFolderSizes() {
    // A folder's sum can draw on both tables: "Pictures/Exports" is 6'496'000'000 from its "2026"
    // row plus 4'000'000 from a picture in demoFiles. Changing a row means changing its ancestors
    // as well. A nested row also needs a row for its parent, or browsing down from home never
    // reaches it.
    static const std::vector<Row> rows{
        {"Library", 106'962'500'000},
        {"Pictures", 58'600'000'000},
        {"Movies", 44'100'000'000},
        {"Documents", 25'472'000'000},
        {"Downloads", 12'824'000'000},
        {"Music", 12'100'000'000},
        {"Desktop", 3'104'000'000},
        {".cache", 8'400'000'000},
        {".npm", 2'900'000'000},
        {"Library/Caches", 46'000'000'000},
        {"Library/Developer", 12'300'000'000},
        {"Library/Application Support", 9'600'000'000},
        {"Library/Group Containers", 21'700'000'000},
        {"Library/Containers", 15'400'000'000},
        {"Library/Logs", 1'500'000'000},
        {"Library/Mail", 200'000'000},
        {"Library/Preferences", 150'000'000},
        {"Library/Saved Application State", 112'500'000},
        {"Library/Caches/com.spotify.client", 12'400'000'000},
        {"Library/Caches/Google", 9'800'000'000},
        {"Library/Caches/com.apple.Music", 6'100'000'000},
        {"Library/Caches/Homebrew", 5'200'000'000},
        {"Library/Caches/com.figma.Desktop", 4'700'000'000},
        {"Library/Caches/pip", 3'300'000'000},
        {"Library/Caches/com.microsoft.VSCode.ShipIt", 2'600'000'000},
        {"Library/Caches/com.apple.Safari", 1'765'000'000},
        {"Library/Caches/com.tinyspeck.slackmacgap", 45'000'000},
        {"Library/Caches/org.videolan.vlc", 45'000'000},
        {"Library/Caches/com.raycast.macos", 45'000'000},
        {"Library/Application Support/Google", 5'250'000'000},
        {"Library/Application Support/Code", 3'900'000'000},
        {"Library/Application Support/Figma", 90'000'000},
        {"Library/Application Support/Spotify", 90'000'000},
        {"Library/Application Support/Slack", 90'000'000},
        {"Library/Application Support/VLC", 90'000'000},
        {"Library/Application Support/Raycast", 90'000'000},
        {"Library/Group Containers/HUAQ24HBR6.dev.orbstack", 21'700'000'000},
        {"Library/Containers/com.docker.docker", 14'300'000'000},
        {"Library/Containers/com.apple.mail", 1'100'000'000},
        {"Library/Saved Application State/com.figma.Desktop.savedState", 22'500'000},
        {"Library/Saved Application State/com.spotify.client.savedState", 22'500'000},
        {"Library/Saved Application State/com.tinyspeck.slackmacgap.savedState", 22'500'000},
        {"Library/Saved Application State/org.videolan.vlc.savedState", 22'500'000},
        {"Library/Saved Application State/com.raycast.macos.savedState", 22'500'000},
        {"Library/Developer/Xcode", 12'300'000'000},
        {"Library/Developer/Xcode/DerivedData", 7'900'000'000},
        {"Library/Developer/Xcode/DerivedData/Tidepool-fkdjw", 7'900'000'000},
        {"Library/Developer/Xcode/iOS DeviceSupport", 4'400'000'000},
        {"Library/Developer/Xcode/iOS DeviceSupport/iPhone16,2 18.4", 4'400'000'000},
        {"Library/Logs/DiagnosticReports", 1'500'000'000},
        {"Library/Mail/V10", 200'000'000},
        {"Pictures/Photos Library.photoslibrary", 52'100'000'000},
        {"Pictures/Exports", 6'500'000'000},
        {"Pictures/Exports/2026", 6'496'000'000},
        {"Movies/Final Cut", 22'800'000'000},
        {"Movies/Final Cut/Trip.fcpbundle", 22'800'000'000},
        {"Documents/Backups", 14'900'000'000},
        {"Documents/Code", 7'972'000'000},
        {"Documents/Code/Tidepool", 6'872'000'000},
        {"Documents/Code/old-landing", 1'100'000'000},
        {"Documents/Code/old-landing/node_modules", 1'100'000'000},
        {"Documents/Design", 1'400'000'000},
        {"Documents/Taxes", 1'200'000'000},
        {"Music/Music", 11'980'000'000},
        {"Music/Music/Media.localized", 11'980'000'000},
        {".cache/spotify", 4'100'000'000},
        {".cache/google-chrome", 3'200'000'000},
        {".cache/pip", 1'100'000'000},
        {".npm/_cacache", 2'900'000'000},
    };
    return rows;
}

const std::vector<DemoFolderSource::Row>& DemoFolderSource::demoFiles() {
    // These bytes are already counted in the parent folders' rows. Copies share one size, such as
    // the 3'100'000'000 of the Lisbon film in Downloads, Desktop and Movies, and have to be
    // changed together.
    static const std::vector<Row> rows{
        {"Downloads/ubuntu-22.04.iso", 4'700'000'000},
        {"Downloads/Xcode_26.4.xip", 3'100'000'000},
        {"Downloads/Trip to Lisbon.mov", 3'100'000'000},
        {"Downloads/Brand kit (1).zip", 1'400'000'000},
        {"Downloads/Figma.dmg", 400'000'000},
        {"Downloads/Podcast 41.mp3", 120'000'000},
        {"Downloads/IMG_2041 2.heic", 4'000'000},
        {"Desktop/Trip to Lisbon copy.mov", 3'100'000'000},
        {"Desktop/IMG_2041.heic", 4'000'000},
        {"Movies/Screen recording 2025-03-02.mov", 18'200'000'000},
        {"Movies/Trip to Lisbon.mov", 3'100'000'000},
        {"Documents/Backups/iphone-2024.zip", 14'900'000'000},
        {"Documents/Design/Brand kit.zip", 1'400'000'000},
        {"Music/Podcast 41.mp3", 120'000'000},
        {"Pictures/Exports/IMG_2041.heic", 4'000'000},
        {"Library/Preferences/com.figma.Desktop.plist", 30'000'000},
        {"Library/Preferences/com.spotify.client.plist", 30'000'000},
        {"Library/Preferences/com.tinyspeck.slackmacgap.plist", 30'000'000},
        {"Library/Preferences/org.videolan.vlc.plist", 30'000'000},
        {"Library/Preferences/com.raycast.macos.plist", 30'000'000},
    };
    return rows;
}

// Gives the plain table value: being static, it sees no removal or resize noted on an instance.
std::optional<std::int64_t> DemoFolderSource::demoSize(std::string_view relative) {
    if (auto folder = lookUp(demoFolderSizes(), relative)) {
        return folder;
    }
    return lookUp(demoFiles(), relative);
}

const std::set<std::string, std::less<>>& DemoFolderSource::demoUnreadableFolders() {
    // The folder keeps its row, so its parent still lists it and it can be measured; listing its
    // contents is what fails. The transparent comparator lets listFolder look up a string_view
    // directly.
    static const std::set<std::string, std::less<>> folders{"Library/Mail/V10"};
    return folders;
}

FolderBaseline DemoFolderSource::demoBaseline(const std::filesystem::path& home) {
    // 26 days of 86'400 seconds. Being static, the date is fixed at the first call, so later calls
    // return the same one.
    static const Wrenbase::Date date = std::chrono::system_clock::now() - std::chrono::seconds(2'246'400);
    // Growth is the difference from demoFolderSizes, for Movies 44'100'000'000 - 37'800'000'000 =
    // 6'300'000'000, so a change to those rows there shifts it.
    static const std::vector<Row> rows{
        {"Movies", 37'800'000'000},
        {"Library", 105'062'500'000},
        {"Library/Caches", 41'200'000'000},
        {"Library/Caches/com.spotify.client", 7'700'000'000},
    };
    FolderBaseline baseline{date, {}};
    for (const auto& [path, bytes] : rows) {
        // Keys are absolute paths built on home exactly as passed, without standardising it.
        baseline.sizes.emplace((home / path).native(), bytes);
    }
    return baseline;
}

std::optional<std::string> DemoFolderSource::relativePath(const std::filesystem::path& url) const {
    const std::string path = standardised(url);
    const std::string home = standardised(home_);
    if (path == home) {
        return std::string();
    }
    // The closing slash keeps a sibling such as "/home/ab" from passing as inside "/home/a". A
    // root home already ends in one.
    const std::string prefix = home == "/" ? home : home + "/";
    if (path.size() > prefix.size() && path.starts_with(prefix)) {
        return path.substr(prefix.size());
    }
    return std::nullopt;
}

// With the prefix "Library/", "Library/Caches" leaves "Caches" and matches, while
// "Library/Caches/pip" leaves "Caches/pip" and does not.
bool DemoFolderSource::isDirectChild(std::string_view path, std::string_view prefix) {
    return path.starts_with(prefix) && path.substr(prefix.size()).find('/') == std::string_view::npos;
}

std::optional<std::vector<FolderEntry>> DemoFolderSource::listFolder(const std::filesystem::path& url) const {
    const std::optional<std::string> relative = relativePath(url);
    // Absent means not listable. A path inside home with no rows below it, or a removed folder,
    // yields an empty list instead.
    if (!relative || demoUnreadableFolders().contains(*relative)) {
        return std::nullopt;
    }
    // Home needs the empty prefix: rows carry no leading slash, so "/" would match none.
    const std::string prefix = relative->empty() ? std::string() : *relative + "/";
    // Three days before the moment of the call, so the entries' age stays the same however long
    // the demo runs.
    const Wrenbase::Date modified = std::chrono::system_clock::now() - std::chrono::seconds(259'200);
    const std::filesystem::path home = standardised(home_);
    std::vector<FolderEntry> entries;
    for (const auto& [path, bytes] : demoFolderSizes()) {
        // The cheap prefix test goes first, so that the lock in isRemoved is taken just for rows
        // that belong to this folder.
        if (isDirectChild(path, prefix) && !isRemoved(std::string(path))) {
            std::filesystem::path child = home / path;
            std::string name = child.filename().native();
            entries.push_back(FolderEntry{std::move(child), std::move(name), Wrenbase::FileKind::folder, true,
                                          std::nullopt, !demoUnreadableFolders().contains(path), modified});
        }
    }
    for (const auto& [path, bytes] : demoFiles()) {
        if (isDirectChild(path, prefix) && !isRemoved(std::string(path))) {
            std::filesystem::path child = home / path;
            std::string name = child.filename().native();
            // The kind and the name are both taken from child before it is moved into the entry.
            Wrenbase::FileKind kind = Wrenbase::FolderBrowser::fileKind(child, false, false);
            entries.push_back(
                FolderEntry{std::move(child), std::move(name), kind, false, bytes, true, modified});
        }
    }
    return entries;
}

std::chrono::milliseconds DemoFolderSource::measuringPause() {
    // One generator per thread, so concurrent measurements need no lock around it.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> extra(0, 900);
    return std::chrono::milliseconds(300 + extra(generator));
}

FolderSizes DemoFolderSource::measureChildren(const std::filesystem::path& url, const FolderSizes& /*known*/,
                                              std::stop_token token) const {
    // Rounded to whole milliseconds: a draw of 301 at a scale of 0.5 gives 150.5, hence 151. A
    // scale of 0 means no wait.
    const auto pause =
        std::chrono::milliseconds(std::llround(static_cast<double>(measuringPause().count()) * delayScale_));
    // Local to the call, so parallel measurements do not hold each other up. The _any variant is
    // needed because the plain condition_variable has no wait that takes a stop token.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing notifies: the wait ends when the pause is over or a stop is requested.
    wake.wait_for(lock, token, pause, [] { return false; });

    // Looked up after the pause, so a change noted during the wait is already in the result.
    const std::optional<std::string> relative = relativePath(url);
    if (!relative) {
        return FolderSizes{{url.native(), 0}};
    }
    // A folder without a row starts from 0, and growth noted for it still shows.
    const std::optional<std::int64_t> size =
        changedSize(*relative, lookUp(demoFolderSizes(), *relative).value_or(0));
    // A removed folder gives an empty result, which differs from an entry of 0 bytes. The key is
    // the URL as the caller spelt it, not its standardised form.
    return size ? FolderSizes{{url.native(), *size}} : FolderSizes{};
}

} // namespace Spacewren
