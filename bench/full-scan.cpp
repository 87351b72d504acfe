// One whole scan of a home folder through the scan coordinator, the way the engine runs it: every category
// pass, the finders, the merge, and the event stream with its delivery thread. Large files from 100 MB.
// Usage: full-scan HOME ROOT [--timeline] (ROOT: any path on the volume to measure). Prints
// "events=N candidates=M seconds=S", the seconds being those of the stream from start to its end; with
// --timeline, first the time of each category event and of the end, in milliseconds from the start.
#include "Wrenbase/Rules/ScanCoordinator.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: full-scan HOME ROOT\n");
        return 2;
    }
    const std::filesystem::path home = argv[1];
    const std::filesystem::path root = argv[2];
    const bool timeline = argc > 3 && std::strcmp(argv[3], "--timeline") == 0;

    Wrenbase::ScanSettings settings({}, 100'000'000, std::nullopt, home);
    Wrenbase::ScanCoordinator coordinator(home, settings,
                                          Wrenbase::FileScanner{std::chrono::milliseconds(50)});

    long long events = 0;
    long long candidates = 0;
    std::exception_ptr failure;
    auto start = std::chrono::steady_clock::now();
    auto stream = coordinator.events(
        root,
        [&](const Wrenbase::ScanEvent& event) {
            ++events;
            if (timeline) {
                const double at =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count();
                if (const auto* size = std::get_if<Wrenbase::ScanEvent::CategorySize>(&event.value)) {
                    std::printf("%8.1f ms  category %s\n", at,
                                std::string(Wrenbase::toRaw(size->category)).c_str());
                } else if (std::holds_alternative<Wrenbase::ScanEvent::Finished>(event.value)) {
                    std::printf("%8.1f ms  finished\n", at);
                }
            }
            if (const auto* finished = std::get_if<Wrenbase::ScanEvent::Finished>(&event.value)) {
                candidates = static_cast<long long>(finished->snapshot.candidates.size());
            }
        },
        [&](std::exception_ptr error) { failure = error; });
    stream->wait();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "full-scan: the scan failed: %s\n", error.what());
        }
        return 1;
    }
    std::printf("events=%lld candidates=%lld seconds=%.3f\n", events, candidates, seconds);
    return 0;
}
