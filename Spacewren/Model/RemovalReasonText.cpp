/*
 * Turns reason codes from removal into the translated lines a user reads. A code is either a fixed
 * word looked up in a table or a prefix followed by free text, such as an owner whose display name
 * is then searched for. That search goes through the desktop entries or a lookup given by the
 * caller, and its answers are kept in a cache shared by later calls.
 */
#include "Spacewren/Model/RemovalReasonText.h"

#include "Platform/ApplicationURLs.h"
#include "Platform/DesktopEntry.h"
#include "Platform/UserDatabase.h"

#include <QCoreApplication>
#include <QFile>

#include <map>

namespace Spacewren {

namespace {

QString tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("RemovalReasonText", text, comment);
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

std::optional<QString> desktopProgramName(const std::string& desktopID,
                                          const std::vector<std::filesystem::path>& dataFolders) {
    const auto languages = Platform::userLanguages();
    // The first entry that can be read decides. A hidden one ends the search, so an entry of the
    // same ID in a later folder is not used in its place.
    for (const auto& file : Platform::applicationURLs(desktopID, dataFolders)) {
        if (auto entry = Platform::DesktopEntry::read(file, desktopID, languages)) {
            if (entry->hidden) {
                return std::nullopt; // the user removed it from the menus: no name to show
            }
            return QString::fromStdString(entry->name);
        }
    }
    return std::nullopt;
}

QString appDisplayName(const std::string& owner, const ApplicationLookup& lookup) {
    // The owner is the whole key. An owner for which no program was found is stored too, under its
    // own text, so the folders are not searched again.
    static std::map<std::string, QString> cache;
    if (auto cached = cache.find(owner); cached != cache.end()) {
        return cached->second;
    }
    QString name = fromUtf8(owner);
    if (!lookup) {
        // The desktop names its programs by their desktop ID, with or without dots.
        if (auto shown = desktopProgramName(owner)) {
            name = *shown;
        }
    } else if (owner.find('.') != std::string::npos) {
        if (auto url = lookup(owner)) {
            name = QFile::decodeName(url->filename().c_str());
            // A path ending in a slash has an empty last part: "/Apps/Foo.app/" takes its name
            // from the parent path, "Foo.app", and shows as "Foo".
            if (name.isEmpty()) {
                name = QFile::decodeName(url->parent_path().filename().c_str());
            }
            name.remove(QStringLiteral(".app"));
        }
    }
    cache.emplace(owner, name);
    return name;
}

QString standingRefusalText(std::string_view code) {
    if (code == "kept") {
        return tr("In your Always keep list");
    }
    if (code == "outsideRoots") {
        return tr("Outside the folders Spacewren cleans");
    }
    if (code == "otherUser") {
        return tr("Belongs to another user");
    }
    // The fallback for the remaining codes, so a row has a text even for a code not named here.
    return tr("Protected");
}

QString movedFolderText(std::string_view variable) {
    return tr("In the folder $%1 names · goes to the Trash",
              "Note on an item found in a folder a login variable chose; placeholder is the variable's name")
        .arg(fromUtf8(variable));
}

std::optional<QString> removalReasonText(std::string_view code, const ApplicationLookup& lookup) {
    constexpr std::string_view error = "error:";
    constexpr std::string_view ownerRunning = "ownerRunning:";
    // Prefixed codes carry changing text, so they are matched before the table of whole codes:
    // "error:Disk full" becomes "Couldn't remove: Disk full".
    if (code.starts_with(error)) {
        return tr("Couldn't remove: %1").arg(fromUtf8(code.substr(error.size())));
    }
    if (code.starts_with(ownerRunning)) {
        return tr("Skipped: %1 is running")
            .arg(appDisplayName(std::string(code.substr(ownerRunning.size())), lookup));
    }
    // The views point at string literals, which last as long as the program, so a static map may
    // hold them.
    static const std::map<std::string_view, const char*> texts = {
        {"outsideRoots",
         QT_TRANSLATE_NOOP("RemovalReasonText", "Skipped: outside the folders Spacewren cleans")},
        {"denylisted", QT_TRANSLATE_NOOP("RemovalReasonText", "Skipped: protected")},
        {"kept", QT_TRANSLATE_NOOP("RemovalReasonText", "Skipped: in your Always keep list")},
        {"fileOpen", QT_TRANSLATE_NOOP("RemovalReasonText", "Skipped: open in another app")},
        {"notFound", QT_TRANSLATE_NOOP("RemovalReasonText", "Skipped: already gone")},
        {"changed", QT_TRANSLATE_NOOP("RemovalReasonText", "Skipped: changed since the scan")},
        {"safetyUnavailable", QT_TRANSLATE_NOOP("RemovalReasonText", "Skipped: safety check couldn't run")},
        {"otherUser", QT_TRANSLATE_NOOP("RemovalReasonText", "Skipped: belongs to another user")},
    };
    if (auto text = texts.find(code); text != texts.end()) {
        return tr(text->second);
    }
    return std::nullopt;
}

} // namespace Spacewren
