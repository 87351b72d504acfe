#pragma once

#include "Spacewren/Services/FolderSource.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace TestSupport {

// A child as a folder listing gives it: a folder without size unless `bytes` is given.
inline Wrenbase::FolderEntry folderEntry(const std::filesystem::path& url,
                                         std::optional<std::int64_t> bytes = {}, bool readable = true) {
    Wrenbase::FolderEntry entry;
    entry.url = url;
    entry.name = url.filename().native();
    entry.kind = bytes ? Wrenbase::FileKind::other : Wrenbase::FileKind::folder;
    entry.isFolder = !bytes;
    entry.bytes = bytes;
    entry.isReadable = readable;
    return entry;
}

// Listings and measurements from tables. With `gated`, each measurement waits until the test releases its
// folder (or its walk is stopped), so the test decides the order in which results arrive.
class FakeFolderSource : public Spacewren::FolderSource {
  public:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<std::string, std::optional<std::vector<Wrenbase::FolderEntry>>> listings;
        std::map<std::string, Spacewren::FolderSizes> results;
        bool gated = false;
        bool ignoresStops = false; // a walk that finishes although it was told to stop
        std::set<std::string> released;
        std::vector<std::string> started; // measured folders, in the order their walks began
        std::vector<Spacewren::FolderSizes> knownAtStart;
        std::vector<std::string> stopped; // walks that ended because they were told to stop
        int listCalls = 0;
        int running = 0;
        int mostRunning = 0;
    };

    std::shared_ptr<State> state = std::make_shared<State>();

    std::optional<std::vector<Wrenbase::FolderEntry>>
    listFolder(const std::filesystem::path& url) const override {
        std::lock_guard lock(state->mutex);
        ++state->listCalls;
        auto found = state->listings.find(url.native());
        return found == state->listings.end() ? std::nullopt : found->second;
    }

    Spacewren::FolderSizes measureChildren(const std::filesystem::path& url,
                                           const Spacewren::FolderSizes& known,
                                           std::stop_token token) const override {
        // Made before the lock is taken and gone after it is released: a stop from another thread takes the
        // lock to wake this walk.
        std::stop_callback wake(token, [this] {
            std::lock_guard inner(state->mutex);
            state->changed.notify_all();
        });
        std::unique_lock lock(state->mutex);
        state->started.push_back(url.native());
        state->knownAtStart.push_back(known);
        state->mostRunning = std::max(state->mostRunning, ++state->running);
        state->changed.notify_all();
        state->changed.wait(lock, [&] {
            return !state->gated || state->released.contains(url.native()) ||
                   (token.stop_requested() && !state->ignoresStops);
        });
        --state->running;
        if (token.stop_requested() && !state->released.contains(url.native())) {
            state->stopped.push_back(url.native());
            return {};
        }
        auto found = state->results.find(url.native());
        return found == state->results.end() ? Spacewren::FolderSizes{} : found->second;
    }

    void release(const std::string& path) const {
        std::lock_guard lock(state->mutex);
        state->released.insert(path);
        state->changed.notify_all();
    }

    std::vector<std::string> started() const {
        std::lock_guard lock(state->mutex);
        return state->started;
    }
};

} // namespace TestSupport
