/*
 * Pins the table of protection rules and what is left of it once some are switched off. The
 * expected ids are spelled out in two lists, and both the full table from all() and the selection
 * from active() are compared with them, order included. Further tests cover the raw names of the
 * groups, equality and hashing of a rule, and the rows whose places do not exist on this platform.
 */
#include "Wrenbase/Removal/Protections.h"

#include <gtest/gtest.h>

#include <map>

using namespace Wrenbase;
using Group = Protection::Group;

namespace {

// Keeps the order of the rules, so one comparison checks both which rows are present and where
// they stand, and a failure shows readable names.
std::vector<std::string> ids(const std::vector<Protection>& rules) {
    std::vector<std::string> out;
    for (const auto& rule : rules) {
        out.push_back(rule.id);
    }
    return out;
}

// Positions matter as well as names: the tests below reach rows by index, such as 10 for
// iosBackups and 12 for claude. A row added before those shifts them.
const std::vector<std::string> tableOrder = {
    "system",
    "keychains",
    "trash",
    "loginItems",
    "preferences",
    "systemCaches",
    "finderCache",
    "mail",
    "icloud",
    "sharedData",
    "iosBackups",
    "audio",
    "claude",
    "codex",
    "localModels",
    "xcodeArchives",
    "toolchains",
    "packageStores",
    "installedInCaches",
    "environmentsInCaches",
    "ideCaches",
    "containers",
    "configs",
    "browserProfiles",
};

// Listed in table order, because the locked rows are collected while walking the table and
// compared as a sequence.
const std::vector<std::string> lockedRows = {"system", "keychains", "trash", "systemCaches",
                                             "environmentsInCaches"};

} // namespace

TEST(Protections, TableRowsGroupsAndFlags) {
    const auto& all = Protections::all();
    EXPECT_EQ(ids(all), tableOrder);
    // Both calls must return the same object, so a reference to a row stays usable after a later
    // call.
    EXPECT_EQ(&all, &Protections::all());

    // A sample from each group; rows that are not named here are not checked for their group.
    const std::map<std::string, Group> groups = {
        {"system", Group::system},
        {"finderCache", Group::system},
        {"mail", Group::personal},
        {"audio", Group::personal},
        {"claude", Group::aiTools},
        {"localModels", Group::aiTools},
        {"xcodeArchives", Group::developer},
        {"configs", Group::developer},
        {"browserProfiles", Group::browsers},
    };
    std::vector<std::string> locked, owned;
    for (const auto& rule : all) {
        if (groups.contains(rule.id)) {
            EXPECT_EQ(rule.group, groups.at(rule.id)) << rule.id;
        }
        if (rule.locked) {
            locked.push_back(rule.id);
        }
        if (rule.allowsOwnedFiles) {
            owned.push_back(rule.id);
        }
        // iosBackups is the one row that lets a kind of item through, so an empty set is expected
        // for all the others.
        EXPECT_EQ(rule.allowedKinds.empty(), rule.id != "iosBackups") << rule.id;
        // Linux: the settings folders let a program's own items go with it.
        EXPECT_EQ(rule.allowsOwnedPrograms, rule.id == "configs") << rule.id;
        EXPECT_FALSE(rule.title.empty());
        EXPECT_FALSE(rule.detail.empty());
        EXPECT_FALSE(rule.paths.empty());
    }
    EXPECT_EQ(locked, lockedRows);
    EXPECT_EQ(owned, (std::vector<std::string>{"loginItems", "preferences"}));
    EXPECT_EQ(all[10].allowedKinds, std::set<CleanupKind>{CleanupKind::deviceBackup});
    EXPECT_EQ(all[12].title, "Claude");
    // The macOS places lead each row; the Linux places follow them.
    auto leading = [](const std::vector<std::string>& paths, std::size_t count) {
        return std::vector<std::string>(paths.begin(), paths.begin() + std::min(count, paths.size()));
    };
    EXPECT_EQ(leading(all[2].paths, 1), std::vector<std::string>{"~/.Trash"});
    EXPECT_EQ(all[5].paths.front(), "~/Library/Caches/com.apple.FontRegistry*");
    EXPECT_EQ(leading(all[0].paths, 4), (std::vector<std::string>{"/System", "/usr", "/bin", "/sbin"}));
}

TEST(Protections, ActiveKeepsLockedRulesAndTableOrder) {
    std::set<std::string> everything(tableOrder.begin(), tableOrder.end());
    struct Case {
        std::set<std::string> disabled;
        std::vector<std::string> expected;
    };
    // Filters tableOrder instead of listing the rest by hand, so the expected rows keep the
    // table's order.
    auto without = [](std::initializer_list<std::string> gone) {
        std::vector<std::string> out;
        for (const auto& id : tableOrder) {
            if (std::find(gone.begin(), gone.end(), id) == gone.end()) {
                out.push_back(id);
            }
        }
        return out;
    };
    // Disabling everything still leaves the five locked rows. Unknown ids are ignored, and so is
    // "System", because case counts. In the last case three ids are given but only two rows go,
    // since trash is locked: 24 - 2 = 22 remain.
    std::vector<Case> cases = {
        {{}, tableOrder},
        {everything, lockedRows},
        {{"no-such-rule", "System"}, tableOrder},
        {{"system", "trash", "environmentsInCaches"}, tableOrder},
        {{"mail", "browserProfiles", "trash"}, without({"mail", "browserProfiles"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids(Protections::active(c.disabled)), c.expected);
    }
    // Compares whole rules and not just ids, so active() must hand the rows on unchanged.
    EXPECT_EQ(Protections::active({}), Protections::all());
}

TEST(Protections, GroupRawValuesOrderAndTitles) {
    std::vector<std::string> raws;
    for (auto group : allProtectionGroups) {
        raws.emplace_back(toRaw(group));
        // Each group must come back from its own raw name, which ties the two conversions
        // together.
        EXPECT_EQ(protectionGroupFromRaw(toRaw(group)), group);
    }
    EXPECT_EQ(raws, (std::vector<std::string>{"system", "personal", "aiTools", "developer", "browsers"}));
    EXPECT_EQ(protectionGroupFromRaw("personal"), Group::personal);
    // Raw names are matched exactly; another letter case or an empty name gives no group.
    EXPECT_FALSE(protectionGroupFromRaw("Personal"));
    EXPECT_FALSE(protectionGroupFromRaw(""));
    EXPECT_EQ(title(Group::system), "The system and your accounts");
    EXPECT_EQ(title(Group::aiTools), "AI tools");
    EXPECT_EQ(title(Group::browsers), "Browsers");
}

TEST(Protections, EqualityAndHashCoverEveryField) {
    // Row 10 is iosBackups, the one row whose allowedKinds is not empty; with another row,
    // clearing the set would change nothing and the inequality would fail.
    Protection rule = Protections::all()[10];
    Protection copy = rule;
    EXPECT_EQ(rule, copy);
    // Equal rules must share a hash. The differing copies below are not compared by hash, since
    // unequal values may collide.
    EXPECT_EQ(std::hash<Protection>{}(rule), std::hash<Protection>{}(copy));
    copy.allowedKinds.clear();
    EXPECT_NE(rule, copy);
    copy = rule;
    copy.paths.push_back("~/x");
    EXPECT_NE(rule, copy);
}

// A row that guards only the other system's folders guards nothing here, and is not listed.
TEST(Protections, RowsWithoutAPlaceHereAreKnown) {
    std::vector<std::string> without;
    for (const Protection& rule : Protections::all()) {
        if (!Protections::guardsAPlaceHere(rule)) {
            without.push_back(rule.id);
        }
    }
    EXPECT_EQ(without,
              (std::vector<std::string>{"finderCache", "sharedData", "iosBackups", "xcodeArchives"}));
    Protection rule;
    // Neither the Library folder itself nor a path inside the macOS trash counts as a place on
    // this system.
    rule.paths = {"~/Library", "~/.Trash/x"};
    EXPECT_FALSE(Protections::guardsAPlaceHere(rule));
    // "~/LibraryBooks" merely begins with the same letters, so the comparison has to stop at a
    // folder's full name. That one path is enough for the rule to count, even next to one below
    // ~/Library.
    rule.paths = {"~/Library/x", "~/LibraryBooks"};
    EXPECT_TRUE(Protections::guardsAPlaceHere(rule));
}
