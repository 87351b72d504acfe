#include "Wrenbase/PlatformWords.h"

#include <cctype>
#include <string_view>

namespace Wrenbase {

namespace {

bool isWordByte(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Replaces every whole-word `word` for which `keep` says no; `replacement` may depend on where it stands.
template <typename Keep, typename Replacement>
void replaceWord(std::string& text, std::string_view word, Keep keep, Replacement replacement) {
    std::size_t at = 0;
    while ((at = text.find(word, at)) != std::string::npos) {
        const std::size_t end = at + word.size();
        const bool whole =
            (at == 0 || !isWordByte(text[at - 1])) && (end == text.size() || !isWordByte(text[end]));
        if (!whole || keep(text, at, end)) {
            at = end;
            continue;
        }
        const std::string with = replacement(text, at);
        text.replace(at, word.size(), with);
        at += with.size();
    }
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// Whether position `at` opens a sentence: nothing but spaces before it, or the end of one just before.
bool opensSentence(const std::string& text, std::size_t at) {
    std::size_t i = at;
    while (i > 0 && text[i - 1] == ' ') {
        --i;
    }
    if (i == 0) {
        return true;
    }
    const char before = text[i - 1];
    return i < at && (before == '.' || before == '!' || before == '?');
}

} // namespace

std::string platformWords(std::string text) {
    // Phrases first, so that the single words below do not make them clumsy.
    replaceAll(text, "macOS privacy protection", "the system's privacy protection");
    replaceAll(text, "macOS Reduce motion", "the system's Reduce motion");
    replaceAll(text, "System Settings", "Settings");
    // Protections: the cloud folders stand here for what the other system keeps in its own cloud drive.
    replaceAll(text, "iCloud Drive and cloud folders", "Cloud folders");
    // Protections whose rows guard other places here: each names what it guards on this system.
    replaceAll(text, "macOS system folders", "System folders");
    replaceAll(text, "Font, Spotlight and iCloud caches", "Desktop search index");
    replaceAll(text, "macOS needs them for fonts, search and iCloud sync; they don't rebuild cleanly.",
               "The desktop search needs its index; it doesn't rebuild cleanly.");
    replaceAll(text, "Instruments and effects for Logic, GarageBand and other music apps.",
               "Instruments and effects for Ardour, LMMS, Bitwig and other music apps.");
    replaceAll(text, "Tools installed into Caches", "Tools installed into ~/.cache");
    replaceAll(text, "keep their browsers in Caches;", "keep their browsers in ~/.cache;");
    replaceAll(text, "Environments and models kept in Caches", "Environments and models kept in ~/.cache");
    replaceAll(text, "Files synced with iCloud, Dropbox, Google Drive or OneDrive.",
               "Files synced with Dropbox, Nextcloud, ownCloud, OneDrive, pCloud or MEGA.");
    replaceAll(text, "Docker, OrbStack and Colima disks", "Docker and Podman storage");
    replaceAll(text, "Images and volumes live in one disk file. Clean them from the tool itself.",
               "Images, containers and volumes of Docker and Podman. Clean them from the tool itself.");
    replaceAll(text, "menu bar item", "tray icon");
    replaceAll(text, "menu bar", "tray");
    replaceAll(text, "APFS clone", "file clone");
    replaceAll(text, "Spotlight indexes", "the search index");
    const auto never = [](const std::string&, std::size_t, std::size_t) { return false; };
    const auto word = [](const char* with) {
        return [with](const std::string&, std::size_t) { return std::string(with); };
    };
    replaceWord(text, "Spotlight", never, word("the search index"));
    replaceWord(text, "keychains", never, word("keyrings"));
    replaceWord(text, "keychain", never, word("keyring"));
    replaceWord(text, "Keychains", never, word("Keyrings"));
    replaceWord(text, "Keychain", never, word("Keyring"));
    replaceWord(text, "Mac", never, word("computer"));
    // A button or menu item that names the place ("Reveal in Finder") names ours as a place too; running
    // text speaks of the file manager, not of a product.
    const bool label = text == "Reveal in Finder" || text == "Show in Finder" || text == "Open in Finder";
    replaceWord(text, "Finder", never, [label](const std::string& text, std::size_t at) {
        if (label) {
            return std::string("File Manager");
        }
        if (at >= 4 && (text.compare(at - 4, 4, "the ") == 0 || text.compare(at - 4, 4, "The ") == 0)) {
            return std::string("file manager");
        }
        return std::string(opensSentence(text, at) ? "The file manager" : "the file manager");
    });
    // A shortcut as the desktop writes it: "⌘R" becomes "Ctrl+R".
    replaceAll(text, "\u2318", "Ctrl+");
    // The system's own updates exist only there and keep their name.
    const auto update = [](const std::string& text, std::size_t, std::size_t end) {
        return text.compare(end, 7, " update") == 0;
    };
    replaceWord(text, "macOS", update, [](const std::string& text, std::size_t at) {
        return std::string(opensSentence(text, at) ? "The system" : "the system");
    });
    return text;
}

} // namespace Wrenbase
