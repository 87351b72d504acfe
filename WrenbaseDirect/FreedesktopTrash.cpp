/*
 * Turns the outcomes of Platform::TrashEmptying into the results and errors of the trashing
 * interface. Emptying, measuring and listing refusals each pass the home folder and the volumes
 * from trashVolumes, which are looked up again on every call unless a fixed list was given. No
 * outcome is kept between calls, so a size told earlier can differ from what a later emptying
 * deletes.
 */
#include "WrenbaseDirect/FreedesktopTrash.h"

#include "Platform/TrashEmptying.h"
#include "Platform/VolumeTrash.h"
#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"
#include "Wrenbase/Removal/TrashError.h"
#include "WrenbaseDirect/TextTrimming.h"

#include <string>

namespace WrenbaseDirect {

namespace {

// The texts name paths, which need not be UTF-8.
std::string shown(const std::string& text) {
    return trimmingWhitespaceAndNewlines(Wrenbase::replacingInvalidUTF8(text));
}

} // namespace

std::vector<std::filesystem::path> FreedesktopTrash::trashVolumes() const {
    return volumes ? *volumes : Platform::trashVolumes(home);
}

FreedesktopTrash::Emptied FreedesktopTrash::emptyTrash() {
    const Platform::TrashOutcome outcome = Platform::TrashEmptying::emptyTrash(home, trashVolumes());
    // Tested before anything is copied, so the caller gets bytes and actedOn only from an outcome
    // without a failure.
    if (outcome.failure) {
        throw Wrenbase::TrashError::scriptFailed(shown(*outcome.failure));
    }
    Emptied emptied;
    emptied.bytes = outcome.bytes;
    emptied.actedOn = outcome.actedOn;
    for (const std::string& refusal : outcome.leftAlone) {
        // A refusal that is blank after trimming is dropped, so this list can be shorter than the
        // outcome's.
        if (std::string text = shown(refusal); !text.empty()) {
            emptied.leftAlone.push_back(std::move(text));
        }
    }
    return emptied;
}

std::vector<std::string> FreedesktopTrash::foldersLeftAlone() {
    std::vector<std::string> texts;
    for (const std::string& refusal : Platform::TrashEmptying::trashSize(home, trashVolumes()).leftAlone) {
        if (std::string text = shown(refusal); !text.empty()) {
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

std::int64_t FreedesktopTrash::trashSize() {
    return measureTrash().bytes;
}

FreedesktopTrash::Measured FreedesktopTrash::measureTrash() {
    const Platform::TrashOutcome outcome = Platform::TrashEmptying::trashSize(home, trashVolumes());
    return {outcome.bytes, false};
}

} // namespace WrenbaseDirect
