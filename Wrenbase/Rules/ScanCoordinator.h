#pragma once

#include "Wrenbase/Removal/FinderTrashing.h"
#include "Wrenbase/Rules/ScanSettings.h"
#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/FileScanner.h"
#include "Wrenbase/Scan/ScanEvent.h"
#include "Wrenbase/Scan/ScanSnapshot.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace Wrenbase {

// Turns one scan of the startup volume into a stream of events: progress, the size of every category in bar
// order with system data last, and finally the snapshot with the merged, de-duplicated and stamped candidates
// of the built-in rules and the finders. Immutable; every scan has its own state.
struct ScanCoordinator {
    // The engine's own measurement of the user's Trash, or absent when it cannot be told. Never fails.
    using TrashSize = std::function<std::optional<std::int64_t>()>;
    // The engine's own measure of every Trash of the user, taken instead of the Trash pass: it runs beside
    // the walk and its figure is the Trash's, partial when part of the Trash could not be read. Absent when
    // it cannot be told. Never fails.
    using TrashMeasure = std::function<std::optional<FinderTrashing::Measured>()>;
    // Further candidates of the engine, already sized. Never fails.
    using ExtraCandidates = std::function<std::vector<CleanupCandidate>()>;
    // Receives one event; called from the scan's threads, and must be thread-safe where it keeps state.
    using Emit = std::function<void(const ScanEvent&)>;
    // Receives the end of a stream: null after the finished event, otherwise the error that ended it
    // (Cancelled when the listener stopped).
    using End = std::function<void(std::exception_ptr)>;

    class Stream;

    std::filesystem::path home; // the user's real home folder: root of the classifier and of every finder
    ScanSettings settings;
    FileScanner scanner;             // runs the category passes and is handed to every finder
    TrashSize trashSize;             // optional; asked only when the Trash pass measured nothing
    ExtraCandidates extraCandidates; // optional; merged into the result
    TrashMeasure trashMeasure;       // optional; when given, the Trash is not walked by a pass

    ScanCoordinator(std::filesystem::path home, ScanSettings settings, FileScanner scanner,
                    TrashSize trashSize = {}, ExtraCandidates extraCandidates = {},
                    TrashMeasure trashMeasure = {});

    // Starts one scan on a thread of its own and returns at once. `consumer` receives every event in order on
    // the stream's delivery thread, ending with the finished event; `end` is called once after the last
    // event. The scan never waits for the consumer: events queue without limit. A stop of `token`,
    // Stream::cancel() or destroying the stream stops listening: no further event is delivered and the scan
    // is cancelled. `root` is any path on the volume to measure.
    std::unique_ptr<Stream> events(const std::filesystem::path& root, Emit consumer, End end,
                                   std::stop_token token = {}) const;

    // The body of one scan, on the caller's thread: emits every event but the last and returns the snapshot.
    // Throws what Volume::usage throws before any event, and Cancelled when stopped.
    ScanSnapshot runScan(const std::filesystem::path& root, const Emit& emit,
                         std::stop_token token = {}) const;
};

// One running scan of ScanCoordinator::events.
class ScanCoordinator::Stream {
  public:
    // Stops listening and waits for the end. Must not run on the stream's own delivery thread (from inside
    // the consumer or `end`); there it only stops listening and lets the threads finish on their own.
    ~Stream();

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Stops listening: undelivered events are dropped, the scan is cancelled and `end` receives Cancelled
    // unless the finished event was already delivered. Callable from any thread, the consumer included.
    void cancel();

    // Blocks until `end` has returned and the scan's thread is gone. Not from the delivery thread.
    void wait();

  private:
    friend struct ScanCoordinator;
    struct State;

    explicit Stream(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread delivery_;
    std::mutex joinMutex_;
};

} // namespace Wrenbase
