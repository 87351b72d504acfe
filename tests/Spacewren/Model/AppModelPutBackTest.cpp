/*
 * Drives the model through a scripted engine along two flows: putting a trashed item back, and
 * uninstalling an app together with its related files. A test builds the model with make(), sets
 * the answer or error the engine is to give, and lets a fixture helper run the flow to its end. It
 * then reads what the model is left with: the notice, the category sizes, the history or the
 * cleanup report. The engine's answers must be set before the helper is called, because the helper
 * returns only after the future has finished or the wait has failed.
 */
#include "ModelFixture.h"

#include "Platform/Trash.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/PutBack.h"

#include <cerrno>

using namespace Spacewren;
using Wrenbase::Category;
using Wrenbase::CleanupKind;
using Wrenbase::RebuildCost;

namespace {

class AppModelPutBack : public TestSupport::ModelFixture {
  protected:
    // Only the path and the size are filled in. A test that needs a status, a mode or a place in
    // the Trash sets them on the copy it gets.
    Wrenbase::DeletionLogEntry entry(const std::filesystem::path& path, std::int64_t bytes) const {
        Wrenbase::DeletionLogEntry e;
        e.path = path.string();
        e.bytes = bytes;
        return e;
    }

    // A fatal assertion needs a function that returns void, and on a timeout it ends only this
    // helper: the calling test goes on with its own checks.
    void putBack(const Wrenbase::DeletionLogEntry& e) {
        auto future = model->putBack(e);
        ASSERT_TRUE(waitFor([&] { return future.isFinished(); }));
    }
};

TEST_F(AppModelPutBack, MovesTheBytesFromTheTrashToTheItemsCategory) {
    auto& m = make();
    engine.putBackOp.answer = std::monostate{};
    m.setCategories({{Category::trash, 3'000'000'000}, {Category::documents, 1'000'000'000}});
    // History may have been loaded before this point, so the test looks for growth over this count
    // and not for a fixed number.
    const int reloads = static_cast<int>(engine.historyOp.calls.size());
    putBack(entry(home / "Documents/report.pdf", 2'000'000'000));
    // The 2 GB leave the Trash (3 - 2 = 1) and are added to Documents (1 + 2 = 3), the category
    // the original path belongs to.
    EXPECT_EQ(m.categories(),
              (CategorySizes{{Category::trash, 1'000'000'000}, {Category::documents, 3'000'000'000}}));
    EXPECT_EQ(notice(m), "Put back report.pdf.");
    EXPECT_GT(static_cast<int>(engine.historyOp.calls.size()), reloads);

    // A path outside the home folder counts as system data. The Trash holds 1 GB by now, so taking
    // 2 GB off would give -1 GB; it stops at 0, while system data still gets the full 2 GB.
    putBack(entry("/opt/elsewhere/tool", 2'000'000'000));
    EXPECT_EQ(m.categories().at(Category::trash), 0) << "floored at 0";
    EXPECT_EQ(m.categories().at(Category::systemData), 2'000'000'000);
}

TEST_F(AppModelPutBack, AFailingEngineGivesTheFinderHintAndStillReloads) {
    auto& m = make();
    // A plain exception: its own text is not shown, and the notice falls back to the general hint.
    // Compare PutBackError below, whose message is shown word for word.
    engine.putBackOp.error = std::make_exception_ptr(std::runtime_error("gone from the Trash"));
    m.setCategories({{Category::trash, 5}});
    const auto reloads = engine.historyOp.calls.size();
    putBack(entry(home / "Documents/a", 5));
    EXPECT_EQ(notice(m), "Couldn't put it back. The file manager can: open the Trash and choose Put Back.");
    // The sizes move only when the put back worked; after a failure the 5 bytes still count as
    // Trash.
    EXPECT_EQ(m.categories(), (CategorySizes{{Category::trash, 5}}));
    EXPECT_GT(engine.historyOp.calls.size(), reloads);
}

TEST_F(AppModelPutBack, ATakenNameIsNamed) {
    auto& m = make();
    engine.putBackOp.error = std::make_exception_ptr(Wrenbase::PutBackError(
        Wrenbase::PutBackError::Kind::nameTaken,
        "“a” can't be put back: something else now has its name in its folder.", EEXIST));
    putBack(entry(home / "Documents/a", 5));
    EXPECT_EQ(notice(m), "“a” can't be put back: something else now has its name in its folder.");
}

// A put back refused because the place is taken leaves History's row its Put back, as the Trash page keeps
// it: the item still lies in the Trash and can go back once the place is free.
TEST_F(AppModelPutBack, ATakenPlaceKeepsThePutBackOffer) {
    auto& m = make();
    TestSupport::writeFile(home / "Documents/a", "first");
    // A real file is moved, so the trashPath set below names the place the move itself returned.
    const std::filesystem::path inTrash = Platform::moveToTrash(home / "Documents/a", home.path());
    // The original path is occupied again, which is the state the scripted nameTaken error below
    // stands for.
    TestSupport::writeFile(home / "Documents/a", "a new one in its place");
    Wrenbase::DeletionLogEntry trashed = entry(home / "Documents/a", 5);
    trashed.status = Wrenbase::LogStatus::trashed;
    trashed.mode = Wrenbase::LogMode::trash;
    trashed.trashPath = inTrash.native();
    engine.historyOp.answer = std::vector<Wrenbase::DeletionLogEntry>{trashed};
    engine.putBackOp.error = std::make_exception_ptr(Wrenbase::PutBackError(
        Wrenbase::PutBackError::Kind::nameTaken,
        "“a” can't be put back: something else now has its name in its folder.", EEXIST));
    const auto reloads = engine.historyOp.calls.size();
    putBack(trashed);
    // The refused put back reloads History. A new call and a filled list are awaited first, and
    // only then the offer in restorable(), so a failure shows which of the two steps did not come.
    ASSERT_TRUE(waitFor([&] { return engine.historyOp.calls.size() > reloads && !m.history().empty(); }));
    ASSERT_TRUE(waitFor([&] { return m.restorable().contains(trashed); }));
}

TEST_F(AppModelPutBack, KeepPathAddsOnceAndAlwaysKeepDropsTheCandidate) {
    std::vector<std::vector<std::string>> saved;
    // These settings start from an empty keep list and record each list they are asked to save, so
    // the test can count saves as well as read the result.
    settings = std::make_unique<AppSettings>(
        defaults, [] { return std::vector<std::string>{}; },
        [&](const std::vector<std::string>& paths) { saved.push_back(paths); }, home.path());
    auto& m = make();
    auto a = candidate("Library/Caches/a", 10, CleanupKind::appCaches);
    auto b = candidate("Library/Caches/b", 20, CleanupKind::appCaches);
    // The same candidate is listed twice on purpose: alwaysKeep() has to drop both copies, not
    // just the first match.
    m.setCandidates({a, b, a});
    m.setSelection({a.id, b.id});
    m.setCategories({{Category::caches, 30}});
    m.alwaysKeep(a);
    EXPECT_EQ(settings->keepPaths(), std::vector<std::string>{a.url.string()});
    EXPECT_EQ(m.candidates(), CandidateList{b});
    EXPECT_EQ(m.selection(), IdentifierSet{b.id});
    // Keeping an item removes nothing from the disk, so the caches still count 30 bytes.
    EXPECT_EQ(m.categories(), (CategorySizes{{Category::caches, 30}}));
    EXPECT_TRUE(m.suggestion().has_value()) << "the suggestion is worked out again without a scan";
    // The path of a is on the keep list already. Adding it again must neither lengthen the list
    // nor cause another save.
    const auto saves = saved.size();
    m.keepPath(a.url.string());
    EXPECT_EQ(saved.size(), saves);
    EXPECT_EQ(settings->keepPaths().size(), 1u);
}

class AppModelUninstall : public TestSupport::ModelFixture {
  protected:
    WrenbaseDirect::InstalledApp app;
    Wrenbase::CleanupCandidate bundle;
    CandidateList related;

    AppModelUninstall() {
        app.name = "Tool";
        app.url = home / "Applications/Tool.app";
        // The bundle candidate lies at the path of app.url. That match is how the uninstall finds
        // the app itself in a list of candidates.
        bundle = candidate("Applications/Tool.app", 1'000'000'000, CleanupKind::appLeftovers,
                           RebuildCost::irreversible);
        // Twelve files are more than one chunk of 8 holds, so the related files take more than one
        // engine call.
        for (int i = 0; i < 12; ++i) {
            related.push_back(candidate("Library/Application Support/Tool" + std::to_string(i), 1'000'000,
                                        CleanupKind::appLeftovers, RebuildCost::irreversible));
        }
    }

    // Uses EXPECT_TRUE because a fatal assertion can't be used in a function that returns a value.
    bool uninstall(const CandidateList& list) {
        auto future = model->uninstallApp(app, list);
        EXPECT_TRUE(waitFor([&] { return future.isFinished(); }));
        settle();
        return future.result();
    }
};

TEST_F(AppModelUninstall, ABundleLeftAloneStopsBeforeTheRelatedFiles) {
    make();
    engine.removeScript = [](const CandidateList& chunk, Wrenbase::RemovalMode) {
        Wrenbase::RemovalResult result;
        for (const auto& item : chunk) {
            result.skipped.push_back({item, Wrenbase::SkipReason::fileOpen()});
        }
        return result;
    };
    CandidateList list = related;
    // The bundle is put fourth, so its being removed first can't come from the order of the list.
    list.insert(list.begin() + 3, bundle);
    EXPECT_FALSE(uninstall(list));
    ASSERT_EQ(engine.removeOp.calls.size(), 1u) << "no second removal";
    EXPECT_EQ(std::get<0>(engine.removeOp.calls[0]), CandidateList{bundle});
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[0]), Wrenbase::RemovalMode::trash);
    // Without the bundle in the list nothing is sent to the engine at all: the call count stays at
    // 1 from the run above.
    EXPECT_FALSE(uninstall(related)) << "no candidate at the bundle path";
    EXPECT_EQ(engine.removeOp.calls.size(), 1u);
}

TEST_F(AppModelUninstall, RelatedFilesLeftAloneAreCountedAndTheAppStillCounts) {
    auto& m = make();
    // Full mode would otherwise delete for good. An uninstall goes to the Trash in spite of it,
    // which the loop over the calls checks.
    settings->setCleaningMode(CleaningMode::full);
    // Positions 4 and 9 lie on either side of the chunk border at 8, so the count of 2 in the
    // notice has to be summed over chunks.
    const std::set<std::string> inUse = {related[4].id, related[9].id};
    engine.removeScript = [inUse](const CandidateList& chunk, Wrenbase::RemovalMode) {
        Wrenbase::RemovalResult result;
        for (const auto& item : chunk) {
            if (inUse.contains(item.id)) {
                result.skipped.push_back({item, Wrenbase::SkipReason::fileOpen()});
            } else {
                result.trashed.push_back(item);
            }
        }
        return result;
    };
    CandidateList list = related;
    list.push_back(bundle);
    EXPECT_TRUE(uninstall(list));
    for (const auto& call : engine.removeOp.calls) {
        EXPECT_EQ(std::get<1>(call), Wrenbase::RemovalMode::trash);
    }
    EXPECT_EQ(std::get<0>(engine.removeOp.calls[0]), CandidateList{bundle});
    const std::string text = notice(m);
    EXPECT_TRUE(text.starts_with("Uninstalled Tool. Moved ")) << text;
    // The bundle and ten related files make 1,010,000,000 bytes, which is shown rounded as 1.0 GB.
    EXPECT_NE(text.find("1.0 GB"), std::string::npos) << text;
    EXPECT_NE(text.find("2 items were left alone because they are in use or protected."), std::string::npos)
        << text;
    // The report of the uninstall holds the app that went to the Trash with the rest.
    ASSERT_TRUE(m.cleanupSummary());
    // 1 GB for the bundle plus 10 x 1 MB; the two skipped files don't count. Nothing is freed,
    // since the Trash still takes up the space.
    EXPECT_EQ(m.cleanupSummary()->trashed, 1'010'000'000);
    EXPECT_EQ(m.cleanupSummary()->freed, 0);
    // The bundle plus all twelve related files: skipped ones are listed too.
    ASSERT_EQ(m.cleanupSummary()->items.size(), 13u);
    EXPECT_EQ(m.cleanupSummary()->items.front().id, bundle.id);
    EXPECT_EQ(m.cleanupSummary()->items.front().outcome, ItemReport::Outcome::trashed);
    EXPECT_EQ(m.cleanupSummary()->leftItems().size(), 2u);
    EXPECT_EQ(m.cleanupSummary()->heading, "Uninstalled Tool.");
}

// Related files a held log left are said to be left for that reason, not as in use or protected.
TEST_F(AppModelUninstall, RelatedFilesALogLeftAreSaidSo) {
    auto& m = make();
    const std::string held = "the deletion log is held by another program";
    engine.removeScript = [&](const CandidateList& chunk, Wrenbase::RemovalMode) {
        if (chunk == CandidateList{bundle}) {
            // The fields in order: items removed, items skipped, items not removed, the number of
            // log entries that could not be written, and the words for a log that stopped the
            // removal.
            return Wrenbase::RemovalResult{chunk, {}, {}, 0, std::nullopt};
        }
        return Wrenbase::RemovalResult{{}, {}, chunk, 0, held};
    };
    CandidateList list = related;
    list.push_back(bundle);
    EXPECT_TRUE(uninstall(list));
    EXPECT_EQ(engine.removeOp.calls.size(), 2u) << "the later chunks are not tried";
    const std::string text = notice(m);
    EXPECT_TRUE(text.ends_with("Not removed: the deletion log is held by another program.")) << text;
    EXPECT_EQ(text.find("in use or protected"), std::string::npos) << text;
}

// An app without related files: the removal's own notice and report, led by the app's name, and the offer
// to delete it now kept.
TEST_F(AppModelUninstall, TheAppAloneIsNamedToo) {
    auto& m = make();
    settings->setTrashKeepDays(30);
    engine.removeScript = [](const CandidateList& chunk, Wrenbase::RemovalMode) {
        Wrenbase::RemovalResult result;
        result.trashed = chunk;
        return result;
    };
    EXPECT_TRUE(uninstall({bundle}));
    const std::string text = notice(m);
    // Only the start is compared, because what follows depends on the days the Trash is kept.
    EXPECT_TRUE(text.starts_with("Uninstalled Tool. Moved 1.0 GB to the Trash.")) << text;
    ASSERT_TRUE(m.noticeAction());
    EXPECT_EQ(m.noticeAction()->title, "Delete now");
}

} // namespace
