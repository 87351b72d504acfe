/*
 * Walks a folder tree with an explicit stack of open listings instead of recursion. A call to
 * next() first enters the folder it returned before, unless told not to, then takes one entry from
 * the top frame, popping frames that are used up. The constructors list the root at once, so
 * hadError() can already be true before the first next().
 */
#include "Platform/DirectoryEnumerator.h"

#include <algorithm>
#include <fcntl.h>
#include <utility>

namespace Platform {

DirectoryEnumerator::DirectoryEnumerator(const std::filesystem::path& root, const Options& options)
    : options_(options) {
    DirectoryListing::Options first = listingOptions();
    first.followsLink = options_.followsRootLink;
    enter(DirectoryListing(root, first), root.native());
}

DirectoryEnumerator::DirectoryEnumerator(int rootFd, const std::filesystem::path& root,
                                         const Options& options)
    : options_(options) {
    enter(DirectoryListing(rootFd, listingOptions()), root.native());
}

const DirectoryEnumerator::Item* DirectoryEnumerator::next() {
    if (enterLast_) {
        enterLast_ = false;
        // The item's parent is still the top frame, since finished frames are popped only in the
        // loop below, so the name is opened relative to the right folder.
        DirectoryListing listing(stack_.back().listing, item_.name, listingOptions());
        enter(std::move(listing), item_.path);
    }
    while (!stack_.empty()) {
        Frame& frame = stack_.back();
        if (frame.next == frame.listing.entries().size()) {
            stack_.pop_back();
            continue;
        }
        const DirectoryListing::Entry& entry = frame.listing.entries()[frame.next++];
        ++visited_;
        item_.path = frame.path.ends_with('/') ? frame.path + entry.name : frame.path + "/" + entry.name;
        item_.name = entry.name;
        item_.level = stack_.size();
        item_.folderDescriptor = frame.listing.descriptor();
        item_.type = entry.type;
        item_.values.reset();
        examine(item_);
        // Decided after examine(), which may have resolved DT_UNKNOWN; an item that stays unknown
        // is not entered.
        enterLast_ = item_.type == DT_DIR;
        return &item_;
    }
    return nullptr;
}

DirectoryListing::Options DirectoryEnumerator::listingOptions() const {
    DirectoryListing::Options listing;
    listing.skipsHiddenFiles = options_.skipsHiddenFiles;
    if (options_.itemLimit != std::numeric_limits<std::int64_t>::max()) {
        // With itemLimit 10 and 7 items visited, the next listing keeps at most 4 entries; once
        // the limit is reached it still keeps 1.
        listing.maxEntries =
            static_cast<std::size_t>(std::max<std::int64_t>(options_.itemLimit - visited_, 0)) + 1;
    }
    return listing;
}

void DirectoryEnumerator::enter(DirectoryListing listing, std::string path) {
    if (listing.error() != 0) {
        hadError_ = true;
        if (options_.stopsOnError) {
            stack_.clear();
            return;
        }
    }
    // A listing that opened but failed partway is still walked for the entries it kept.
    if (listing.isOpen()) {
        stack_.push_back(Frame{std::move(listing), std::move(path)});
    }
}

void DirectoryEnumerator::examine(Item& item) const {
    if (options_.valuesMask == 0 && item.type != DT_UNKNOWN) {
        return;
    }
    struct statx info {};
    if (::statx(item.folderDescriptor, item.name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                options_.valuesMask | STATX_TYPE, &info) != 0) {
        // The failure replaces even a type the listing gave, and leaves hadError_ unchanged.
        item.type = DT_UNKNOWN;
        return;
    }
    item.type = (info.stx_mask & STATX_TYPE) ? IFTODT(info.stx_mode) : DT_UNKNOWN;
    item.values = info;
}

} // namespace Platform
