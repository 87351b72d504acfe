// Usage: FuzzReplay NAME FOLDER — runs harness NAME once on every file below FOLDER.
#include "ReplayMain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

// Returns 2 for wrong usage or an unknown harness, 1 when the seeds cannot be listed or read, and
// 0 once all have run. A harness that aborts ends the process, so later seeds are not reached.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s NAME FOLDER\n", argv[0]);
        return 2;
    }
    const auto& all = FuzzReplay::harnesses();
    const auto harness = std::find_if(all.begin(), all.end(), [&](const FuzzReplay::Harness& h) {
        return std::strcmp(h.name, argv[1]) == 0;
    });
    if (harness == all.end()) {
        std::fprintf(stderr, "no harness named %s\n", argv[1]);
        return 2;
    }
    std::error_code error;
    std::vector<fs::path> seeds;
    // With `error` passed in, a missing folder does not throw: the constructor sets it, the loop
    // is skipped and the check below reports it.
    for (fs::recursive_directory_iterator it(argv[2], error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error)) {
            seeds.push_back(it->path());
        }
    }
    if (error || seeds.empty()) {
        // A harness without seeds replays nothing: that is a fault of the tree, not a pass.
        std::fprintf(stderr, "%s: no seed inputs in %s\n", argv[1], argv[2]);
        return 1;
    }
    // Directory order is unspecified; sorting replays the seeds in the same order each time.
    std::sort(seeds.begin(), seeds.end());
    for (const fs::path& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that failed to open has failbit without eofbit. An empty file passes and runs the
        // harness with size 0.
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[1], seed.c_str());
            return 1;
        }
        harness->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%s: %zu seed inputs replayed\n", argv[1], seeds.size());
    return 0;
}
