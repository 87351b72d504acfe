/*
 * Exercises a tab-separated, append-only log of removals, from the text of one line up to several
 * processes writing at once. Entries are encoded one per line and appended in batches; reading
 * takes the tail of the current file and of one older generation, skips damaged lines and returns
 * the newest entry first. Tests that need a damaged, oversized or planted file write it directly,
 * then go through the log again. Locking, rotation and failed writes are tried in child processes,
 * which share nothing with the test but the temporary folder and report through their exit codes.
 */
#include "Wrenbase/Removal/DeletionLog.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

Date at(std::int64_t seconds) {
    return dateFromTimespec(seconds, 0);
}

// 2025-03-14T09:26:53Z
constexpr std::int64_t piDay = 1741944413;

// Time, mode and status are fixed so that tests differ just in what they pass. An absent trash
// path or reason is not the same as an empty one, hence the optionals.
DeletionLogEntry entry(std::string path, std::int64_t bytes = 10, std::optional<std::string> trashPath = {},
                       std::optional<std::string> reason = {}) {
    return DeletionLogEntry{at(piDay),          LogMode::trash,  bytes,
                            LogStatus::trashed, std::move(path), std::move(trashPath),
                            std::move(reason)};
}

// Goes around the log's own encoding and locking to plant bytes it would not write itself. Append
// mode creates the file if it is absent, which lets a test start from raw lines.
void appendRaw(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

// Keeps the order given, so lists taken from recent() are compared newest first.
std::vector<std::string> paths(const std::vector<DeletionLogEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) {
        out.push_back(e.path);
    }
    return out;
}

} // namespace

TEST(DeletionLog, EncodesOneLinePerEntry) {
    struct Case {
        DeletionLogEntry entry;
        std::string line;
    };
    const std::string head = "2025-03-14T09:26:53Z\ttrash\t10\ttrashed\t";
    // Path, trash path and reason are the fifth to seventh fields. A reason without a trash path
    // leaves the sixth field empty, so "kept" follows two TABs. An empty reason still writes both
    // TABs, which keeps it apart from an absent one. Backslash, TAB, line feed and carriage return
    // become two-character escapes, so a raw TAB can only separate fields and a raw line feed can
    // only end a line.
    std::vector<Case> cases = {
        {entry("/a"), head + "/a\n"},
        {entry("/a", 10, "/T/a"), head + "/a\t/T/a\n"},
        {entry("/a", 10, std::nullopt, "kept"), head + "/a\t\tkept\n"},
        {entry("/a", 10, "/T/a", "x"), head + "/a\t/T/a\tx\n"},
        {entry("/a", 10, std::nullopt, ""), head + "/a\t\t\n"},
        {entry("/t\tn\nr\rb\\", 10, "\\", "e\n"), head + "/t\\tn\\nr\\rb\\\\\t\\\\\te\\n\n"},
        {DeletionLogEntry{at(0), LogMode("odd mode"), -42, LogStatus::deletedWith, "/x", {}, {}},
         "1970-01-01T00:00:00Z\todd mode\t-42\tdeleted-with\t/x\n"},
        // Fractions of a second are not written.
        {DeletionLogEntry{
             dateFromTimespec(piDay, 999999999), LogMode::emptyTrash, 0, LogStatus::trashed, "", {}, {}},
         "2025-03-14T09:26:53Z\tempty-trash\t0\ttrashed\t\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeletionLog::encodeLine(c.entry), c.line);
    }
}

TEST(DeletionLog, NamedModesAndStatusesKeepTheirRawText) {
    const std::pair<LogMode, const char*> modes[] = {
        {LogMode::trash, "trash"}, {LogMode::delete_, "delete"}, {LogMode::emptyTrash, "empty-trash"},
        {LogMode::evict, "evict"}, {LogMode::purge, "purge"},    {LogMode::putBack, "put-back"},
    };
    // The raw text is what stands in the log file, so changing one of these strings would make
    // lines already written read back as a different mode.
    for (const auto& [mode, raw] : modes) {
        EXPECT_EQ(mode.rawValue, raw);
        EXPECT_EQ(LogMode(raw), mode);
    }
    const std::pair<LogStatus, const char*> statuses[] = {
        {LogStatus::trashed, "trashed"},
        {LogStatus::deleted, "deleted"},
        {LogStatus::evicted, "evicted"},
        {LogStatus::skipped, "skipped"},
        {LogStatus::failed, "failed"},
        {LogStatus::restored, "restored"},
        {LogStatus::trashedWith, "trashed-with"},
        {LogStatus::deletedWith, "deleted-with"},
    };
    for (const auto& [status, raw] : statuses) {
        EXPECT_EQ(status.rawValue, raw);
        EXPECT_EQ(LogStatus(raw), status);
    }
}

TEST(DeletionLog, UnescapeKeepsUnknownAndTrailingBackslashes) {
    struct Case {
        std::string field, text;
    };
    // Escapes are resolved from left to right, and a pair of backslashes is used up as one unit.
    // Two backslashes followed by t therefore give one backslash and a t, not a TAB. Of three
    // backslashes at the end, the first two give one and the last, having no partner, stays as it
    // is.
    std::vector<Case> cases = {
        {"plain", "plain"},  {"a\\tb", "a\tb"},  {"a\\nb\\rc", "a\nb\rc"}, {"a\\\\tb", "a\\tb"},
        {"a\\xb", "a\\xb"},  {"end\\", "end\\"}, {"\\\\", "\\"},           {"\\\\\\", "\\\\"},
        {"\\q\\t", "\\q\t"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeletionLog::unescape(c.field), c.text) << c.field;
    }
}

TEST(DeletionLog, EntriesReadBackAsWritten) {
    TempDir dir;
    DeletionLog log(dir / "deletions.log");
    // Each path, trash path or reason here holds something the format could confuse: separators,
    // line ends, text that already looks like an escape, empty optionals, the largest readable
    // size, and a mode and status without a named constant.
    std::vector<DeletionLogEntry> written = {
        entry("/Users/me/tab\there"),
        entry("/line\nfeed and\rreturn", 1, "/Trash/line\nfeed"),
        entry("C:\\back\\slashes\\", 2, std::nullopt, "error:\\x"),
        entry("\\t is not a tab", 3, "", std::nullopt),
        entry("/empty reason", 4, std::nullopt, ""),
        entry("/both", std::int64_t(1) << 50, "/T/both", "ownerRunning:Xcode"),
        DeletionLogEntry{at(piDay + 1), LogMode("future-mode"), 0, LogStatus("future-status"), "/f", {}, {}},
    };
    log.append(written);

    auto read = log.recent(100);
    // recent() returns the newest first; reversed, index i matches the entry written at i.
    std::reverse(read.begin(), read.end());
    ASSERT_EQ(read.size(), written.size());
    // An empty trash path without a reason is not written, so it reads back absent.
    written[3].trashPath.reset();
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(read[i], written[i]) << i;
    }
    EXPECT_EQ(read[4].reason, std::optional<std::string>(""));
    // Its sixth field is empty on disk merely to hold the place before the reason, and must not
    // come back as an empty trash path.
    EXPECT_FALSE(read[2].trashPath);
    EXPECT_EQ(read[6].mode, LogMode("future-mode"));
    // An unknown mode keeps its own text and is not mapped to a known one, so lines with modes
    // this code has no name for stay readable.
    EXPECT_NE(read[6].mode, LogMode::trash);
}

TEST(DeletionLog, DamagedLinesAreSkippedAndTheirNeighboursRead) {
    struct Case {
        std::string line;
        bool readable;
    };
    // A readable line has at least five fields, a UTC time in exactly the written form that names
    // a real day and hour, and a whole decimal size from 0 to 2^50. A plus sign and -0 pass;
    // 1125899906842624 is 2^50 and passes, one more does not. Blanks, hexadecimal and numbers too
    // large for 64 bits are refused as well.
    std::vector<Case> cases = {
        {"2025-03-14T09:26:53Z\ttrash\t1\ttrashed\t/p", true},
        {"2025-03-14T09:26:53Z\ttrash\t+1\ttrashed\t/p", true},
        {"2025-03-14T09:26:53Z\ttrash\t-0\ttrashed\t/p", true},
        {"2025-03-14T09:26:53Z\ttrash\t1125899906842624\ttrashed\t/p", true},
        {"2025-03-14T09:26:53Z\ttrash\t1\ttrashed\t/p\t\t\textra\ttabs", true},
        {"2025-03-14T09:26:53Z\ttrash\t1\ttrashed", false},
        {"2025-03-14T09:26:53.5Z\ttrash\t1\ttrashed\t/p", false},
        {"2025-03-14T09:26:53+01:00\ttrash\t1\ttrashed\t/p", false},
        {"2025-03-14 09:26:53Z\ttrash\t1\ttrashed\t/p", false},
        {"2025-02-30T09:26:53Z\ttrash\t1\ttrashed\t/p", false},
        {"2025-03-14T24:00:00Z\ttrash\t1\ttrashed\t/p", false},
        {"yesterday\ttrash\t1\ttrashed\t/p", false},
        {"2025-03-14T09:26:53Z\ttrash\t\ttrashed\t/p", false},
        {"2025-03-14T09:26:53Z\ttrash\t-1\ttrashed\t/p", false},
        {"2025-03-14T09:26:53Z\ttrash\t1125899906842625\ttrashed\t/p", false},
        {"2025-03-14T09:26:53Z\ttrash\t99999999999999999999\ttrashed\t/p", false},
        {"2025-03-14T09:26:53Z\ttrash\t1 \ttrashed\t/p", false},
        {"2025-03-14T09:26:53Z\ttrash\t0x10\ttrashed\t/p", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        DeletionLog log(dir / "deletions.log");
        // Valid entries on both sides show that a bad line costs no more than itself. The fresh
        // folder per case keeps earlier lines out of the result.
        log.append({entry("/before")});
        appendRaw(log.fileURL, c.line + "\n");
        log.append({entry("/after")});
        auto read = log.recent(10);
        auto expected = c.readable ? std::vector<std::string>{"/after", "/p", "/before"}
                                   : std::vector<std::string>{"/after", "/before"};
        EXPECT_EQ(paths(read), expected) << c.line;
    }
}

TEST(DeletionLog, FieldsOfReadableEdgeLines) {
    TempDir dir;
    DeletionLog log(dir / "deletions.log");
    // On the first line the TAB after /p ends the path, the next ends an empty sixth field, and
    // the third already belongs to the reason. The second line has a sixth field, empty, and no
    // seventh, so both optionals stay absent.
    appendRaw(log.fileURL, "2025-03-14T09:26:53Z\ttrash\t+7\ttrashed\t/p\t\t\textra\ttabs\n"
                           "2025-03-14T09:26:53Z\tm\t0\ts\t/q\t\n");
    auto read = log.recent(10);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].bytes, 7);
    EXPECT_FALSE(read[1].trashPath);
    // The seventh field keeps any further TABs.
    EXPECT_EQ(read[1].reason, std::optional<std::string>("\textra\ttabs"));
    EXPECT_FALSE(read[0].trashPath);
    EXPECT_FALSE(read[0].reason);
}

TEST(DeletionLog, PathsKeepTheirBytesAndOtherTextIsMadeValid) {
    TempDir dir;
    DeletionLog log(dir / "deletions.log");
    // The byte FF never occurs in UTF-8, and E2 82 is a three-byte character without its last
    // byte. Both must survive in a path, alongside the valid two-byte character before them.
    DeletionLogEntry written = entry("/caf\xC3\xA9/bad\xFF/cut\xE2\x82");
    written.trashPath = "/t/files/\xFF\xFE";
    written.reason = "why\xFF";
    log.append({written});
    auto read = log.recent(1);
    ASSERT_EQ(read.size(), 1u);
    // A Linux name need not be UTF-8: the item is found again by its own bytes.
    EXPECT_EQ(read[0].path, "/caf\xC3\xA9/bad\xFF/cut\xE2\x82");
    EXPECT_EQ(read[0].trashPath, std::optional<std::string>("/t/files/\xFF\xFE"));
    // The reason is treated as text, not as a name: its invalid byte is replaced by U+FFFD, which
    // is EF BF BD in UTF-8.
    EXPECT_EQ(read[0].reason, std::optional<std::string>("why\xEF\xBF\xBD"));
}

TEST(DeletionLog, EmptyBatchCreatesNothingAndMissingFolderIsCreated) {
    TempDir dir;
    DeletionLog log(dir / "Application Support/Spacewren/deletions.log");
    // An empty batch has to return before the folder is made, or merely calling append would leave
    // traces on disk.
    log.append({});
    EXPECT_FALSE(fs::exists(dir / "Application Support"));
    log.append({entry("/a")});
    EXPECT_EQ(log.recent(5).size(), 1u);
}

TEST(DeletionLog, OpenFailuresAreThrown) {
    TempDir dir;
    writeFile(dir / "file", "x");
    // The parent is a regular file, so no folder can be made there. In the next case the log's own
    // name is a folder, which cannot be opened for writing.
    EXPECT_THROW(DeletionLog(dir / "file/deletions.log").append({entry("/a")}), std::system_error);
    fs::create_directories(dir / "folder/deletions.log");
    EXPECT_THROW(DeletionLog(dir / "folder/deletions.log").append({entry("/a")}), std::system_error);
    // Reading is lenient where writing is not: a log that cannot be read counts as empty.
    EXPECT_TRUE(DeletionLog(dir / "folder/deletions.log").recent(10).empty());
}

TEST(DeletionLog, OnlyItsUserMayOpenIt) {
    // Anyone who can open the log can hold its lock and stall every removal.
    TempDir dir;
    DeletionLog fresh(dir / "fresh/deletions.log");
    fresh.append({entry("/a")});
    // The mode is set with chmod because the umask would narrow that of a newly created file. The
    // older log thus starts open to everyone, and append has to tighten it, not just create new
    // files with the right mode.
    writeFile(dir / "older.log", "");
    ::chmod((dir / "older.log").c_str(), 0666);
    DeletionLog older(dir / "older.log");
    older.append({entry("/a")});
    for (const fs::path& path : {dir / "fresh/deletions.log", dir / "older.log"}) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
    EXPECT_EQ(older.recent(5).size(), 1u);
}

TEST(DeletionLog, RotatesOnlyAboveTwoMebibytes) {
    TempDir dir;
    DeletionLog log(dir / "deletions.log");
    auto older = dir / "deletions.1.log";
    writeFile(older, "generation before\n");

    // Exactly 2 MiB: appended to.
    const std::size_t size = DeletionLog::rotationSize;
    const std::string line = DeletionLog::encodeLine(entry("/x" + std::string(200, 'x')));
    const std::string bare = DeletionLog::encodeLine(entry("/"));
    std::string filler;
    // Stops while there is still room for the shortest line, so the subtraction below starts from
    // at least the length of bare.
    while (filler.size() + line.size() + bare.size() <= size) {
        filler += line;
    }
    // The final line fills the gap to the byte. "/filler" is six characters longer than "/", hence
    // the 6. With 241-byte lines, 8,701 of them make 2,096,941 bytes; the remaining 211 are 40 for
    // the bare line, 6 for the longer name and 165 letters.
    filler +=
        DeletionLog::encodeLine(entry("/filler" + std::string(size - filler.size() - bare.size() - 6, 'f')));
    writeFile(log.fileURL, filler);
    ASSERT_EQ(fs::file_size(log.fileURL), std::uintmax_t(DeletionLog::rotationSize));
    // The size is judged before the batch is written and must be above the limit, so a file of
    // exactly that size still takes the batch and grows past it.
    log.append({entry("/first")});
    EXPECT_EQ(readFile(older), "generation before\n");
    EXPECT_GT(fs::file_size(log.fileURL), std::uintmax_t(DeletionLog::rotationSize));

    // Above it: the next batch starts a new file and the old one replaces the older generation.
    auto grown = readFile(log.fileURL);
    log.append({entry("/second"), entry("/third")});
    // Rotation keeps one older generation: the full file takes its place whole, and "generation
    // before" is gone.
    EXPECT_EQ(readFile(older), grown);
    EXPECT_EQ(readFile(log.fileURL),
              DeletionLog::encodeLine(entry("/second")) + DeletionLog::encodeLine(entry("/third")));

    // The older generation counts as older than every entry of the current file.
    auto newest = log.recent(4);
    // Four entries need both files: two come from the current one, then the last two lines of the
    // older one.
    ASSERT_EQ(newest.size(), 4u);
    EXPECT_EQ(newest[0].path, "/third");
    EXPECT_EQ(newest[1].path, "/second");
    EXPECT_EQ(newest[2].path, "/first");
    EXPECT_TRUE(newest[3].path.starts_with("/filler"));
}

TEST(DeletionLog, RecentTakesTheNewestFirst) {
    TempDir dir;
    DeletionLog log(dir / "deletions.log");
    EXPECT_TRUE(log.recent(10).empty());
    log.append({entry("/1"), entry("/2")});
    log.append({entry("/3"), entry("/4"), entry("/5")});
    EXPECT_TRUE(log.recent(0).empty());
    // A limit of zero or less gives an empty list, not an error and not the whole log.
    EXPECT_TRUE(log.recent(-3).empty());
    EXPECT_EQ(paths(log.recent(3)), (std::vector<std::string>{"/5", "/4", "/3"}));
    EXPECT_EQ(log.recent(100).size(), 5u);
}

TEST(DeletionLog, TailStartsAtAWholeLine) {
    TempDir dir;
    auto file = dir / "deletions.log";
    writeFile(file, "first line\nsecond\nthird\n"); // 24 bytes
    // The lines take 11, 7 and 6 bytes. A limit that covers the whole file cuts nothing, so the
    // first line is kept.
    EXPECT_EQ(DeletionLog::readTail(file, 24), "first line\nsecond\nthird\n");
    EXPECT_EQ(DeletionLog::readTail(file, 23), "second\nthird\n");
    // Fourteen bytes from the end lies the line feed that ends the first line; dropping up to and
    // including it leaves two whole lines.
    EXPECT_EQ(DeletionLog::readTail(file, 14), "second\nthird\n");
    // Read bytes that begin exactly at a line are still taken as cut: the tail may not begin there.
    EXPECT_EQ(DeletionLog::readTail(file, 13), "third\n");
    EXPECT_EQ(DeletionLog::readTail(file, 12), "third\n");
    // The last three bytes hold the end of one line and nothing after it, so nothing whole is
    // left.
    EXPECT_EQ(DeletionLog::readTail(file, 3), "");
    writeFile(file, "no line feed at all");
    // Without a line feed there is no place to cut, and the bytes come back as read.
    EXPECT_EQ(DeletionLog::readTail(file, 5), "t all");
    // A missing file reads as empty, which is what a log without an older generation needs.
    EXPECT_EQ(DeletionLog::readTail(dir / "missing", 5), "");
    writeFile(file, "");
    EXPECT_EQ(DeletionLog::readTail(file, 5), "");
}

TEST(DeletionLog, WindowDropsOnlyTheCutFirstLine) {
    TempDir dir;
    DeletionLog log(dir / "deletions.log");
    // For limits up to 2,048 the window is 2,048 entries of 256 bytes; lines here are longer than that, so a
    // file of exactly the window holds fewer than 2,048 entries.
    const std::size_t window = 2048 * 256;
    const std::string first = DeletionLog::encodeLine(entry("/first"));
    const std::string line = DeletionLog::encodeLine(entry("/x" + std::string(300, 'x')));
    const std::string bare = DeletionLog::encodeLine(entry("/"));
    std::size_t room = window - first.size();
    std::size_t count = (room - bare.size()) / line.size();
    std::size_t left = room - count * line.size();
    std::string pad = DeletionLog::encodeLine(entry("/" + std::string(left - bare.size(), 'p')));
    std::string rest = pad;
    for (std::size_t i = 0; i < count; ++i) {
        rest += line;
    }
    writeFile(log.fileURL, first + rest);
    ASSERT_EQ(fs::file_size(log.fileURL), window);
    auto read = log.recent(2048);
    // The repeated lines plus the first and the pad line make 1,539, below the limit of 2,048, so
    // the window and not the limit decides what is read.
    ASSERT_EQ(read.size(), count + 2);
    EXPECT_EQ(read.back().path, "/first");

    // One byte more: the first line is cut and dropped, the others stay.
    writeFile(log.fileURL, "x" + first + rest);
    read = log.recent(2048);
    ASSERT_EQ(read.size(), count + 1);
    // The oldest entry left is now the pad line, recognised by the p after the slash.
    EXPECT_EQ(read.back().path[1], 'p');
}

// Two processes append batches at once while the file rotates: every line is whole and readable, batches do
// not interleave and nothing is lost.
TEST(DeletionLog, ConcurrentWritersAcrossRotation) {
    TempDir dir;
    DeletionLog log(dir / "deletions.log");
    // The 3,000 lines of somewhat over 1,000 bytes come to about 3 MB. That is enough for one
    // rotation at 2 MiB but not for two; a second would discard the older generation and break the
    // count below. Keep this in mind when changing the numbers.
    constexpr int batches = 150, perBatch = 10;
    const std::string padding(1000, 'x');
    auto writer = [&](int id) {
        // The id is copied because the outer lambda's parameter is gone by the time the inner one
        // runs; the other captures outlive the children's start.
        return [&, id] {
            for (int b = 0; b < batches; ++b) {
                std::vector<DeletionLogEntry> batch;
                for (int i = 0; i < perBatch; ++i) {
                    batch.push_back(entry("/w" + std::to_string(id) + "/" + std::to_string(b * perBatch + i) +
                                              "/" + padding,
                                          b, "/Trash/\t" + std::to_string(id)));
                }
                log.append(batch);
            }
            return 0;
        };
    };
    pid_t children[2];
    for (int id = 0; id < 2; ++id) {
        children[id] = startChild(writer(id));
    }
    for (pid_t child : children) {
        ASSERT_EQ(waitForExitCode(child), 0);
    }

    ASSERT_TRUE(fs::exists(dir / "deletions.1.log")) << "the test should cross one rotation";
    std::string raw = readFile(dir / "deletions.1.log") + readFile(log.fileURL);
    const std::size_t total = 2 * batches * perBatch;
    // Line feeds inside fields are escaped, so counting the raw ones counts the lines, readable or
    // not.
    EXPECT_EQ(std::size_t(std::count(raw.begin(), raw.end(), '\n')), total);

    auto read = log.recent(10000);
    ASSERT_EQ(read.size(), total);
    std::reverse(read.begin(), read.end());
    int next[2] = {0, 0};
    for (std::size_t i = 0; i < read.size(); ++i) {
        const auto& e = read[i];
        // In "/w1/37/xxx" the third character is the writer and the number starts at index 4; stoi
        // stops at the slash after it and gives 37.
        int id = e.path[2] - '0';
        ASSERT_TRUE(id == 0 || id == 1) << e.path;
        int sequence = std::stoi(e.path.substr(4));
        // Each writer counts up from 0 on its own, so a lost, repeated or swapped entry shows as a
        // mismatch whatever the order between the two writers.
        ASSERT_EQ(sequence, next[id]) << "lost or out of order";
        ++next[id];
        EXPECT_EQ(e.trashPath, "/Trash/\t" + std::to_string(id));
        // A batch's lines stay together.
        if (sequence % perBatch != 0) {
            // The first four characters, such as "/w1/", name the writer. Index i - 1 exists,
            // because the check above forces the very first entry to have sequence 0, which does
            // not get here.
            EXPECT_EQ(read[i - 1].path.substr(0, 4), e.path.substr(0, 4));
        }
    }
}

// A writer that waited for the lock on a file another writer has since rotated away writes to the new file.
TEST(DeletionLog, WriterWaitingOnARotatedFileReopens) {
    TempDir dir;
    DeletionLog log(dir / "deletions.log");
    log.append({entry("/old")});
    struct stat info {};
    // The inode is noted before the rename, to find this file's lock in /proc/locks.
    ASSERT_EQ(::stat(log.fileURL.c_str(), &info), 0);
    int held = ::open(log.fileURL.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // Holding the lock here makes the child's append wait on the file that is about to be renamed.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    pid_t child = startChild([&] {
        // The inherited descriptor would share the parent's lock.
        ::close(held);
        try {
            log.append({entry("/new")});
        } catch (...) {
            return 1;
        }
        return 0;
    });
    // Wait until the child is queued on the lock; the outcome below holds either way. The budget is counted
    // in time, not in rounds: on a loaded machine rounds of reading /proc/locks could outlast the child's own
    // wait for the lock, and it would give up.
    const std::string inode = ":" + std::to_string(info.st_ino) + " ";
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::string locks = readFile("/proc/locks");
        std::istringstream lines(locks);
        std::string l;
        bool waiting = false;
        while (std::getline(lines, l)) {
            // An arrow marks a process blocked on a lock, unlike the line of the holder.
            waiting = waiting || (l.find("->") != std::string::npos && l.find(inode) != std::string::npos);
        }
        if (waiting) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The rename comes before the close: once the lock is released, the child holds one on a file
    // that no longer has the log's name, and has to notice that and open the name again.
    fs::rename(log.fileURL, dir / "deletions.1.log");
    ::close(held);
    ASSERT_EQ(waitForExitCode(child), 0);

    // Had the child gone on with its old descriptor, "/new" would stand in the rotated file.
    EXPECT_EQ(readFile(dir / "deletions.1.log"), DeletionLog::encodeLine(entry("/old")));
    EXPECT_EQ(readFile(log.fileURL), DeletionLog::encodeLine(entry("/new")));
}

// Writers that meet one planted link at once: one sets it aside, the others find its name gone, and that
// counts as set aside: every append is written, none fails.
TEST(DeletionLog, WritersMeetingOnePlantedLinkAllAppend) {
    TempDir dir;
    DeletionLog log(dir / "deletions.log");
    writeFile(dir / "document.txt", "keep\n");
    constexpr int writers = 8;
    constexpr int rounds = 60;
    // The race depends on timing, so it is run many times with a new link each time.
    for (int round = 0; round < rounds; ++round) {
        std::error_code ignored;
        // The previous round left a regular log under this name, and create_symlink fails if the
        // name is taken. Removing it also means the count at the end covers one round.
        fs::remove(log.fileURL, ignored);
        fs::create_symlink(dir / "document.txt", log.fileURL);
        // Named after the round because start files from earlier rounds are still there and would
        // let the writers go too soon.
        const fs::path go = dir / ("go" + std::to_string(round));
        std::vector<pid_t> children;
        for (int w = 0; w < writers; ++w) {
            children.push_back(startChild([&, w] {
                // The set-aside notes are not this test's output.
                if (std::freopen("/dev/null", "w", stderr) == nullptr) {
                    return 2;
                }
                // The writers spin until the start file appears, which is created after the last
                // of them was started, so they reach the link at nearly the same moment.
                while (!fs::exists(go)) {
                    std::this_thread::yield();
                }
                try {
                    log.append({entry("/w" + std::to_string(w))});
                } catch (const std::exception& error) {
                    // An exit code cannot carry the message, so it is passed through a file that
                    // the parent reads.
                    writeFile(dir / ("failed" + std::to_string(w)), error.what());
                    return 1;
                }
                return 0;
            }));
        }
        writeFile(go, "");
        std::string failed;
        // Results are gathered from all children before anything is asserted, as a failing
        // assertion would return with some still running.
        for (pid_t child : children) {
            if (int code = waitForExitCode(child); code != 0) {
                failed += " ended with " + std::to_string(code);
            }
        }
        for (int w = 0; w < writers; ++w) {
            if (fs::exists(dir / ("failed" + std::to_string(w)))) {
                failed += ": " + readFile(dir / ("failed" + std::to_string(w)));
            }
        }
        ASSERT_EQ(failed, "") << "round " << round;
        ASSERT_EQ(log.recent(100).size(), std::size_t(writers)) << "round " << round;
    }
    // No append went through the link into the file it pointed to.
    EXPECT_EQ(readFile(dir / "document.txt"), "keep\n");
}

// A batch that cannot be written whole is taken back out, so the next entry is not glued to a fragment.
TEST(DeletionLog, FailedWriteLeavesNoFragment) {
    TempDir dir;
    DeletionLog log(dir / "deletions.log");
    log.append({entry("/kept")});
    const std::string before = readFile(log.fileURL);

    // Runs in a child because the file size limit and the ignored signal would otherwise stay with
    // the test process. Ignoring SIGXFSZ matters: by default it ends the process, while ignored it
    // lets the write fail with an error.
    int code = waitForExitCode(startChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Forty bytes are room for a piece of the first line, which is 345 bytes long, so the
        // write stops partway and leaves something to take back.
        rlimit limit{before.size() + 40, before.size() + 40};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 3;
        }
        try {
            log.append({entry("/lost/" + std::string(300, 'l')), entry("/lost/too")});
        } catch (const std::system_error& error) {
            // Exit code 0 stands for the expected error, 1 for no error, 2 for a different one and
            // 3 for a limit that could not be set.
            return error.code() == std::errc::file_too_large ? 0 : 2;
        }
        return 1;
    }));
    ASSERT_EQ(code, 0);
    // Neither the fragment nor the second entry of the batch may remain: the file is as long as
    // before.
    EXPECT_EQ(readFile(log.fileURL), before);

    log.append({entry("/next")});
    EXPECT_EQ(paths(log.recent(10)), (std::vector<std::string>{"/next", "/kept"}));
}

// A last line left unfinished (a writer killed mid-write) stays apart from the next batch.
TEST(DeletionLog, UnfinishedLastLineIsEndedBeforeTheNextBatch) {
    TempDir dir;
    DeletionLog log(dir / "deletions.log");
    log.append({entry("/kept")});
    // Stops in the middle of the status and has no line feed, so text appended directly would
    // become part of this line.
    appendRaw(log.fileURL, "2025-03-14T09:26:53Z\ttrash\t5\ttra");
    log.append({entry("/next")});
    // The fragment, now on a line of its own, is skipped as damaged, and both whole entries are
    // read.
    EXPECT_EQ(paths(log.recent(10)), (std::vector<std::string>{"/next", "/kept"}));

    // The same across files: an unfinished older generation does not swallow the current file's first line.
    writeFile(dir / "deletions.1.log", DeletionLog::encodeLine(entry("/older")) + "2025-03-14T09:2");
    writeFile(log.fileURL, DeletionLog::encodeLine(entry("/current")));
    // Joined without a break, the fragment and the line for "/current" would form one unreadable
    // line and the entry would be lost.
    EXPECT_EQ(paths(log.recent(10)), (std::vector<std::string>{"/current", "/older"}));
}
