#include "ModelFixture.h"

using namespace Spacewren;
using Wrenbase::CleanupKind;

namespace {

class AppModelRefusals : public TestSupport::ModelFixture {};

} // namespace

// The listed items' refusals follow the protections and the keep list at once, without a new scan.
TEST_F(AppModelRefusals, FollowTheSettingsWithoutANewScan) {
    auto& m = make();
    auto protectedItem = candidate(".config/editor", 40, CleanupKind::appLeftovers);
    protectedItem.refusal = "denylisted";
    protectedItem.preselected = false;
    auto cache = candidate(".cache/editor", 5, CleanupKind::appCaches);
    m.setCandidates({protectedItem, cache});
    m.setSelection({cache.id});
    EXPECT_EQ(m.groupedBytes().at(AppSection::junk), 5);

    // The protection switched off: the refusal is lifted; the cache kept: it is refused and unticked.
    engine.judgeScript = [&](std::vector<Wrenbase::CleanupCandidate> list) {
        list[0].refusal.reset();
        list[1].refusal = "kept";
        list[1].preselected = false;
        return list;
    };
    settings->setDisabledProtections({"configs"});
    ASSERT_TRUE(waitFor([&] { return !m.candidates().at(1).refusal.value_or("").empty(); }));
    EXPECT_FALSE(m.candidates().at(0).refusal);
    EXPECT_EQ(m.candidates().at(1).refusal, "kept");
    EXPECT_FALSE(m.selection().contains(cache.id));
    ASSERT_EQ(engine.judged.size(), 1u);

    // An answer for a list that changed meanwhile is dropped; editing the keep list judges again.
    engine.judgeScript = [&](std::vector<Wrenbase::CleanupCandidate> list) {
        for (auto& item : list) {
            item.refusal = "kept";
        }
        return list;
    };
    settings->setKeepPaths({"~/.config/editor"});
    m.setCandidates({cache});
    settle();
    ASSERT_EQ(engine.judged.size(), 2u);
    EXPECT_EQ(m.candidates(), (CandidateList{cache}));
}
