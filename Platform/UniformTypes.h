#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Platform {

// The families a file type can conform to. A type conforms to the families its MIME type belongs to; every
// type of a file name conforms to `data`. The shared MIME database knows no bundle types, so
// `applicationBundle` is never answered yes by a type from it.
enum class TypeFamily {
    data,
    content,
    text,
    pdf,
    presentation,
    spreadsheet,
    image,
    movie,
    video,
    audio,
    archive,
    diskImage,
    application,
    applicationBundle,
};

// A file type known for a filename extension, identified by its MIME type name ("video/quicktime").
struct UniformType {
    std::string identifier;

    bool conforms(TypeFamily family) const;

    bool operator==(const UniformType&) const = default;
};

// File types of filename extensions, read from the shared MIME database's glob list ("globs2": lines of
// weight:type:glob[:flags]). Only simple "*.ext" globs count; a missing or unreadable list knows no type.
// Read-only once built; safe to share between threads.
class UniformTypeDatabase {
  public:
    static constexpr const char* defaultPath = "/usr/share/mime/globs2";

    explicit UniformTypeDatabase(const std::filesystem::path& globs);

    // The system's database, loaded once on first use.
    static const UniformTypeDatabase& shared();

    // The heaviest type registered for `extension` (lower-cased, without the dot) that conforms to
    // `conformingTo`; absent when the database knows none.
    std::optional<UniformType> typeForFilenameExtension(std::string_view extension,
                                                        TypeFamily conformingTo = TypeFamily::data) const;

    bool isEmpty() const { return types_.empty(); }

  private:
    // extension → type names, heaviest first
    std::unordered_map<std::string, std::vector<std::string>> types_;
};

// Whether a directory with this extension (lower-cased, without the dot) is a package: a bundle the system
// shows and handles as one item (an application, a framework, a library document …).
bool isPackageExtension(std::string_view extension);

} // namespace Platform
