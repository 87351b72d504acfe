/*
 * Stores the identity of trashed items as tab-separated lines and reads them back into a map by
 * trash path. Writing goes through the RotatingLog that file() sets up, which is handed
 * stillInTheTrash as its filter for rotation. Reading takes the older generation first, then the
 * current file, and both paths share parseLine, so a damaged line is dropped the same way in each.
 */
#include "Wrenbase/Removal/TrashedItems.h"

#include <charconv>
#include <fcntl.h>
#include <string_view>
#include <vector>

namespace Wrenbase {

namespace {

// 4 MiB for each file. The current file can exceed rotationSize, as it is rotated only when a
// later append finds it too large.
constexpr std::size_t readLimit = 4 * TrashedItems::rotationSize;

// The whole text must be one number in range: "12x", an empty field or an overflowing value gives
// nullopt rather than a partial result.
template <typename Number> std::optional<Number> number(std::string_view text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "TRASH-PATH\tDEVICE\tINODE\tKIND\tBORN" with BORN "-" when unknown.
std::optional<TrashedItem> parseLine(std::string_view line) {
    std::string_view fields[5];
    for (std::size_t i = 0; i < 5; ++i) {
        std::size_t tab = line.find('\t');
        // Exactly four tabs are required: each of the first four fields must end in one, and the
        // fifth must not.
        if ((tab == std::string_view::npos) != (i == 4)) {
            return std::nullopt;
        }
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    auto device = number<std::uint64_t>(fields[1]);
    auto inode = number<std::uint64_t>(fields[2]);
    auto kind = number<std::uint32_t>(fields[3]);
    if (fields[0].empty() || !device || !inode || !kind || *kind == 0) {
        return std::nullopt;
    }
    // Unescaped only after the split, so that a tab in the path cannot be taken for a separator.
    TrashedItem item{DeletionLog::unescape(fields[0]), *device, *inode, *kind, std::nullopt};
    if (fields[4] != "-") {
        item.bornNanoseconds = number<std::int64_t>(fields[4]);
        if (!item.bornNanoseconds) {
            return std::nullopt;
        }
    }
    return item;
}

void readInto(std::map<std::string, TrashedItem>& items, const std::filesystem::path& url) {
    std::string bytes = DeletionLog::readTail(url, readLimit);
    std::string_view rest(bytes);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            break; // a line cut short by a crash is no record
        }
        if (auto item = parseLine(rest.substr(0, end))) {
            // A later line replaces an earlier one of the same path, so the file's order decides
            // which record is newest.
            items.insert_or_assign(item->trashPath, std::move(*item));
        }
        rest.remove_prefix(end + 1);
    }
}

std::string encodeLine(const TrashedItem& item) {
    return DeletionLog::escape(item.trashPath) + '\t' + std::to_string(item.device) + '\t' +
           std::to_string(item.inode) + '\t' + std::to_string(item.kind) + '\t' +
           (item.bornNanoseconds ? std::to_string(*item.bornNanoseconds) : std::string("-")) + '\n';
}

// The records among `text` whose items still lie in the Trash as recorded, newest record of a path only, in
// the order they were written: a rotation must not forget an item that is yet to be purged.
std::string stillInTheTrash(const std::string& text) {
    std::vector<TrashedItem> records;
    std::map<std::string, std::size_t> newest;
    std::string_view rest(text);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            break;
        }
        if (auto item = parseLine(rest.substr(0, end))) {
            // Holds the index of the last record of each path: with the same path at 0 and 2 it
            // ends as 2, and the loop below drops record 0.
            newest[item->trashPath] = records.size();
            records.push_back(std::move(*item));
        }
        rest.remove_prefix(end + 1);
    }
    std::string kept;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TrashedItem& record = records[i];
        // A relative path would be looked up from the working directory by the AT_FDCWD call
        // below, so it is dropped.
        if (newest[record.trashPath] != i || !std::filesystem::path(record.trashPath).is_absolute()) {
            continue;
        }
        std::optional<TrashedItem> now = TrashedItem::examine(AT_FDCWD, record.trashPath, {});
        if (now && record.isSameItem(*now)) {
            kept += encodeLine(record);
        }
    }
    return kept;
}

} // namespace

TrashedItems TrashedItems::beside(const DeletionLog& log) {
    return TrashedItems{log.fileURL.parent_path() / "trashed-items.log"};
}

RotatingLog TrashedItems::file() const {
    return RotatingLog{fileURL, olderGenerationURL(), rotationSize,
                       0600,    "the Trash records",  stillInTheTrash};
}

void TrashedItems::append(const TrashedItem& item) const {
    file().append(encodeLine(item));
}

std::map<std::string, TrashedItem> TrashedItems::byTrashPath() const {
    std::map<std::string, TrashedItem> items;
    // The older generation must be read first, so that records in the current file win.
    readInto(items, olderGenerationURL());
    readInto(items, fileURL);
    return items;
}

} // namespace Wrenbase
