/*
 * Stores the links of files in a compact table and, over several tables, picks one link per file
 * to be counted. Folder and file names lie as null-terminated strings in one shared arena, and
 * each link keeps offsets into it. countOnce distributes references to the links by file identity,
 * sorts each part so that links to one file become neighbours, and reports the chosen link. The
 * tables must stay unchanged while it runs, since the references are indexes into them.
 */
#include "Wrenbase/Scan/LinkTable.h"

#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Scan/WalkerPool.h"

#include <algorithm>
#include <cstring>

namespace Wrenbase {

namespace {

// The files are split by identity into this many parts, each resolved on its own.
constexpr std::size_t kParts = 16;
constexpr std::size_t kPartsAtOnce = 8;
// Fewer links than this are resolved on the calling thread: waking the pool's threads and waiting for the
// last of them costs more than sorting them.
constexpr std::size_t kLinksForThreads = 65536;

} // namespace

void LinkTable::add(const FileIdentity& id, std::int64_t allocated, std::string_view folder, const char* name,
                    std::uint32_t root, std::int32_t level) {
    // Links added in a row from the same folder share one stored copy of its path. Adding "x" and
    // "y" from "/a" to an empty table puts the folder at offset 0 and the names at 3 and 5.
    // Offsets stay valid when the arena grows and moves.
    if (lastFolder_ == kNoName || std::string_view(arena_.data() + lastFolder_) != folder) {
        lastFolder_ = static_cast<std::uint32_t>(arena_.size());
        arena_.append(folder);
        arena_.push_back('\0');
    }
    std::uint32_t nameAt = kNoName;
    if (name != nullptr) {
        nameAt = static_cast<std::uint32_t>(arena_.size());
        arena_.append(name);
        arena_.push_back('\0');
    }
    links_.push_back(Link{id, allocated, lastFolder_, nameAt, root, level});
}

std::string_view LinkTable::folder(const Link& link) const {
    return std::string_view(arena_.data() + link.folder);
}

std::string LinkTable::path(const Link& link) const {
    std::string path;
    pathInto(link, path);
    return path;
}

void LinkTable::pathInto(const Link& link, std::string& path) const {
    std::string_view folderPath = folder(link);
    path.clear();
    // A link stored without a name is the folder path itself, so nothing is appended.
    if (link.name == kNoName) {
        path.append(folderPath);
        return;
    }
    // The root folder already is a slash; leaving it out avoids "//x" for a file directly below
    // it.
    if (folderPath != "/") {
        path.append(folderPath);
    }
    path.push_back('/');
    path.append(arena_.data() + link.name);
}

// Calls `counted` once per distinct file. From 65536 links on, the calls come from several pool
// tasks at once and in no fixed order, so `counted` must allow concurrent calls.
void LinkTable::countOnce(const std::vector<const LinkTable*>& tables, const Counted& counted,
                          std::stop_token token) {
    struct Ref {
        FileIdentity id;
        std::uint32_t table = 0;
        std::uint32_t index = 0;
    };
    std::vector<std::vector<Ref>> parts(kParts);
    const std::hash<FileIdentity> hash;
    std::size_t total = 0;
    for (std::uint32_t t = 0; t < tables.size(); ++t) {
        const auto& links = tables[t]->links_;
        total += links.size();
        for (std::uint32_t i = 0; i < links.size(); ++i) {
            // Equal identities have equal hashes, so all links to one file land in the same part
            // and no part needs to look at another.
            parts[hash(links[i].id) % kParts].push_back(Ref{links[i].id, t, i});
        }
    }
    auto resolve = [&tables, &counted](std::vector<Ref>& part) {
        std::sort(part.begin(), part.end(), [](const Ref& a, const Ref& b) {
            return a.id.device != b.id.device ? a.id.device < b.id.device : a.id.inode < b.id.inode;
        });
        auto linkOf = [&tables](const Ref& ref) -> const Link& {
            return tables[ref.table]->links_[ref.index];
        };
        // Reused for every file, so that comparing paths allocates nothing once they are long enough.
        std::string bestPath;
        std::string path;
        for (std::size_t i = 0; i < part.size();) {
            std::size_t end = i + 1;
            while (end < part.size() && part[end].id == part[i].id) {
                ++end;
            }
            const Ref* best = &part[i];
            // A file with a single recorded link needs no comparison, so its path is never built.
            if (end - i > 1) {
                tables[best->table]->pathInto(linkOf(*best), bestPath);
                for (std::size_t k = i + 1; k < end; ++k) {
                    tables[part[k].table]->pathInto(linkOf(part[k]), path);
                    // The smallest path wins, which makes the choice independent of the order of
                    // the tables: "/a/x" is chosen over "/b/x". When two roots recorded the same
                    // path, the lower root index decides.
                    if (path < bestPath || (path == bestPath && linkOf(part[k]).root < linkOf(*best).root)) {
                        best = &part[k];
                        std::swap(bestPath, path);
                    }
                }
            }
            counted(*tables[best->table], linkOf(*best));
            i = end;
        }
    };
    if (total < kLinksForThreads) {
        for (auto& part : parts) {
            checkCancellation(token);
            resolve(part);
        }
        return;
    }
    // The tasks ignore their stop token, so a part once begun is resolved to its end. They refer
    // to the local `parts` and `resolve`, so wait has to finish before these go out of scope.
    WalkerPool::Group group(kPartsAtOnce, token);
    for (auto& part : parts) {
        if (!part.empty()) {
            group.add([&resolve, &part](std::stop_token) { resolve(part); });
        }
    }
    group.wait();
}

} // namespace Wrenbase
