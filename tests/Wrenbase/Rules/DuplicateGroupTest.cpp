/*
 * Checks how a group of identical files picks the copy to keep, how much space removing the others
 * frees, and which files may then be offered for removal. The ordering and clone tests pass
 * made-up paths and clone data straight to DuplicateFinder and need no files. The later tests
 * write real files, stamp them, build a group and ask it for candidates. The stamp links these
 * steps: it is read before the group is built, and candidates are offered only while the kept copy
 * still matches it.
 */
#include "Wrenbase/Rules/DuplicateGroup.h"
#include "Support/TempDir.h"
#include "Wrenbase/Rules/DuplicateFinder.h"

#include <gtest/gtest.h>

using namespace Wrenbase;
using namespace TestSupport;

namespace {

DuplicateFinder::Entry entryAt(const std::filesystem::path& url, std::optional<Date> created = std::nullopt) {
    DuplicateFinder::Entry entry;
    entry.url = url;
    entry.size = 10;
    entry.created = created;
    return entry;
}

// Takes the entries by value because it sorts them, while the case tables are const. The sort is
// stable, so entries the comparator calls equal stay in input order; every case in OrderOfCopies
// lists the loser first, so a missed rule shows up as a wrong order.
std::vector<std::string> keeperSorted(std::vector<DuplicateFinder::Entry> entries) {
    std::stable_sort(entries.begin(), entries.end(), DuplicateFinder::keeperOrder);
    std::vector<std::string> paths;
    for (const auto& entry : entries) {
        paths.push_back(entry.url.native());
    }
    return paths;
}

// Entries for real files of the given names, each with its stamp as found.
std::vector<DuplicateFinder::Entry> stampedEntries(const TempDir& dir, const std::vector<std::string>& names,
                                                   std::int64_t size) {
    std::vector<DuplicateFinder::Entry> entries;
    for (const auto& name : names) {
        writeFileOfSize(dir / name, static_cast<std::size_t>(size));
        DuplicateFinder::Entry entry;
        entry.url = dir / name;
        entry.size = size;
        entry.stamp = FileStamp::read(entry.url);
        entry.modified = entry.stamp->modified;
        entries.push_back(entry);
    }
    return entries;
}

} // namespace

// The penalty is a sum: 2 for lying below a folder named Downloads and 1 for a name that ends like
// a copy's, so /u/Downloads/sub/report copy.pdf gets 2 + 1 = 3. The copy ending needs a space and
// a name before it, which is why report(3).pdf and copy.pdf get 0.
TEST(DuplicateKeeper, PenaltyOfPaths) {
    struct Case {
        const char* path;
        int penalty;
    };
    const Case cases[] = {
        {"/u/Documents/report.pdf", 0},
        {"/u/Downloads/report.pdf", 2},
        {"/u/Downloads/sub/report copy.pdf", 3},
        {"/u/downloads/report.pdf", 0}, // the folder name is case-sensitive
        {"/u/Documents/report copy.pdf", 1},
        {"/u/Documents/REPORT COPY.PDF", 1},
        {"/u/Documents/report copy 2.pdf", 1},
        {"/u/Documents/report (3).pdf", 1},
        {"/u/Documents/report 12.pdf", 1},
        {"/u/Documents/report_12.pdf", 0},
        {"/u/Documents/report(3).pdf", 0},
        {"/u/Documents/report (3a).pdf", 0},
        {"/u/Documents/copy.pdf", 0},
        {"/u/Documents/report 12", 1},
        {"/u/Documents/report \xd9\xa3.pdf", 1}, // an Arabic-Indic digit is a decimal digit too
        {"/u/Documents/report.tar.gz", 0},
        {"/u/Documents/report 2.tar.gz", 0}, // only the last extension is taken off: "report 2.tar"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DuplicateFinder::penalty(c.path), c.penalty) << c.path;
    }
}

// The rules apply in turn, each only when the ones before it tie: lower penalty, older creation
// date with a missing date last, shorter path, then string order. In the first case the Documents
// copy wins with penalty 1 against 2, although the Downloads file is older.
TEST(DuplicateKeeper, OrderOfCopies) {
    Date early = dateFromTimespec(1600000000, 0);
    Date late = dateFromTimespec(1700000000, 0);
    struct Case {
        const char* name;
        std::vector<DuplicateFinder::Entry> entries;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Documents copy beats Downloads original",
         {entryAt("/u/Downloads/a.txt", early), entryAt("/u/Documents/a copy.txt", late)},
         {"/u/Documents/a copy.txt", "/u/Downloads/a.txt"}},
        {"plain name beats copy name",
         {entryAt("/u/Documents/a 2.txt", early), entryAt("/u/Documents/a.txt", late)},
         {"/u/Documents/a.txt", "/u/Documents/a 2.txt"}},
        {"underscore is no copy name",
         {entryAt("/u/Documents/a 2.txt", late), entryAt("/u/Documents/a_2.txt", late)},
         {"/u/Documents/a_2.txt", "/u/Documents/a 2.txt"}},
        {"older creation first",
         {entryAt("/u/b/a.txt", late), entryAt("/u/bbbb/a.txt", early)},
         {"/u/bbbb/a.txt", "/u/b/a.txt"}},
        {"no creation date loses",
         {entryAt("/u/b/a.txt"), entryAt("/u/bbbb/a.txt", late)},
         {"/u/bbbb/a.txt", "/u/b/a.txt"}},
        {"shorter path on equal dates",
         {entryAt("/u/bbbb/a.txt", late), entryAt("/u/b/a.txt", late)},
         {"/u/b/a.txt", "/u/bbbb/a.txt"}},
        {"string order on equal lengths",
         {entryAt("/u/y/a.txt", late), entryAt("/u/x/a.txt", late)},
         {"/u/x/a.txt", "/u/y/a.txt"}},
        {"length counts characters, not bytes",
         {entryAt("/u/ab/a.txt", late), entryAt("/u/\xc3\xa9/a.txt", late)},
         {"/u/\xc3\xa9/a.txt", "/u/ab/a.txt"}},
    };
    // In the last case both paths take 11 bytes, but é is one character, so its path counts 10
    // against 11 and wins. Counted in bytes they would tie, and string order would put ab first.
    for (const auto& c : cases) {
        EXPECT_EQ(keeperSorted(c.entries), c.expected) << c.name;
    }
    // The standard sorts require a strict ordering; a comparator that returns true for equal
    // elements makes their behaviour undefined.
    auto same = entryAt("/u/x/a.txt", late);
    EXPECT_FALSE(DuplicateFinder::keeperOrder(same, same));
}

// Clones share blocks on disk, so removing one frees only its private bytes while another clone
// remains. The shared size is credited only when the whole family is in the group and the kept
// copy, the first entry, is not part of it.
TEST(DuplicateReclaimable, CloneFamiliesShareTheSize) {
    const std::int64_t size = 3000001;
    std::vector<DuplicateFinder::Entry> entries;
    for (const char* path : {"/k", "/c1", "/c2", "/c3"}) {
        entries.push_back(entryAt(path));
    }
    auto clone = [](std::uint64_t id, std::uint32_t refCount, bool sharesAll, std::int64_t privateBytes) {
        return std::optional<PrivateSize::Clone>(PrivateSize::Clone{privateBytes, id, refCount, sharesAll});
    };
    struct Case {
        const char* name;
        std::vector<std::optional<PrivateSize::Clone>> clones;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {"three clones of one another, all in the group",
         {clone(1, 1, false, 3002368), clone(7, 3, true, 0), clone(7, 3, true, 0), clone(7, 3, true, 0)},
         {3002368, 1000001, 1000000, 1000000}},
        {"a fourth clone outside the group",
         {clone(1, 1, false, 3002368), clone(7, 4, true, 4096), clone(7, 4, true, 0), clone(7, 4, true, 0)},
         {3002368, 4096, 0, 0}},
        {"clones of the kept copy",
         {clone(7, 4, true, 0), clone(7, 4, true, 0), clone(7, 4, true, 0), clone(7, 4, true, 0)},
         {0, 0, 0, 0}},
    };
    // In the first case family 7 has a reference count of 3 and three entries here, so the 3000001
    // bytes are split three ways, the odd byte going to the first: 1000001 + 1000000 + 1000000.
    // With a count of 4 and only three entries, one clone lies elsewhere, and each entry gets just
    // its private bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(DuplicateFinder::reclaimable(entries, c.clones, size), c.expected) << c.name;
    }
}

TEST(DuplicateReclaimable, HardLinksFreeNothingAndSizesFallBack) {
    TempDir dir;
    auto entries = stampedEntries(dir, {"keep.bin", "other.bin", "linked.bin"}, 100000);
    std::filesystem::create_hard_link(dir / "linked.bin", dir / "elsewhere.bin");
    // The entries were built before the link was made, so the flag is set by hand. Removing one
    // name of a hard-linked file leaves the data reachable by the other, hence the 0 expected
    // below.
    entries[2].isLinked = true;
    auto group = DuplicateFinder::makeGroup(std::string(64, 'a'), 100000, entries);
    ASSERT_EQ(group.files.size(), 3u);
    EXPECT_EQ(group.files[0].url, dir / "keep.bin");
    EXPECT_GE(group.files[1].reclaimable, 100000); // private size, or the size itself when unknown
    EXPECT_EQ(group.files[2].reclaimable, 0);
    EXPECT_EQ(group.reclaimableBytes(), group.files[1].reclaimable);
    EXPECT_EQ(group.files[1].stamp, entries[1].stamp);

    DuplicateGroup single{std::string(64, 'a'), 10, {group.files[1]}};
    EXPECT_EQ(single.reclaimableBytes(), 0);
}

TEST(DuplicateRemoval, CandidatesOnlyWhileTheKeptCopyIsUnchanged) {
    TempDir dir;
    auto entries = stampedEntries(dir, {"keep.bin", "a.bin", "b.bin"}, 5000);
    // The order given to makeGroup has to survive: keeperOrder would put a.bin first for its
    // shorter path, yet the checks below take files[0] as keep.bin and files[1] as a.bin.
    auto group = DuplicateFinder::makeGroup(std::string(64, 'b'), 5000, entries);
    const std::set<std::filesystem::path> all = {dir / "keep.bin", dir / "a.bin", dir / "b.bin",
                                                 dir / "stray"};

    auto candidates = group.removalCandidates(dir / "keep.bin", all);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].url, dir / "a.bin");
    EXPECT_EQ(candidates[1].url, dir / "b.bin");
    EXPECT_EQ(candidates[0].kind, CleanupKind::duplicates);
    EXPECT_EQ(candidates[0].cost, RebuildCost::irreversible);
    EXPECT_EQ(candidates[0].bytes, group.files[1].reclaimable);
    EXPECT_EQ(candidates[0].lastUsed, group.files[1].modified);
    EXPECT_EQ(candidates[0].stamp, group.files[1].stamp);
    EXPECT_FALSE(candidates[0].preselected);
    EXPECT_EQ(candidates[0].id, std::filesystem::canonical(dir / "a.bin").native());

    // Keeping a copy that is not selected elsewhere: only the selected one is offered.
    auto some = group.removalCandidates(dir / "a.bin", {dir / "b.bin", dir / "a.bin"});
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].url, dir / "b.bin");

    // The file to keep must belong to the group; otherwise removing every selected copy could
    // leave none.
    EXPECT_TRUE(group.removalCandidates(dir / "stray", all).empty());

    DuplicateGroup unstamped = group;
    unstamped.files[0].stamp.reset();
    EXPECT_TRUE(unstamped.removalCandidates(dir / "keep.bin", all).empty());

    // The kept copy edited after the search: nothing may go.
    setModified(dir / "keep.bin", dateFromTimespec(1700000000, 1));
    EXPECT_TRUE(group.removalCandidates(dir / "keep.bin", all).empty());
}

TEST(DuplicateRemoval, ReplacedOrMissingKeptCopyYieldsNothing) {
    TempDir dir;
    auto entries = stampedEntries(dir, {"keep.bin", "a.bin"}, 5000);
    auto group = DuplicateFinder::makeGroup(std::string(64, 'c'), 5000, entries);
    const std::set<std::filesystem::path> selected = {dir / "a.bin"};

    writeFileOfSize(dir / "new.bin", 5000);
    // The replacement has the same size and modification date as the original, so the stamp has to
    // tell them apart by something else. Writing it under another name while keep.bin still exists
    // makes it a distinct file before the rename puts it in the old one's place.
    setModified(dir / "new.bin", *group.files[0].modified);
    std::filesystem::rename(dir / "new.bin", dir / "keep.bin");
    EXPECT_TRUE(group.removalCandidates(dir / "keep.bin", selected).empty());

    std::filesystem::remove(dir / "keep.bin");
    EXPECT_TRUE(group.removalCandidates(dir / "keep.bin", selected).empty());
}
