/*
 * Checks which candidates a quick clean takes and what acting on a suggestion does. The
 * suggestion's kind picks the path: some kinds open the page that lists their items, the Trash
 * asks for confirmation or is opened in the file manager, and caches are cleaned at once. The
 * tests set candidates and a suggestion on the model, call performSuggestion(), and read the
 * section, the notice and the calls the engine recorded.
 */
#include "ModelFixture.h"

using namespace Spacewren;
using Wrenbase::CleanupKind;
using Wrenbase::RebuildCost;

namespace {

class AppModelQuickClean : public TestSupport::ModelFixture {
  protected:
    // Each chunk is answered as fully removed, so a cleanup started here runs through without the
    // test finishing it by hand.
    AppModelQuickClean() { engine.removeScript = TestSupport::ScriptedEngine::removingAll(); }

    Wrenbase::CleanupCandidate ticked(const std::string& relative, CleanupKind kind,
                                      bool preselected = true) const {
        auto item = candidate(relative, 1'000, kind);
        item.preselected = preselected;
        return item;
    }

    // Without an action title the suggestion is only a message, and performSuggestion() leaves the
    // model where it is.
    static Wrenbase::Suggestion suggestion(CleanupKind kind, bool withAction = true) {
        Wrenbase::Suggestion s;
        s.kind = kind;
        s.bytes = 1;
        s.message = "m";
        if (withAction) {
            s.actionTitle = "Act";
        }
        return s;
    }
};

TEST_F(AppModelQuickClean, TakesOnlyPreselectedCachesAndLogsOfTheJunkSection) {
    auto& m = make();
    EXPECT_TRUE(m.quickCleanCandidates().empty());
    auto cache = ticked("Library/Caches/a", CleanupKind::appCaches);
    auto log = ticked("Library/Logs/b", CleanupKind::logs);
    // Each of the next three fails on one point: c is not preselected, d and e are ticked but of a
    // kind quick clean leaves out.
    auto unticked = ticked("Library/Caches/c", CleanupKind::appCaches, false);
    auto temp = ticked("tmp/d", CleanupKind::tempFiles);
    auto dev = ticked("Library/Developer/e", CleanupKind::developerJunk);
    m.setCandidates({cache, unticked, temp, log, dev});
    EXPECT_EQ(m.quickCleanCandidates(), (CandidateList{cache, log}));
}

TEST_F(AppModelQuickClean, PerformSuggestionActsByKind) {
    auto& m = make();
    const std::pair<CleanupKind, AppSection> pages[] = {
        {CleanupKind::tempFiles, AppSection::junk},
        {CleanupKind::developerJunk, AppSection::developer},
        {CleanupKind::aiModels, AppSection::developer},
        {CleanupKind::installers, AppSection::installers},
        {CleanupKind::appLeftovers, AppSection::leftovers},
        {CleanupKind::largeFiles, AppSection::largeFiles},
        {CleanupKind::duplicates, AppSection::duplicates},
    };
    for (auto [kind, section] : pages) {
        // Going back to the overview keeps one pair from passing on the last one's page:
        // developerJunk and aiModels both lead to the developer section.
        m.select(AppSection::overview);
        m.setSuggestion(suggestion(kind));
        m.performSuggestion();
        EXPECT_EQ(m.section(), section) << static_cast<int>(kind);
    }

    m.select(AppSection::overview);
    m.setSuggestion(suggestion(CleanupKind::largeFiles, false));
    m.performSuggestion();
    EXPECT_EQ(m.section(), AppSection::overview) << "no action title, no action";

    // The Trash has no page to go to: only the confirmation is raised, and the section stays.
    m.setSuggestion(suggestion(CleanupKind::trash));
    m.performSuggestion();
    EXPECT_TRUE(m.confirmEmptyTrash());
    EXPECT_EQ(engine.openTrashCalls, 0);
    EXPECT_EQ(m.section(), AppSection::overview);
}

TEST_F(AppModelQuickClean, TrashSuggestionOutsideTheDirectBuildOpensTheTrash) {
    engine.distributionValue = Wrenbase::Distribution::appStore;
    auto& m = make();
    engine.openTrashResult = false;
    m.setSuggestion(suggestion(CleanupKind::trash));
    m.performSuggestion();
    EXPECT_EQ(engine.openTrashCalls, 1);
    EXPECT_FALSE(m.confirmEmptyTrash());
    EXPECT_EQ(notice(m), "The file manager couldn't open the Trash.");
}

TEST_F(AppModelQuickClean, CacheSuggestionDeletesAtOnceWithoutAQuestion) {
    auto& m = make();
    settings->setCleaningMode(CleaningMode::full);
    auto cache = ticked("Library/Caches/a", CleanupKind::appCaches);
    auto temp = ticked("tmp/d", CleanupKind::tempFiles);
    // The temp file is ticked as well, to show that it stays out of the removal.
    m.setCandidates({cache, temp});
    m.setSuggestion(suggestion(CleanupKind::appCaches));
    m.performSuggestion();
    // Both conditions are needed: the model is also idle before the work begins, and the first
    // call is recorded before the work ends.
    ASSERT_TRUE(waitFor([&] { return !engine.removeOp.calls.empty() && !m.isWorking(); }));
    EXPECT_FALSE(m.permanentDeletion());
    ASSERT_EQ(engine.removeOp.calls.size(), 1u);
    EXPECT_EQ(std::get<0>(engine.removeOp.calls[0]), CandidateList{cache});
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[0]), Wrenbase::RemovalMode::delete_);
}

TEST_F(AppModelQuickClean, NothingToCleanPostsNothing) {
    auto& m = make();
    m.setSuggestion(suggestion(CleanupKind::logs));
    m.performSuggestion();
    // Nothing is expected to happen, so there is no condition to wait for; pending work gets its
    // chance to run before the checks.
    settle();
    EXPECT_TRUE(engine.removeOp.calls.empty());
    EXPECT_FALSE(m.lastNotice());
}

} // namespace
