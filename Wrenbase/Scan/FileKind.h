/*
 * Defines the file kinds with their list, raw text conversions and hash. fileKindFromRaw walks the
 * list and the hash uses the raw text, so both rely on toRaw knowing each kind.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Wrenbase {

// The coarse kind of a listed item, as the Folders page shows it.
enum class FileKind {
    folder,
    app,
    video,
    image,
    audio,
    archive,
    diskImage,
    document,
    other,
};

// A kind missing here could still be written by toRaw but not read back.
inline constexpr std::array<FileKind, 9> allFileKinds = {
    FileKind::folder,  FileKind::app,       FileKind::video,    FileKind::image, FileKind::audio,
    FileKind::archive, FileKind::diskImage, FileKind::document, FileKind::other,
};

std::string_view toRaw(FileKind kind);
std::optional<FileKind> fileKindFromRaw(std::string_view raw);

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::FileKind> {
    std::size_t operator()(Wrenbase::FileKind kind) const noexcept {
        return std::hash<std::string_view>{}(Wrenbase::toRaw(kind));
    }
};
