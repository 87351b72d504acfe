/*
 * Checks which cleanup items may be taken without the user picking them one by one, and which may
 * be deleted for good. The rules look at the kind, the rebuild cost and the preselection that
 * item() sets, together with the marks that a test adds afterwards, namely what moved the folder
 * or why the item is refused.
 */
#include "Wrenbase/Removal/RemovalChoice.h"

#include <gtest/gtest.h>

using namespace Wrenbase;

namespace {

CleanupCandidate item(CleanupKind kind, RebuildCost cost = RebuildCost::automatic, bool preselected = true) {
    return CleanupCandidate("/home/u/.cache/editor", 100, kind, cost, std::nullopt, std::nullopt,
                            preselected);
}

} // namespace

// What a moved folder holds is taken by nothing unattended and deleted for good by no removal, whatever its
// kind; the same item from its default place keeps today's rules.
TEST(RemovalChoice, AnItemFromAMovedFolderIsTakenOnlyByHandAndOnlyToTheTrash) {
    // Holds appCaches and logs but not developerJunk, so the loop also sees the autopilot leave a
    // usual item whose kind was not chosen.
    const std::set<CleanupKind> junk = {CleanupKind::appCaches, CleanupKind::logs, CleanupKind::tempFiles};
    for (CleanupKind kind : {CleanupKind::appCaches, CleanupKind::logs, CleanupKind::developerJunk}) {
        CleanupCandidate usual = item(kind);
        CleanupCandidate moved = item(kind);
        // item() preselects by default, so the check after this call shows that the mark takes the
        // preselection away.
        moved.setMovedBy("XDG_CACHE_HOME");
        EXPECT_FALSE(moved.preselected);
        EXPECT_EQ(moved.movedBy, "XDG_CACHE_HOME");

        EXPECT_EQ(RemovalChoice::autopilotTakes(usual, junk), junk.contains(kind));
        EXPECT_FALSE(RemovalChoice::autopilotTakes(moved, junk));
        EXPECT_EQ(RemovalChoice::quickCleanTakes(usual), kind != CleanupKind::developerJunk);
        EXPECT_FALSE(RemovalChoice::quickCleanTakes(moved));
        EXPECT_TRUE(RemovalChoice::groupTickTakes(usual));
        EXPECT_FALSE(RemovalChoice::groupTickTakes(moved));

        // A usual item goes for good even outside full mode, unless the last flag is set.
        EXPECT_TRUE(RemovalChoice::deletesForGood(usual, false, false));
        EXPECT_FALSE(RemovalChoice::deletesForGood(usual, false, true));
        for (bool fullMode : {false, true}) {
            EXPECT_FALSE(RemovalChoice::deletesForGood(moved, fullMode, false));
        }
    }
}

TEST(RemovalChoice, WhatOnlyTheUserCanRecreateIsNeverTakenOrDeletedAtOnce) {
    // Differs from the usual items by its cost: outside full mode it is not deleted for good, in
    // full mode it is.
    const CleanupCandidate worktree = item(CleanupKind::developerJunk, RebuildCost::recreatable);
    EXPECT_FALSE(RemovalChoice::autopilotTakes(worktree, {CleanupKind::developerJunk}));
    EXPECT_FALSE(RemovalChoice::isDeletedAtOnce(worktree));
    EXPECT_FALSE(RemovalChoice::deletesForGood(worktree, false, false));
    EXPECT_TRUE(RemovalChoice::deletesForGood(worktree, true, false));
    // An unticked item is never taken unattended; a refused one is never ticked with its group.
    EXPECT_FALSE(RemovalChoice::autopilotTakes(item(CleanupKind::logs, RebuildCost::automatic, false),
                                               {CleanupKind::logs}));
    CleanupCandidate refused = item(CleanupKind::logs);
    refused.refusal = "denylisted";
    EXPECT_FALSE(RemovalChoice::groupTickTakes(refused));
}
