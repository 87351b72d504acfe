#include "Spacewren/Services/AppSection.h"

#include <QCoreApplication>

namespace Spacewren {

using Wrenbase::Category;
using Wrenbase::CleanupKind;
using Wrenbase::Distribution;

namespace {

QString tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("AppSection", text, comment);
}

} // namespace

std::string_view toRaw(AppSection section) {
    switch (section) {
    case AppSection::overview:
        return "overview";
    case AppSection::autopilot:
        return "autopilot";
    case AppSection::junk:
        return "junk";
    case AppSection::trash:
        return "trash";
    case AppSection::largeFiles:
        return "largeFiles";
    case AppSection::duplicates:
        return "duplicates";
    case AppSection::folders:
        return "folders";
    case AppSection::installers:
        return "installers";
    case AppSection::developer:
        return "developer";
    case AppSection::simulators:
        return "simulators";
    case AppSection::cloud:
        return "cloud";
    case AppSection::systemData:
        return "systemData";
    case AppSection::uninstaller:
        return "uninstaller";
    case AppSection::leftovers:
        return "leftovers";
    case AppSection::history:
        return "history";
    case AppSection::settings:
        return "settings";
    }
    return {};
}

std::optional<AppSection> appSectionFromRaw(std::string_view raw) {
    for (AppSection section : allAppSections) {
        if (toRaw(section) == raw) {
            return section;
        }
    }
    return std::nullopt;
}

QString title(AppSection section) {
    switch (section) {
    case AppSection::overview:
        return tr("Overview");
    case AppSection::autopilot:
        return tr("Autopilot");
    case AppSection::junk:
        return tr("System junk");
    case AppSection::trash:
        return tr("Trash", "Sidebar section: the macOS Trash");
    case AppSection::largeFiles:
        return tr("Large files");
    case AppSection::duplicates:
        return tr("Duplicates", "Sidebar section: identical copies of files");
    case AppSection::folders:
        return tr("Folders", "Sidebar section: browse folders by size");
    case AppSection::installers:
        return tr("Installers");
    case AppSection::developer:
        return tr("Developer", "Sidebar section: developer build files");
    case AppSection::simulators:
        return tr("Simulators");
    case AppSection::cloud:
        return tr("iCloud & backups");
    case AppSection::systemData:
        return tr("System data");
    case AppSection::uninstaller:
        return tr("Uninstaller");
    case AppSection::leftovers:
        return tr("Leftovers");
    case AppSection::history:
        return tr("History", "Sidebar section: log of removed files");
    case AppSection::settings:
        return tr("Settings");
    }
    return {};
}

std::string_view icon(AppSection section) {
    switch (section) {
    case AppSection::overview:
        return "internaldrive.fill";
    case AppSection::autopilot:
        return "bolt.fill";
    case AppSection::junk:
        return "sparkles";
    case AppSection::trash:
        return "trash.fill";
    case AppSection::largeFiles:
        return "doc.text.magnifyingglass";
    case AppSection::duplicates:
        return "doc.on.doc.fill";
    case AppSection::folders:
        return "folder.fill";
    case AppSection::installers:
        return "shippingbox.fill";
    case AppSection::developer:
        return "hammer.fill";
    case AppSection::simulators:
        return "iphone";
    case AppSection::cloud:
        return "icloud.fill";
    case AppSection::systemData:
        return "cpu.fill";
    case AppSection::uninstaller:
        return "xmark.bin.fill";
    case AppSection::leftovers:
        return "puzzlepiece.extension.fill";
    case AppSection::history:
        return "clock.arrow.circlepath";
    case AppSection::settings:
        return "gearshape.fill";
    }
    return {};
}

QString subtitle(AppSection section) {
    switch (section) {
    case AppSection::overview:
        return tr("What fills your disk and what you can safely clear.");
    case AppSection::autopilot:
        return tr("Clears caches, logs and build files on its own when space runs low, only what nothing has "
                  "touched for hours.");
    case AppSection::junk:
        return tr("Caches, logs and temporary files that apps rebuild on their own. Safe to clear any time.");
    case AppSection::trash:
        return tr("Files you threw away keep using space until the Trash is emptied.");
    case AppSection::largeFiles:
        return tr("Big files you haven't opened in a long time. Check each one: these are yours.");
    case AppSection::duplicates:
        return tr(
            "Identical copies in Documents, Downloads, Desktop and your media folders. One copy of each "
            "always stays.");
    case AppSection::folders:
        return tr("Everything in your home folder, largest first. Open a folder to see what fills it.");
    case AppSection::installers:
        return tr("Disk images and installers left in Downloads after the app was installed.");
    case AppSection::developer:
        return tr("Build products and package caches. They come back on the next build or install.");
    case AppSection::simulators:
        return tr("iOS simulators and their runtimes. Old devices and runtimes you no longer build for take "
                  "gigabytes each.");
    case AppSection::cloud:
        return tr("iPhone backups, iCloud Drive files kept on this Mac, and big Messages attachments.");
    case AppSection::systemData:
        return tr("What macOS counts as System data, part by part, and what you can do about each.");
    case AppSection::uninstaller:
        return tr("Remove an app together with the settings and caches it leaves behind.");
    case AppSection::leftovers:
        return tr("Settings and caches of apps that are no longer on this Mac.");
    case AppSection::history:
        return tr("Everything Spacewren removed. Things in the Trash can be put back from here.");
    case AppSection::settings:
        return tr("Alerts, folders to search, and things Spacewren never touches.");
    }
    return {};
}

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
    return AppSection::junk;
}

std::set<CleanupKind> kinds(AppSection section) {
    // The Trash page shows the Trash itself, not candidates of the kind `trash`.
    if (section == AppSection::trash) {
        return {};
    }
    std::set<CleanupKind> result;
    for (CleanupKind kind : Wrenbase::allCleanupKinds) {
        if (Spacewren::section(kind) == section) {
            result.insert(kind);
        }
    }
    return result;
}

std::vector<AppSection> sections(Distribution distribution) {
    std::vector<AppSection> result;
    for (AppSection section : allAppSections) {
        bool directOnly = section == AppSection::uninstaller || section == AppSection::leftovers ||
                          section == AppSection::simulators || section == AppSection::systemData ||
                          section == AppSection::cloud;
        if (distribution == Distribution::direct || !directOnly) {
            result.push_back(section);
        }
    }
    return result;
}

std::optional<AppSection> forCategory(Category category, Distribution distribution) {
    bool direct = distribution == Distribution::direct;
    switch (category) {
    case Category::apps:
        return direct ? std::optional(AppSection::uninstaller) : std::nullopt;
    case Category::developer:
        return AppSection::developer;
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
