/*
 * Covers the advanced settings page, where protections are switched off and the list of kept items
 * is edited, along with the notice about a keep list that can't be read. The page writes through
 * AppSettings into in-memory defaults, so a test can check the view, the settings and the stored
 * values against each other. Switching a protection off goes through a confirmation that the test
 * answers by button title, and the file dialog is replaced by a function with a fixed choice. A
 * second fixture uses a real keep list file in a temporary folder to follow how it is copied,
 * replaced or left alone.
 */
#include "Spacewren/Pages/AdvancedSettings.h"
#include "Spacewren/Design/PathListEditor.h"
#include "Spacewren/Design/SwitchToggle.h"
#include "Spacewren/Model/KeepListNotice.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/SettingsTable.h"

#include "Support/TempDir.h"
#include "Wrenbase/Removal/KeepList.h"
#include "Wrenbase/Removal/Protections.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace Spacewren;
using TestSupport::TempDir;
namespace fs = std::filesystem;

namespace {

// A missing key and an empty list both give an empty result, so a check that nothing was stored
// has to ask defaults.object() instead. The values must be strings, as each is dereferenced
// unchecked.
std::vector<std::string> stored(const Platform::UserDefaults& defaults, std::string_view key) {
    std::vector<std::string> values;
    for (const auto& value : defaults.list(key).value_or(Platform::UserDefaults::List{})) {
        values.push_back(*value.as<std::string>());
    }
    return values;
}

// Picks a protection by its lock alone, which keeps the tests independent of particular ids.
// Throws when there is none, and that fails the test.
const Wrenbase::Protection& firstOf(bool locked) {
    for (const auto& protection : Wrenbase::Protections::all()) {
        if (protection.locked == locked) {
            return protection;
        }
    }
    throw std::logic_error("no such protection");
}

class AdvancedSettingsTest : public ::testing::Test {
  protected:
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    // One entry for each call of the save function, holding the whole list as passed.
    std::vector<std::vector<std::string>> saves;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<AdvancedSettings> view;

    AdvancedSettings& make() {
        // The view refers to the old settings and must go before they are replaced. The defaults
        // stay, so a second make() behaves like opening the page again later.
        view.reset();
        settings = std::make_unique<AppSettings>(
            defaults, [] { return std::vector<std::string>{}; },
            [this](const std::vector<std::string>& list) { saves.push_back(list); }, "/nonexistent");
        view = std::make_unique<AdvancedSettings>(*settings);
        return *view;
    }
    void choose(std::vector<fs::path> chosen) {
        // Stands in for the file dialog and checks the request as it passes. The choice is
        // captured by value because the editor keeps the function after this helper returns.
        view->keepEditor()->setOpenPanel([chosen](const OpenPanelRequest& request, QWidget*) {
            EXPECT_TRUE(request.canChooseFiles);
            EXPECT_TRUE(request.multipleSelection);
            EXPECT_EQ(request.prompt, "Protect");
            return std::optional(chosen);
        });
        view->keepEditor()->chooseFolders();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void answer(const QString& title) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(view->confirmation(), nullptr);
        for (auto* button : view->confirmation()->buttons()) {
            if (button->text() == title) {
                button->click();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // The answer closes the confirmation, so the remaining buttons in the loop's list
                // must not be touched.
                return;
            }
        }
        ADD_FAILURE() << "no button " << title.toStdString();
    }
};

TEST_F(AdvancedSettingsTest, CollapsedShowsOnlyTheCountAndTheKeepListAndTheStateLasts) {
    const auto& open = firstOf(false);
    defaults.set("disabledProtections", Platform::UserDefaults::List{open.id});
    make();
    EXPECT_FALSE(view->isExpanded());
    EXPECT_EQ(view->countLabel()->text(), "1 protection off");
    // While the page is collapsed, rows and the restore button do not exist at all; they are not
    // merely hidden.
    EXPECT_EQ(view->rowFor(open.id), nullptr);
    EXPECT_EQ(view->restoreButton(), nullptr);
    EXPECT_EQ(view->expandButton()->text(), "Show");

    view->expandButton()->click();
    EXPECT_TRUE(view->isExpanded());
    EXPECT_EQ(view->expandButton()->text(), "Hide");
    EXPECT_EQ(view->expandButton()->accessibleName(), "Hide advanced settings");
    EXPECT_NE(view->rowFor(open.id), nullptr);
    EXPECT_NE(view->restoreButton(), nullptr);
    EXPECT_EQ(defaults.boolean(Settings::advancedSettingsExpanded.key), true);

    // New settings and a new view over the same defaults, so the state can only come from storage.
    make();
    EXPECT_TRUE(view->isExpanded()) << "the expand state survives a new page";
}

TEST_F(AdvancedSettingsTest, CountFollowsPluralFormsAndIgnoresLockedAndUnknownIds) {
    struct Case {
        int count;
        QString text;
    };
    for (const Case& c : {Case{0, ""}, Case{1, "1 protection off"}, Case{2, "2 protections off"},
                          Case{3, "3 protections off"}}) {
        EXPECT_EQ(AdvancedSettings::disabledCountText(c.count), c.text);
    }
    const auto& locked = firstOf(true);
    // A locked protection can't be off and an unknown id has no row, so neither is counted even
    // when stored.
    EXPECT_EQ(AdvancedSettings::disabledCount({locked.id, "no-such-rule"}), 0);

    defaults.set("disabledProtections", Platform::UserDefaults::List{locked.id, "no-such-rule"});
    defaults.set(Settings::advancedSettingsExpanded.key, true);
    make();
    // The view is never shown, so isVisible() would be false for every child; isVisibleTo() tells
    // whether the label itself is hidden.
    EXPECT_FALSE(view->countLabel()->isVisibleTo(view.get()));
    EXPECT_EQ(view->switchFor(locked.id), nullptr) << "a locked row has no switch";
    EXPECT_NE(view->rowFor(locked.id), nullptr);
    // The button is offered although the count is 0, because the stored list still has entries.
    ASSERT_NE(view->restoreButton(), nullptr);
    view->restoreButton()->click();
    EXPECT_TRUE(settings->disabledProtections().empty());
    // Restoring stores an empty list and does not remove the key.
    EXPECT_EQ(defaults.list("disabledProtections"), Platform::UserDefaults::List{});
    EXPECT_EQ(view->restoreButton(), nullptr);
}

TEST_F(AdvancedSettingsTest, SwitchingOffAsksFirstAndSwitchingOnDoesNot) {
    // Switches exist only on an expanded page.
    defaults.set(Settings::advancedSettingsExpanded.key, true);
    make();
    std::vector<std::string> ids;
    for (const auto& protection : Wrenbase::Protections::all()) {
        if (!protection.locked) {
            ids.push_back(protection.id);
        }
    }
    ASSERT_GE(ids.size(), 2U);

    view->switchFor(ids[1])->click();
    // Until the question is answered the protection is merely pending; nothing is written yet.
    EXPECT_EQ(view->pendingDisable(), ids[1]);
    answer("Keep protected");
    EXPECT_FALSE(view->pendingDisable());
    EXPECT_FALSE(defaults.object("disabledProtections")) << "nothing stored";
    EXPECT_TRUE(view->switchFor(ids[1])->isOn());

    // Switched off in the order second, first. The stored list comes out sorted by id and not by
    // the order of the clicks.
    for (const auto& id : {ids[1], ids[0]}) {
        view->switchFor(id)->click();
        answer("Turn off protection");
    }
    EXPECT_EQ(stored(defaults, "disabledProtections"),
              (std::vector<std::string>{std::min(ids[0], ids[1]), std::max(ids[0], ids[1])}));
    EXPECT_FALSE(view->switchFor(ids[0])->isOn());
    EXPECT_EQ(view->countLabel()->text(), "2 protections off");

    view->switchFor(ids[0])->click();
    EXPECT_EQ(view->confirmation(), nullptr) << "switching back on asks nothing";
    EXPECT_EQ(stored(defaults, "disabledProtections"), std::vector<std::string>{ids[1]});
    EXPECT_TRUE(view->switchFor(ids[0])->isOn());
}

TEST(AdvancedSettingsTexts, ConfirmationNamesAtMostTwoFolders) {
    // The list reads as English joins it.
    const QLocale before;
    // The default locale belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Wrenbase::Protection protection;
    protection.title = "Developer tools";
    protection.detail = "Compilers live here.";
    struct Case {
        std::vector<std::string> paths;
        QString message;
    };
    const Case cases[] = {
        {{"~/a"}, "Spacewren may then suggest removing files inside ~/a. Compilers live here."},
        {{"~/a", "~/b"},
         "Spacewren may then suggest removing files inside ~/a and ~/b. Compilers live here."},
        {{"~/a", "~/b", "~/c"},
         "Spacewren may then suggest removing files inside ~/a and ~/b. Compilers live here."},
    };
    // The third case has three paths but the same message as the second: "~/c" is left out without
    // a hint.
    for (const Case& c : cases) {
        protection.paths = c.paths;
        EXPECT_EQ(AdvancedSettings::confirmationMessage(protection).toStdString(), c.message.toStdString());
    }
    EXPECT_EQ(AdvancedSettings::confirmationTitle(protection), "Stop protecting Developer tools?");
    QLocale::setDefault(before);
}

TEST_F(AdvancedSettingsTest, KeepListAddsNewItemsOnceEachAndRemovesEveryCopy) {
    make();
    // Set directly, duplicates are kept; the editor's own rule against them applies to items it
    // adds.
    settings->setKeepPaths({"/kept", "/twice", "/twice"});
    saves.clear();
    // Four choices, two additions: "/kept" is already listed, and "/new/folder/" loses its slash,
    // so the later "/new/folder" counts as a repeat.
    choose({"/kept", "/new/folder/", "/new/file.txt", "/new/folder"});
    EXPECT_EQ(settings->keepPaths(),
              (std::vector<std::string>{"/kept", "/twice", "/twice", "/new/folder", "/new/file.txt"}));
    EXPECT_EQ(saves.size(), 2U) << "one save per added item";
    EXPECT_EQ(view->keepEditor()->paths(), settings->keepPaths());

    saves.clear();
    choose({"/kept"});
    EXPECT_TRUE(saves.empty()) << "a listed item is refused without a save";

    // Button 1 belongs to the first "/twice". Removing it takes the second copy along, from five
    // entries to three, with a single save.
    view->keepEditor()->removeButtons()[1]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings->keepPaths(), (std::vector<std::string>{"/kept", "/new/folder", "/new/file.txt"}));
    EXPECT_EQ(saves.size(), 1U);

    // A keep made elsewhere shows without a new page.
    settings->appendKeepPath("/from/elsewhere");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->keepEditor()->paths().back(), "/from/elsewhere");
}

// The keep list on disk: an unreadable file, its copy and the notice that explains the refusal.
class UnreadableKeepList : public ::testing::Test {
  protected:
    TempDir folder;
    // Needs the folder above it to exist first, since its path is built from it.
    Wrenbase::KeepList list{folder / "keep.json"};
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();

    // The settings call back into this fixture's list to load and save, so they must not outlive
    // it. The place of the copy is set separately, which lets the notice name it.
    std::unique_ptr<AppSettings> load() {
        auto settings = std::make_unique<AppSettings>(
            defaults, [this] { return list.load(); },
            [this](const std::vector<std::string>& paths) { list.save(paths); }, folder.path());
        settings->setKeepListBackup(list.brokenURL());
        return settings;
    }
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before anything loads it.
    void write(const fs::path& path, const std::string& bytes) { std::ofstream(path) << bytes; }
    std::string read(const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(UnreadableKeepList, NoticeNamesTheCopyOnlyWhenItExistsAndANewListReplacesTheOld) {
    write(folder / "keep.json", "{not json");
    // Loading alone is what makes the copy; nothing has been saved at this point.
    auto settings = load();
    ASSERT_TRUE(settings->keepListUnreadable());
    ASSERT_TRUE(fs::exists(folder / "keep.json.broken"));
    EXPECT_TRUE(keepListNotice(*settings).endsWith("the old one was saved as keep.json.broken."));

    AdvancedSettings view(*settings);
    view.keepEditor()->setOpenPanel(
        [](const OpenPanelRequest&, QWidget*) { return std::optional(std::vector<fs::path>{"/srv/games"}); });
    // Adding an item saves the list, and a successful save clears the unreadable state.
    view.keepEditor()->chooseFolders();
    EXPECT_FALSE(settings->keepListUnreadable());
    EXPECT_EQ(list.load(), std::vector<std::string>{"/srv/games"});
    // The copy keeps the old bytes unchanged after the new list has taken the file's place.
    EXPECT_EQ(read(folder / "keep.json.broken"), "{not json");
}

TEST_F(UnreadableKeepList, WhenNoCopyCanBeMadeTheNoticeSaysSoAndAFailedSaveSaysThat) {
    // Valid JSON, but numbers instead of paths: that counts as unreadable too.
    write(folder / "keep.json", "[1, 2]");
    // A folder in the copy's place keeps the copy from being made.
    fs::create_directories(folder / "keep.json.broken/inside");
    auto settings = load();
    ASSERT_TRUE(settings->keepListUnreadable());
    const QString unreadable = keepListNotice(*settings);
    EXPECT_FALSE(unreadable.contains("keep.json.broken")) << unreadable.toStdString();
    EXPECT_TRUE(unreadable.startsWith("Spacewren can't read your list of protected items"));

    // The list cannot be replaced before its copy exists: the save fails and the notice changes cause.
    settings->appendKeepPath("/srv/games");
    // Both conditions hold now, and the notice reports the failed save instead of the unreadable
    // file.
    EXPECT_TRUE(settings->keepListUnreadable());
    EXPECT_TRUE(settings->keepListSaveFailed());
    const QString unsaved = keepListNotice(*settings);
    EXPECT_TRUE(unsaved.startsWith("Spacewren couldn't save your list of protected items"))
        << unsaved.toStdString();
    EXPECT_FALSE(unsaved.contains("keep.json.broken"));
    // The old file is untouched. As no copy exists, overwriting it would lose the user's only
    // list.
    EXPECT_EQ(read(folder / "keep.json"), "[1, 2]");

    // Once the copy can be made the next save goes through and clears both.
    fs::remove_all(folder / "keep.json.broken");
    settings->appendKeepPath("/srv/music");
    EXPECT_FALSE(settings->keepListUnreadable());
    EXPECT_FALSE(settings->keepListSaveFailed());
    // The copy has the original bytes, so it was made before the save replaced the file.
    EXPECT_EQ(read(folder / "keep.json.broken"), "[1, 2]");
}

} // namespace

// Every listed row reads true here: it names the places it guards on this system, and a row for the other
// system's folders alone (the Finder's cache beside the thumbnails Spacewren offers) is not listed.
TEST_F(AdvancedSettingsTest, ListedRowsGuardPlacesOfThisSystem) {
    // Stored as switched off, yet the count stays empty, because a protection that is not listed
    // here does not count.
    defaults.set("disabledProtections", Platform::UserDefaults::List{std::string("finderCache")});
    make();
    EXPECT_EQ(view->countLabel()->text(), "");
    // Rows can be looked up only after expanding, and a fresh page starts collapsed.
    view->expandButton()->click();
    for (const char* id : {"finderCache", "sharedData", "iosBackups", "xcodeArchives"}) {
        EXPECT_EQ(view->rowFor(id), nullptr) << id;
    }
    QStringList texts;
    for (const char* id : {"system", "systemCaches", "audio", "installedInCaches"}) {
        // Stops the test when a row is missing, since the row is dereferenced next.
        ASSERT_NE(view->rowFor(id), nullptr) << id;
        for (const QLabel* label : view->rowFor(id)->findChildren<QLabel*>()) {
            texts << label->text();
        }
    }
    for (const char* expected :
         {"System folders", "Desktop search index",
          "The desktop search needs its index; it doesn't rebuild cleanly.",
          "Instruments and effects for Ardour, LMMS, Bitwig and other music apps.",
          "Tools installed into ~/.cache",
          "Cypress and Playwright keep their browsers in ~/.cache; removing them breaks test runs."}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    }
    // Looks only at the labels gathered from the four rows above, not at the whole page.
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains("system system") || text.contains("iCloud") ||
                     text.contains("GarageBand") || text.contains("in Caches"))
            << text.toStdString();
    }
}
