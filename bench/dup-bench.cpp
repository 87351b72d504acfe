// Runs one duplicate search over ROOT and prints: groups=N files=F reclaimable=B seconds=S
// Usage: dup-bench ROOT [--min-bytes N] [--groups FILE]   (--groups writes one group per line, paths by tabs)
#include "Wrenbase/Rules/DuplicateFinder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// Parses the arguments, times a single DuplicateFinder search over the root, then adds up the
// groups it returned. Summing and the optional groups file come after the clock has stopped, so
// they don't count in the printed seconds. A second plain argument or a missing root prints the
// usage and returns 2.
int main(int argc, char** argv) {
    std::string root;
    std::string groupsFile;
    std::int64_t minBytes = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--min-bytes") == 0 && i + 1 < argc) {
            minBytes = std::strtoll(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--groups") == 0 && i + 1 < argc) {
            groupsFile = argv[++i];
        } else if (root.empty()) {
            root = argv[i];
        } else {
            std::fprintf(stderr, "usage: dup-bench ROOT [--min-bytes N] [--groups FILE]\n");
            return 2;
        }
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: dup-bench ROOT [--min-bytes N] [--groups FILE]\n");
        return 2;
    }

    auto start = std::chrono::steady_clock::now();
    auto groups = Wrenbase::DuplicateFinder{{root}, minBytes}.findGroups();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    // Counts the members of the groups found, not the files the search looked at.
    std::size_t files = 0;
    std::int64_t reclaimable = 0;
    for (const auto& group : groups) {
        files += group.files.size();
        reclaimable += group.reclaimableBytes();
    }
    if (!groupsFile.empty()) {
        // An earlier file of the same name is replaced, not added to.
        std::ofstream out(groupsFile, std::ios::trunc);
        for (const auto& group : groups) {
            for (std::size_t i = 0; i < group.files.size(); ++i) {
                // The tab goes before every path but the first, so two paths print as "a<tab>b"
                // with none trailing. native() gives the path's own bytes, without the quotes that
                // streaming a path would add.
                out << (i ? "\t" : "") << group.files[i].url.native();
            }
            out << '\n';
        }
    }
    std::printf("groups=%zu files=%zu reclaimable=%lld seconds=%.3f\n", groups.size(), files,
                static_cast<long long>(reclaimable), elapsed.count());
    return 0;
}
