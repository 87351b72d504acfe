/*
 * Describes each page of the main window in one constant table and answers questions about pages
 * from it. The enum value of a section is the index of its row, which a compile-time check guards,
 * so title, icon, subtitle and accent are plain lookups. Texts are stored untranslated and
 * translated on each call. Further functions link cleanup kinds and disk-usage categories to
 * pages, and leave out pages that an edition does not offer.
 */
#include "Spacewren/Services/AppSection.h"

#include <QCoreApplication>

namespace Spacewren {

using Wrenbase::Category;
using Wrenbase::CleanupKind;
using Wrenbase::Distribution;

namespace {

// The context must be the same "AppSection" that the table's QT_TRANSLATE_NOOP marks use. With
// another one the lookup finds no translation and returns the source text.
QString tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("AppSection", text, comment);
}

// A text of the string table and its translator comment (none for most).
struct Words {
    const char* text;
    // Part of the lookup key, not just a note: a text marked with a comment is found only when the
    // same comment is passed. QT_TRANSLATE_NOOP3 expands to a braced pair of text and comment,
    // which is why those rows carry no braces of their own.
    const char* comment = nullptr;
};

// Everything a section is, one row per section in the order of `allAppSections`.
struct Row {
    // Repeats what the row's position already says, so that rowsFollowTheSections() has something
    // to compare.
    AppSection section;
    std::string_view raw;
    Words title;
    std::string_view icon;
    Words subtitle;
    // 0xRRGGBB.
    std::uint32_t accent;
    // Offered by the direct edition only.
    bool directOnly = false;
};

// clang-format off
constexpr std::array<Row, allAppSections.size()> rows = {{
    {AppSection::overview, "overview",
     {QT_TRANSLATE_NOOP("AppSection", "Overview")}, "internaldrive.fill",
     {QT_TRANSLATE_NOOP("AppSection", "What fills your disk and what you can safely clear.")},
     0x4F8FE8},
    {AppSection::autopilot, "autopilot",
     {QT_TRANSLATE_NOOP("AppSection", "Autopilot")}, "bolt.fill",
     {QT_TRANSLATE_NOOP("AppSection", "Clears caches, logs and build files on its own when space runs low, "
                                      "only what nothing has touched for hours.")},
     0xE9C941},
    {AppSection::junk, "junk",
     {QT_TRANSLATE_NOOP("AppSection", "System junk")}, "sparkles",
     {QT_TRANSLATE_NOOP("AppSection", "Caches, logs and temporary files that apps rebuild on their own. "
                                      "Safe to clear any time.")},
     0xF0883E},
    {AppSection::trash, "trash",
     QT_TRANSLATE_NOOP3("AppSection", "Trash", "Sidebar section: the macOS Trash"), "trash.fill",
     {QT_TRANSLATE_NOOP("AppSection", "Files you threw away keep using space until the Trash is emptied.")},
     0xE5484D},
    {AppSection::largeFiles, "largeFiles",
     {QT_TRANSLATE_NOOP("AppSection", "Large files")}, "doc.text.magnifyingglass",
     {QT_TRANSLATE_NOOP("AppSection", "Big files you haven't opened in a long time. Check each one: these "
                                      "are yours.")},
     0x9B6BF2},
    {AppSection::duplicates, "duplicates",
     QT_TRANSLATE_NOOP3("AppSection", "Duplicates", "Sidebar section: identical copies of files"),
     "doc.on.doc.fill",
     {QT_TRANSLATE_NOOP("AppSection", "Identical copies in Documents, Downloads, Desktop and your media "
                                      "folders. One copy of each always stays.")},
     0xB48CF0},
    {AppSection::folders, "folders",
     QT_TRANSLATE_NOOP3("AppSection", "Folders", "Sidebar section: browse folders by size"), "folder.fill",
     {QT_TRANSLATE_NOOP("AppSection", "Everything in your home folder, largest first. Open a folder to see "
                                      "what fills it.")},
     0x4FB0E8},
    {AppSection::installers, "installers",
     {QT_TRANSLATE_NOOP("AppSection", "Installers")}, "shippingbox.fill",
     {QT_TRANSLATE_NOOP("AppSection", "Disk images and installers left in Downloads after the app was "
                                      "installed.")},
     0x33D6E0},
    {AppSection::developer, "developer",
     QT_TRANSLATE_NOOP3("AppSection", "Developer", "Sidebar section: developer build files"), "hammer.fill",
     {QT_TRANSLATE_NOOP("AppSection", "Build products and package caches. They come back on the next build "
                                      "or install.")},
     0x5BDB75},
    {AppSection::simulators, "simulators",
     {QT_TRANSLATE_NOOP("AppSection", "Simulators")}, "iphone",
     {QT_TRANSLATE_NOOP("AppSection", "iOS simulators and their runtimes. Old devices and runtimes you no "
                                      "longer build for take gigabytes each.")},
     0x5AC8FA, true},
    {AppSection::cloud, "cloud",
     {QT_TRANSLATE_NOOP("AppSection", "iCloud & backups")}, "icloud.fill",
     {QT_TRANSLATE_NOOP("AppSection", "iPhone backups, iCloud Drive files kept on this Mac, and big "
                                      "Messages attachments.")},
     0x8EA8FF, true},
    {AppSection::systemData, "systemData",
     {QT_TRANSLATE_NOOP("AppSection", "System data")}, "cpu.fill",
     {QT_TRANSLATE_NOOP("AppSection", "What macOS counts as System data, part by part, and what you can do "
                                      "about each.")},
     0xA0A6AD, true},
    {AppSection::uninstaller, "uninstaller",
     {QT_TRANSLATE_NOOP("AppSection", "Uninstaller")}, "xmark.bin.fill",
     {QT_TRANSLATE_NOOP("AppSection", "Remove an app together with the settings and caches it leaves "
                                      "behind.")},
     0x4F8FE8, true},
    {AppSection::leftovers, "leftovers",
     {QT_TRANSLATE_NOOP("AppSection", "Leftovers")}, "puzzlepiece.extension.fill",
     {QT_TRANSLATE_NOOP("AppSection", "Settings and caches of apps that are no longer on this Mac.")},
     0xE13CA1, true},
    {AppSection::history, "history",
     QT_TRANSLATE_NOOP3("AppSection", "History", "Sidebar section: log of removed files"),
     "clock.arrow.circlepath",
     {QT_TRANSLATE_NOOP("AppSection", "Everything Spacewren removed. Things in the Trash can be put back "
                                      "from here.")},
     0xA9AFB9},
    {AppSection::settings, "settings",
     {QT_TRANSLATE_NOOP("AppSection", "Settings")}, "gearshape.fill",
     {QT_TRANSLATE_NOOP("AppSection", "Alerts, folders to search, and things Spacewren never touches.")},
     0xA9AFB9},
}};
// clang-format on

constexpr bool rowsFollowTheSections() {
    // Checks two things for each row: that it stands where allAppSections has the same section,
    // and that the enum value equals the index, which row() depends on. With the junk and trash
    // rows swapped, index 2 would hold trash, whose value is 3, and the result would be false.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].section != allAppSections[i] || static_cast<std::size_t>(rows[i].section) != i) {
            return false;
        }
    }
    return true;
}
// Catches a forgotten row too: the array would fill its last place with a zeroed row, whose
// section reads as overview instead of settings. A case added to the enum must also go into
// allAppSections, since the table takes its size from there.
static_assert(rowsFollowTheSections(), "one row per section, in the order of allAppSections");

// Indexes without a range check, so the section must be one of the enum's cases. Trash, with value
// 3, gives the fourth row. The reference stays valid for the whole run, as the table is a constant
// with static storage.
const Row& row(AppSection section) {
    return rows[static_cast<std::size_t>(section)];
}

QString translated(const Words& words) {
    return tr(words.text, words.comment);
}

} // namespace

// The view points at a string literal of the table, so callers may keep it.
std::string_view toRaw(AppSection section) {
    return row(section).raw;
}

// The reverse of toRaw(), by a search through the rows. "junk" gives the junk section, while
// "Junk" or an empty text gives nothing.
std::optional<AppSection> appSectionFromRaw(std::string_view raw) {
    for (const Row& candidate : rows) {
        if (candidate.raw == raw) {
            return candidate.section;
        }
    }
    return std::nullopt;
}

// Translated anew on each call, so after a change of language the caller has to ask again.
QString title(AppSection section) {
    return translated(row(section).title);
}

std::string_view icon(AppSection section) {
    return row(section).icon;
}

QString subtitle(AppSection section) {
    return translated(row(section).subtitle);
}

// Not unique: overview and uninstaller share 0x4F8FE8, history and settings share 0xA9AFB9. A
// section cannot be told by its accent.
std::uint32_t sectionHex(AppSection section) {
    return row(section).accent;
}

// Takes no edition into account: appLeftovers and deviceBackup lead to pages that only the direct
// edition offers. The switch has no default, which lets a compiler warn when a new kind is not
// handled.
AppSection section(CleanupKind kind) {
    switch (kind) {
    case CleanupKind::appCaches:
    case CleanupKind::logs:
    case CleanupKind::tempFiles:
        return AppSection::junk;
    case CleanupKind::developerJunk:
    case CleanupKind::aiModels:
        return AppSection::developer;
    case CleanupKind::installers:
        return AppSection::installers;
    case CleanupKind::appLeftovers:
        return AppSection::leftovers;
    case CleanupKind::largeFiles:
        return AppSection::largeFiles;
    case CleanupKind::trash:
        return AppSection::trash;
    case CleanupKind::duplicates:
        return AppSection::duplicates;
    case CleanupKind::deviceBackup:
        return AppSection::cloud;
    }
    // Reached only by a value that none of the cases lists.
    return AppSection::junk;
}

std::set<CleanupKind> kinds(AppSection section) {
    // The Trash page shows the Trash itself, not candidates of the kind `trash`.
    if (section == AppSection::trash) {
        // Without this exit the loop below would return the kind `trash`, because section() maps
        // that kind to this page.
        return {};
    }
    // Built by asking section() about each kind, so the two directions cannot drift apart.
    // Developer, for example, collects developerJunk and aiModels. Pages that no kind maps to,
    // such as overview or history, get an empty set, just like the Trash.
    std::set<CleanupKind> result;
    for (CleanupKind kind : Wrenbase::allCleanupKinds) {
        // The qualified name is needed because the parameter `section` hides the function of that
        // name.
        if (Spacewren::section(kind) == section) {
            result.insert(kind);
        }
    }
    return result;
}

std::vector<AppSection> sections(Distribution distribution) {
    std::vector<AppSection> result;
    for (const Row& candidate : rows) {
        // The direct edition gets all 16 sections. Another one loses the five rows marked
        // directOnly (simulators, cloud, systemData, uninstaller, leftovers) and keeps 11.
        if (distribution == Distribution::direct || !candidate.directOnly) {
            result.push_back(candidate.section);
        }
    }
    return result;
}

// The edition test here is separate from the table's directOnly marks. If the mark of a page named
// below changes, its case has to change with it.
std::optional<AppSection> forCategory(Category category, Distribution distribution) {
    bool direct = distribution == Distribution::direct;
    switch (category) {
    case Category::apps:
        // The explicit std::optional gives both branches a common type; a bare AppSection and
        // std::nullopt have none.
        return direct ? std::optional(AppSection::uninstaller) : std::nullopt;
    case Category::developer:
        return AppSection::developer;
    // These four have no page of their own and share the one for large files.
    case Category::photos:
    case Category::movies:
    case Category::documents:
    case Category::music:
        return AppSection::largeFiles;
    case Category::systemData:
        return direct ? std::optional(AppSection::systemData) : std::nullopt;
    case Category::caches:
        return AppSection::junk;
    case Category::trash:
        return AppSection::trash;
    }
    return std::nullopt;
}

} // namespace Spacewren
