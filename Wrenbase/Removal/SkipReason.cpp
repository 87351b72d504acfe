/*
 * Turns skip reasons into text and back. The switch in toRaw is the one place the texts are
 * spelled; skipReasonKindFromRaw searches through it, so both directions agree, and code() adds
 * the matched name.
 */
#include "Wrenbase/Removal/SkipReason.h"

#include <array>

namespace Wrenbase {

namespace {

// A kind left out here would still get its text from toRaw but could not be read back.
constexpr std::array<SkipReason::Kind, 9> allKinds = {
    SkipReason::Kind::ownerRunning, SkipReason::Kind::outsideRoots,      SkipReason::Kind::denylisted,
    SkipReason::Kind::kept,         SkipReason::Kind::fileOpen,          SkipReason::Kind::notFound,
    SkipReason::Kind::changed,      SkipReason::Kind::safetyUnavailable, SkipReason::Kind::otherUser,
};

} // namespace

std::string_view toRaw(SkipReason::Kind kind) {
    switch (kind) {
    case SkipReason::Kind::ownerRunning:
        return "ownerRunning";
    case SkipReason::Kind::outsideRoots:
        return "outsideRoots";
    case SkipReason::Kind::denylisted:
        return "denylisted";
    case SkipReason::Kind::kept:
        return "kept";
    case SkipReason::Kind::fileOpen:
        return "fileOpen";
    case SkipReason::Kind::notFound:
        return "notFound";
    case SkipReason::Kind::changed:
        return "changed";
    case SkipReason::Kind::safetyUnavailable:
        return "safetyUnavailable";
    case SkipReason::Kind::otherUser:
        return "otherUser";
    }
    return {};
}

// Matches the whole text, case included: "kept" gives Kind::kept, but "ownerRunning:Foo", as
// code() writes it, gives nullopt unless the name is cut off first.
std::optional<SkipReason::Kind> skipReasonKindFromRaw(std::string_view raw) {
    for (SkipReason::Kind kind : allKinds) {
        if (toRaw(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string SkipReason::code() const {
    if (kind == Kind::ownerRunning) {
        return "ownerRunning:" + name;
    }
    return std::string(toRaw(kind));
}

} // namespace Wrenbase
