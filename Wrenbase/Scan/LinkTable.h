#pragma once

#include "Wrenbase/Scan/FileIdentity.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace Wrenbase {

// The links of files with two or more hard links that one walking task met, kept compactly: a small record
// per link, and the path of each folder holding links and each link's name once in one text arena.
class LinkTable {
  public:
    static constexpr std::uint32_t kNoName = std::numeric_limits<std::uint32_t>::max();

    struct Link {
        FileIdentity id;
        std::int64_t allocated = 0;
        std::uint32_t folder = 0;     // where the holding folder's path starts in the arena
        std::uint32_t name = kNoName; // where the name starts; kNoName: the folder's path is the file's own
        std::uint32_t root = 0;       // the root's place in its pass
        std::int32_t level = 0;       // of the holding folder below the root; -1 when the root is the file
    };

    // A link named `name` in `folder` (absent: `folder` is the file's own path). Links of one folder come
    // one after another, so its path is stored once.
    void add(const FileIdentity& id, std::int64_t allocated, std::string_view folder, const char* name,
             std::uint32_t root, std::int32_t level);

    const std::vector<Link>& links() const { return links_; }
    std::string_view folder(const Link& link) const;
    std::string path(const Link& link) const;
    // The same path, written into `path` (whose memory is reused).
    void pathInto(const Link& link, std::string& path) const;

    // A file with several links counts once, where its link with the smallest path lies (the first root on
    // a tie): the same link however the walk was shared. Calls `counted` once per file with that link, from
    // several threads of the walkers' pool at once when there are many; throws Cancelled once `token` asks to
    // stop.
    using Counted = std::function<void(const LinkTable& table, const Link& link)>;
    static void countOnce(const std::vector<const LinkTable*>& tables, const Counted& counted,
                          std::stop_token token);

  private:
    std::vector<Link> links_;
    std::string arena_; // NUL-separated texts
    std::uint32_t lastFolder_ = kNoName;
};

} // namespace Wrenbase
