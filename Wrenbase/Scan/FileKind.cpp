/*
 * Translates file kinds to raw texts and back, the way back being a search through allFileKinds
 * with toRaw.
 */
#include "Wrenbase/Scan/FileKind.h"

namespace Wrenbase {

std::string_view toRaw(FileKind kind) {
    switch (kind) {
    case FileKind::folder:
        return "folder";
    case FileKind::app:
        return "app";
    case FileKind::video:
        return "video";
    case FileKind::image:
        return "image";
    case FileKind::audio:
        return "audio";
    case FileKind::archive:
        return "archive";
    case FileKind::diskImage:
        return "diskImage";
    case FileKind::document:
        return "document";
    case FileKind::other:
        return "other";
    }
    // Left for values outside the enumerators, which get an empty text.
    return {};
}

// Case matters: "diskImage" is found, "diskimage" gives an absent value.
std::optional<FileKind> fileKindFromRaw(std::string_view raw) {
    for (FileKind kind : allFileKinds) {
        if (toRaw(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace Wrenbase
