#pragma once

#include "Wrenbase/Date.h"

#include <filesystem>
#include <string>

namespace TestSupport {

// A fresh folder under the system's temporary folder, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

  private:
    std::filesystem::path path_;
};

// Writes `contents` to `path`, creating parent folders.
void writeFile(const std::filesystem::path& path, const std::string& contents);
// Writes a file of `size` bytes of data (not sparse), creating parent folders.
void writeFileOfSize(const std::filesystem::path& path, std::size_t size, char fill = 'x');
// Sets access and modification dates of the item itself (links not followed).
void setModified(const std::filesystem::path& path, Wrenbase::Date date);

} // namespace TestSupport
