#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Wrenbase {

// Why a candidate was left alone.
struct SkipReason {
    enum class Kind {
        ownerRunning,      // an application, process or tool that owns or uses it is running; `name` matched
        outsideRoots,      // not strictly inside any folder the system cleans
        denylisted,        // covered by a protection or a built-in refusal
        kept,              // is, lies in or contains a path of the keep list
        fileOpen,          // it, or a file inside it, is held open
        notFound,          // it no longer exists
        changed,           // it is not the item that was found
        safetyUnavailable, // a fact the checks need could not be read
        otherUser,         // Linux: an item of a shared temporary folder that belongs to another user
    };

    Kind kind = Kind::notFound;
    std::string name; // what matched, for ownerRunning only

    static SkipReason ownerRunning(std::string name) { return {Kind::ownerRunning, std::move(name)}; }
    static SkipReason outsideRoots() { return {Kind::outsideRoots, {}}; }
    static SkipReason denylisted() { return {Kind::denylisted, {}}; }
    static SkipReason kept() { return {Kind::kept, {}}; }
    static SkipReason fileOpen() { return {Kind::fileOpen, {}}; }
    static SkipReason notFound() { return {Kind::notFound, {}}; }
    static SkipReason changed() { return {Kind::changed, {}}; }
    static SkipReason safetyUnavailable() { return {Kind::safetyUnavailable, {}}; }
    static SkipReason otherUser() { return {Kind::otherUser, {}}; }

    // The reason text of a "skipped" log entry: "ownerRunning:" and the name, else the case name.
    std::string code() const;

    // Same case and, for ownerRunning, the same name.
    bool operator==(const SkipReason& other) const {
        return kind == other.kind && (kind != Kind::ownerRunning || name == other.name);
    }
};

std::string_view toRaw(SkipReason::Kind kind);
std::optional<SkipReason::Kind> skipReasonKindFromRaw(std::string_view raw);

} // namespace Wrenbase
