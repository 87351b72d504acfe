/*
 * Checks the cloud page, which lists device backups, iCloud downloads and attachments, and lets
 * the user tick rows and act on them. The first test calls the page's static text and sorting
 * functions directly. Most others build a page over a model and a scripted engine, whose
 * operations either answer at once or stay pending until the test finishes or fails them. A
 * typical test sets answers, shows the page, ticks rows, triggers an action, waits for the work to
 * end, then compares the page, the model and the engine's recorded calls. The last two tests run
 * the live engine on a temporary home directory.
 */
#include "Spacewren/Model/ModelFixture.h"
#include "Spacewren/Pages/PageTesting.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/PreviewDialog.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Pages/CloudPage.h"
#include "Spacewren/Services/LiveEngine.h"

#include "Spacewren/Model/AppModel.h"
#include "Support/App/RecordingWorkspace.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <fstream>

using namespace Spacewren;
using Wrenbase::CloudFile;
using Wrenbase::DeviceBackup;

namespace {

// The path is always "/backups/" plus the name, so backup("A", 100) is ticked and looked up as
// "/backups/A". The backup starts out unencrypted and without a backup date, which gives it an
// empty detail text.
DeviceBackup backup(const std::string& name, std::int64_t size,
                    std::optional<std::string> product = "iPhone14,2") {
    return DeviceBackup{"/backups/" + name, name, std::move(product), std::nullopt, false, size,
                        std::nullopt};
}

CloudFile file(const std::string& path, std::int64_t size) {
    return CloudFile{path, size, std::nullopt};
}

// Sizes grow by one byte per index, so a sum shows exactly which files were counted: file0 has
// 1,000 bytes and file60 has 1,060.
std::vector<CloudFile> files(const std::string& folder, int count) {
    std::vector<CloudFile> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(file(folder + "/file" + std::to_string(i), 1'000 + i));
    }
    return list;
}

// A plain TEST is enough here, because every function called is static and needs neither a model
// nor a page.
TEST(CloudPageTexts, RowPartsAndRest) {
    struct SymbolCase {
        std::optional<std::string> product;
        const char* symbol;
    };
    // The match is on the exact prefix "iPad", including case: "ipad8,1" falls back to the phone
    // symbol, as do an unknown product and a missing one.
    for (const SymbolCase& c : {SymbolCase{"iPad13,16", "ipad"}, SymbolCase{"iPhone13,2", "iphone"},
                                SymbolCase{std::nullopt, "iphone"}, SymbolCase{"ipad8,1", "iphone"},
                                SymbolCase{"Watch", "iphone"}}) {
        EXPECT_EQ(CloudPage::backupSymbol(backup("x", 1, c.product)), c.symbol) << c.product.value_or("none");
    }

    DeviceBackup plain = backup("x", 1);
    EXPECT_EQ(CloudPage::backupDetail(plain), "");
    plain.isEncrypted = true;
    EXPECT_EQ(CloudPage::backupDetail(plain), "Encrypted");
    // A date in mid-November falls in 2023 in every time zone, so the year check below holds
    // wherever the test runs.
    plain.lastBackup = Wrenbase::Date(std::chrono::seconds(1'700'000'000)); // 14 Nov 2023
    const QString detail = CloudPage::backupDetail(plain);
    // Only the opening words, the year and the ending are pinned; the form of the date between
    // them is left free.
    EXPECT_TRUE(detail.startsWith("Backed up ")) << detail.toStdString();
    EXPECT_TRUE(detail.contains("2023")) << detail.toStdString();
    EXPECT_TRUE(detail.endsWith(" · Encrypted")) << detail.toStdString();
    plain.isEncrypted = false;
    // The dot only joins two parts, so a date without encryption must not leave one behind.
    EXPECT_FALSE(CloudPage::backupDetail(plain).contains("·"));

    const auto sixtyOne = files("/d", 61);
    // The rest covers the files after the limit: 61 files with a limit of 60 leave only file60,
    // hence one item of 1,060 bytes.
    EXPECT_EQ(CloudPage::restSummary(sixtyOne, 60), (CloudPage::Rest{1, 1'060}));
    // A list exactly as long as the limit leaves nothing over, and the result is then nullopt
    // rather than a rest of zero items.
    EXPECT_EQ(CloudPage::restSummary(files("/d", 60), 60), std::nullopt);
    // With 43 files and a limit of 40, file40, file41 and file42 are left, 3,123 bytes together.
    EXPECT_EQ(CloudPage::restSummary(files("/d", 43), 40), (CloudPage::Rest{3, 1'040 + 1'041 + 1'042}));
    EXPECT_EQ(CloudPage::restSummary({}, 40), std::nullopt);

    // Only the mail application's download folder makes an attachment a mail one.
    const std::filesystem::path home = "/home/maren";
    struct SourceCase {
        const char* path;
        const char* source;
    };
    // The near misses matter most: a folder or file name containing "Mail" inside the Messages
    // folder, the right folder under another user's home, and the download folder itself, which is
    // not a file inside it. All of them count as Messages.
    for (const SourceCase& c : {
             SourceCase{"/home/maren/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/a.pdf",
                        "Mail"},
             SourceCase{"/home/maren/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/x/y.zip",
                        "Mail"},
             SourceCase{"/home/maren/Library/Messages/Attachments/4a/Mail/scan.pdf", "Messages"},
             SourceCase{"/home/maren/Library/Messages/Attachments/4a/Mailbox photo.heic", "Messages"},
             SourceCase{"/home/other/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/a.pdf",
                        "Messages"},
             SourceCase{"/home/maren/Library/Containers/com.apple.mail/Data/Library/Mail Downloads",
                        "Messages"},
         }) {
        EXPECT_EQ(CloudPage::attachmentSource(c.path, home), c.source) << c.path;
    }

    // Only a count of exactly 1 takes the singular, so zero reads "0 iCloud downloads".
    EXPECT_EQ(CloudPage::countsText(1, 0, 2), "1 backup · 0 iCloud downloads · 2 attachments");
    EXPECT_EQ(CloudPage::moveDialogTitle(1), "Move 1 device backup to the Trash?");
    EXPECT_EQ(CloudPage::moveDialogTitle(3), "Move 3 device backups to the Trash?");
    // With nothing left alone the second sentence is dropped entirely, even when no bytes were
    // removed.
    EXPECT_EQ(CloudPage::removalNotice(0, 0),
              "Removed " + formatBytes(0) + " of downloads. The files are still in iCloud Drive.");
    EXPECT_EQ(CloudPage::removalNotice(5'000, 2),
              "Removed " + formatBytes(5'000) +
                  " of downloads. The files are still in iCloud Drive. 2 items "
                  "were left alone because they are in use or protected.");
}

// Fixture for tests against the scripted engine. It owns the page, while the model, engine and
// settings come from the base fixture.
class CloudPageTest : public TestSupport::ModelFixture {
  protected:
    std::unique_ptr<CloudPage> page;
    TestSupport::RecordingWorkspace workspace;

    // The presenter is set on the class, not on one dialog, so it would outlive the test. The one
    // installed by the Quick Look test captures that test's local variables by reference and must
    // not be called after it ends.
    ~CloudPageTest() override { PreviewDialog::setPresenter({}); }

    // The model is made only on the first call. A later call builds a new page over the same model
    // and its filled caches, and destroys the old page, so references from an earlier call are
    // dead afterwards.
    CloudPage& show() {
        if (!model) {
            make();
        }
        page = std::make_unique<CloudPage>(*model);
        TestSupport::showPage(*page);
        settle();
        return *page;
    }

    // Answers every fetch at once from now on.
    void answer(std::vector<DeviceBackup> backups, std::vector<CloudFile> downloads,
                std::vector<CloudFile> attachments) {
        // Call this before show(), since the page asks for its lists as soon as it is shown. An
        // operation without an answer stays pending until the test calls finish() or fail() on it.
        engine.deviceBackupsOp.answer = std::move(backups);
        engine.iCloudDownloadsOp.answer = std::move(downloads);
        engine.mailAttachmentsOp.answer = std::move(attachments);
    }

    QString headline() const { return page->scaffold()->bigText()->text(); }
    QString detail() const {
        return page->scaffold()->detailLabel()->isVisible() ? page->scaffold()->detailLabel()->text()
                                                            : "<none>";
    }

    // Confirms the open dialog with the button titled `title`.
    void choose(const QString& title) {
        QMessageBox* box = page->confirmation();
        // A failed assertion leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) {
            // The text must match exactly, so a renamed button ends in the failure below instead
            // of a click on the wrong one.
            if (button->text() == title) {
                button->click();
                settle();
                return;
            }
        }
        FAIL() << "no button " << title.toStdString();
    }
};

TEST_F(CloudPageTest, FirstVisitLoadsTheThreeListsSideBySideAndStoresThemInOrder) {
    auto& p = show();
    // All three operations have been called before any has answered, which shows that the page
    // does not wait for one list before asking for the next.
    EXPECT_EQ(engine.deviceBackupsOp.calls.size(), 1u);
    EXPECT_EQ(engine.iCloudDownloadsOp.calls.size(), 1u);
    EXPECT_EQ(engine.mailAttachmentsOp.calls.size(), 1u);
    EXPECT_EQ(headline(), "Measuring…");
    EXPECT_EQ(detail(), "<none>");
    EXPECT_EQ(p.content(), CloudPage::Content::loading);
    EXPECT_TRUE(p.scaffold()->glyph()->frame().scanning);
    EXPECT_EQ(p.bar()->note()->text(),
              "Nothing here is selected for you. Backups go to the Trash; iCloud files stay in iCloud.");

    // The downloads come back first but wait for the backups.
    engine.iCloudDownloadsOp.finish({file("/drive/a.mov", 3'000)});
    settle();
    EXPECT_FALSE(model->cloudDownloads());
    // Finishing the backups releases both lists: the downloads were held back until the list ahead
    // of them was stored.
    engine.deviceBackupsOp.finish({backup("Phone", 2'000), backup("Pad", 1'000, "iPad1,1")});
    settle();
    EXPECT_TRUE(model->cloudBackups());
    EXPECT_TRUE(model->cloudDownloads());
    // Two of three lists are not enough; the page keeps its loading state until the attachments
    // arrive too.
    EXPECT_EQ(p.content(), CloudPage::Content::loading);
    engine.mailAttachmentsOp.finish({});
    settle();
    EXPECT_EQ(p.content(), CloudPage::Content::list);
    // The headline adds up all lists: 2,000 + 1,000 for the backups and 3,000 for the download.
    EXPECT_EQ(headline(), formatBytes(6'000));
    EXPECT_EQ(detail(), "2 backups · 1 iCloud download · 0 attachments");
    EXPECT_FALSE(p.scaffold()->glyph()->frame().scanning);
    // The attachments came back empty, so they get no section, although the detail line still
    // counts them as 0.
    EXPECT_EQ(p.sectionTitles(),
              (QStringList{"iPhone and iPad backups", "iCloud Drive files on this computer"}));
    ASSERT_EQ(p.backupRows().size(), 2u);
    EXPECT_EQ(p.backupRows()[0]->title(), "Phone");
    EXPECT_EQ(p.accessNotice(), nullptr);

    // Shown again with the caches present, the page fetches nothing.
    show();
    EXPECT_EQ(engine.deviceBackupsOp.calls.size(), 1u);
    // Read through the member, because p refers to the page that show() has just replaced.
    EXPECT_EQ(page->content(), CloudPage::Content::list);
}

TEST_F(CloudPageTest, LongListsStopAtTheirLimitsAndAttachmentsNameTheirSource) {
    // The folder is deliberately called "Mail" but lies under Messages, so a check for that word
    // alone would name the wrong source.
    auto attachments = files(home.path().string() + "/Library/Messages/Attachments/Mail", 41);
    // Only the first attachment moves to the real mail folder. Its size stays at 1,000 bytes, so
    // the sums below are unaffected.
    attachments[0].url = home / "Library/Containers/com.apple.mail/Data/Library/Mail Downloads/bill.pdf";
    answer({}, files("/drive", 61), attachments);
    auto& p = show();
    EXPECT_EQ(p.sectionTitles(),
              (QStringList{"iCloud Drive files on this computer", "Messages and Mail attachments"}));
    EXPECT_EQ(p.downloadRows().size(), 60u);
    EXPECT_EQ(p.attachmentRows().size(), 40u);
    // The notes come in section order. The 61st download is file60 with 1,060 bytes, and the 41st
    // attachment is file40 with 1,040.
    EXPECT_EQ(p.restNotes(),
              (QStringList{"1 more item · " + formatBytes(1'060), "1 more item · " + formatBytes(1'040)}));
    EXPECT_EQ(p.attachmentRows()[0]->source(), "Mail");
    EXPECT_EQ(p.attachmentRows()[1]->source(), "Messages");

    // 60 downloads and 40 attachments: no notes.
    model->setCloudDownloads(files("/drive", 60));
    model->setCloudAttachments(files("/att", 40));
    settle();
    EXPECT_TRUE(p.restNotes().isEmpty());
}

TEST_F(CloudPageTest, TicksDriveTheHeaderButtons) {
    answer({backup("Phone", 2'000'000'000), backup("Pad", 1'000)},
           {file("/drive/a", 500), file("/drive/b", 700)}, {});
    auto& p = show();
    ASSERT_NE(p.moveButton(), nullptr);
    EXPECT_EQ(p.moveButton()->text(), "Move to Trash");
    EXPECT_FALSE(p.moveButton()->isEnabled());
    EXPECT_EQ(p.removeButton()->text(), "Remove downloads");
    EXPECT_FALSE(p.removeButton()->isEnabled());

    // A click anywhere on a row ticks it; a second click unticks it.
    auto* phone = p.backupRows()[0];
    // The click lands in the middle of the row, away from the check box, to show that the whole
    // row reacts.
    QTest::mouseClick(phone, Qt::LeftButton, {}, QPoint(phone->width() / 2, phone->height() / 2));
    EXPECT_TRUE(p.selectedBackups().contains("/backups/Phone"));
    EXPECT_EQ(phone->checkBox()->state(), CheckBox::State::on);
    EXPECT_EQ(p.moveButton()->text(), "Move " + formatBytes(2'000'000'000) + " to Trash");
    EXPECT_TRUE(p.moveButton()->isEnabled());
    auto* second = p.downloadRows()[1];
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() - 5, 10));
    EXPECT_EQ(p.removeButton()->text(), "Remove " + formatBytes(700) + " of downloads");
    // The check box sits inside the row, so this click must toggle once. If box and row both
    // handled it, the tick would come back on.
    QTest::mouseClick(second->checkBox(), Qt::LeftButton);
    EXPECT_FALSE(p.selectedCloud().contains("/drive/b"));
    EXPECT_EQ(second->checkBox()->state(), CheckBox::State::off);

    // A ticked path that is no longer listed does not count.
    model->setCloudBackups(std::vector<DeviceBackup>{backup("Pad", 1'000)});
    settle();
    EXPECT_TRUE(p.selectedBackups().contains("/backups/Phone"));
    EXPECT_EQ(p.moveButton()->text(), "Move to Trash");
    EXPECT_FALSE(p.moveButton()->isEnabled());
    p.grab().save("cloud-page-test.png");
}

TEST_F(CloudPageTest, MovingBackupsGoesThroughTheModelAndKeepsWhatStayed) {
    const std::vector<DeviceBackup> three = {backup("A", 100), backup("B", 200), backup("C", 300)};
    answer(three, {}, {});
    auto& p = show();
    p.toggleBackup("/backups/A");
    EXPECT_EQ(p.moveButton()->text(), "Move " + formatBytes(100) + " to Trash");
    p.moveButton()->click();
    ASSERT_NE(p.confirmation(), nullptr);
    EXPECT_TRUE(p.confirmBackups());
    EXPECT_EQ(p.confirmation()->text(), "Move 1 device backup to the Trash?");
    choose("Cancel");
    EXPECT_FALSE(p.confirmBackups());
    EXPECT_TRUE(engine.removeOp.calls.empty());

    // Cancel left A ticked, so adding B and C makes the three that the next dialog asks about.
    p.toggleBackup("/backups/B");
    p.toggleBackup("/backups/C");
    p.askToMove();
    EXPECT_EQ(p.confirmation()->text(), "Move 3 device backups to the Trash?");
    // The removal takes the first two; the third is left where it is.
    engine.removeScript = [](const std::vector<Wrenbase::CleanupCandidate>& chunk, Wrenbase::RemovalMode) {
        Wrenbase::RemovalResult result;
        for (const auto& item : chunk) {
            (item.url.filename() == "C" ? result.failed : result.trashed).push_back(item);
        }
        return result;
    };
    // Set before the dialog is confirmed, because the page fetches the backups again once the
    // removal is done and must then find only C.
    engine.deviceBackupsOp.answer = std::vector<DeviceBackup>{three[2]};
    const int burst = p.burst();
    choose("Move to Trash");
    ASSERT_TRUE(waitFor([&] { return !p.working(); }));
    settle();
    ASSERT_EQ(engine.removeOp.calls.size(), 1u);
    const auto& [candidates, mode] = engine.removeOp.calls[0];
    EXPECT_EQ(mode, Wrenbase::RemovalMode::trash);
    ASSERT_EQ(candidates.size(), 3u);
    // Backups are passed on as irreversible and not preselected, so they count only because the
    // user ticked them.
    EXPECT_EQ(candidates[0].kind, Wrenbase::CleanupKind::deviceBackup);
    EXPECT_EQ(candidates[0].cost, Wrenbase::RebuildCost::irreversible);
    EXPECT_FALSE(candidates[0].preselected);
    // Ticks are dropped for what was moved and kept for what stayed, so the user can try C again.
    EXPECT_EQ(p.selectedBackups(), (std::set<std::string>{"/backups/C"}));
    EXPECT_EQ(engine.deviceBackupsOp.calls.size(), 2u) << "fetched again";
    ASSERT_EQ(p.backupRows().size(), 1u);
    EXPECT_EQ(p.backupRows()[0]->checkBox()->state(), CheckBox::State::on);
    // The count rises once for the whole move, not once per backup.
    EXPECT_EQ(p.burst(), burst + 1);
    EXPECT_TRUE(model->cleanupSummary()) << "the model shows its report";
}

TEST_F(CloudPageTest, ARefusedMoveStillFetchesAgainAndEnds) {
    answer({backup("A", 100)}, {}, {});
    auto& p = show();
    p.toggleBackup("/backups/A");
    // With an unreadable keep list the model refuses the removal, so the engine is never asked to
    // remove anything.
    settings->setKeepListUnreadable(true);
    // Called directly, this skips the confirmation dialog.
    p.moveBackups();
    ASSERT_TRUE(waitFor([&] { return !p.working(); }));
    EXPECT_TRUE(engine.removeOp.calls.empty());
    EXPECT_NE(notice(*model).find("can't read your list of protected items"), std::string::npos);
    // The first call came from showing the page, the second from the refused move. The tick on A
    // survives, since A is still there.
    EXPECT_EQ(engine.deviceBackupsOp.calls.size(), 2u);
    EXPECT_EQ(p.selectedBackups(), (std::set<std::string>{"/backups/A"}));
    EXPECT_EQ(p.burst(), 1);
}

TEST_F(CloudPageTest, RemovingDownloadsReportsWhatWasLeftAlone) {
    const std::vector<CloudFile> drive = {file("/drive/a", 1'000), file("/drive/b", 2'000),
                                          file("/drive/c", 4'000)};
    answer({}, drive, {});
    auto& p = show();
    for (const char* path : {"/drive/a", "/drive/b", "/drive/c"}) {
        p.toggleDownload(path);
    }
    // A second toggle takes the tick off again, leaving b and c: 2,000 + 4,000 = 6,000 bytes.
    p.toggleDownload("/drive/a");
    p.removeButton()->click();
    EXPECT_EQ(p.confirmation()->text(),
              "Remove " + formatBytes(6'000) + " of iCloud downloads from this computer?");

    // Nothing could be removed and both are still listed.
    engine.evictICloudDownloadsOp.answer = std::int64_t{0};
    choose("Remove downloads");
    ASSERT_TRUE(waitFor([&] { return !p.working(); }));
    settle();
    ASSERT_EQ(engine.evictICloudDownloadsOp.calls.size(), 1u);
    EXPECT_EQ(std::get<0>(engine.evictICloudDownloadsOp.calls[0]),
              (std::vector<CloudFile>{drive[1], drive[2]}));
    // Unlike a backup move, an eviction that ran clears the ticks even for files that stayed.
    EXPECT_TRUE(p.selectedCloud().empty());
    EXPECT_EQ(engine.deviceBackupsOp.calls.size(), 1u) << "only the downloads are fetched again";
    EXPECT_EQ(*p.notice(), CloudPage::removalNotice(0, 2));
    // The result takes the place of the standing note in the bar.
    EXPECT_EQ(p.bar()->note()->text(), *p.notice());
    EXPECT_EQ(p.burst(), 1);

    // Everything removed: the first sentence alone.
    engine.iCloudDownloadsOp.answer = std::vector<CloudFile>{drive[0]};
    // Only b with its 2,000 bytes is ticked, yet the notice says 6,000: the figure comes from the
    // engine's answer, not from the ticked sizes.
    engine.evictICloudDownloadsOp.answer = std::int64_t{6'000};
    p.toggleDownload("/drive/b");
    p.removeDownloads();
    ASSERT_TRUE(waitFor([&] { return p.burst() == 2; }));
    EXPECT_EQ(*p.notice(),
              "Removed " + formatBytes(6'000) + " of downloads. The files are still in iCloud Drive.");

    // An unreadable keep list refuses before anything runs.
    settings->setKeepListUnreadable(true);
    p.toggleDownload("/drive/a");
    p.removeDownloads();
    settle();
    // Still the two earlier evictions. As nothing ran this time, the tick on a is kept as well.
    EXPECT_EQ(engine.evictICloudDownloadsOp.calls.size(), 2u);
    EXPECT_NE(notice(*model).find("can't read your list of protected items"), std::string::npos);
    EXPECT_TRUE(p.selectedCloud().contains("/drive/a"));
    EXPECT_FALSE(p.working());
}

TEST_F(CloudPageTest, WhileAnActionRunsBothButtonsAreDisabled) {
    answer({backup("A", 100)}, {file("/drive/a", 1'000)}, {});
    auto& p = show();
    p.toggleBackup("/backups/A");
    p.toggleDownload("/drive/a");
    EXPECT_TRUE(p.moveButton()->isEnabled());
    p.removeDownloads(); // the eviction stays pending
    EXPECT_TRUE(p.working());
    // One running action blocks both buttons, although the backup is still ticked and has nothing
    // to do with the eviction.
    EXPECT_FALSE(p.moveButton()->isEnabled());
    EXPECT_FALSE(p.removeButton()->isEnabled());
    EXPECT_TRUE(p.bar()->dots()->isVisible());
    EXPECT_TRUE(p.scaffold()->glyph()->frame().scanning);
    engine.evictICloudDownloadsOp.finish(1'000);
    ASSERT_TRUE(waitFor([&] { return !p.working(); }));
    // The backup's tick was untouched by the eviction, so its button comes back by itself.
    EXPECT_TRUE(p.moveButton()->isEnabled());
}

TEST_F(CloudPageTest, AnUnreadableBackupsFolderShowsTheAccessNoticeInsteadOfTheEmptyState) {
    auto& p = show();
    engine.deviceBackupsOp.fail(std::runtime_error("Operation not permitted"));
    engine.iCloudDownloadsOp.finish({});
    engine.mailAttachmentsOp.finish({});
    settle();
    EXPECT_TRUE(model->cloudBackupsUnreadable());
    // A failed fetch is stored as an empty list plus a flag. The list alone would look like a
    // computer without backups.
    EXPECT_EQ(model->cloudBackups(), std::optional(std::vector<DeviceBackup>{}));
    // All three lists are empty, but the flag keeps the page out of its empty state so that the
    // notice has a place to appear.
    EXPECT_EQ(p.content(), CloudPage::Content::list);
    ASSERT_NE(p.accessNotice(), nullptr);
    EXPECT_TRUE(p.sectionTitles().isEmpty());
    EXPECT_EQ(headline(), formatBytes(0));
    auto* grant = p.accessNotice()->findChild<QAbstractButton*>();
    ASSERT_NE(grant, nullptr);
    EXPECT_EQ(grant->text(), "Turn On Full Disk Access");
    grant->click();
    EXPECT_EQ(openedSettings, std::vector<QString>{"FullDiskAccess"});
    EXPECT_EQ(model->onboarding(), Onboarding::accessOnly);
    EXPECT_EQ(engine.deviceBackupsOp.calls.size(), 1u) << "granting starts no reload";

    // With downloads present the notice comes first, with no backups block.
    model->setCloudDownloads(std::vector<CloudFile>{file("/drive/a", 10)});
    settle();
    EXPECT_NE(p.accessNotice(), nullptr);
    EXPECT_EQ(p.sectionTitles(), QStringList{"iCloud Drive files on this computer"});
    // A later fetch that succeeds clears the flag; three empty lists then show the empty state.
    model->setCloudDownloads(std::vector<CloudFile>{});
    engine.deviceBackupsOp.answer = std::vector<DeviceBackup>{};
    // No backup is ticked, so there is nothing to move, but the call still fetches the backups
    // again, and that is the later fetch needed here.
    p.moveBackups();
    ASSERT_TRUE(waitFor([&] { return !p.working(); }));
    EXPECT_FALSE(model->cloudBackupsUnreadable());
    EXPECT_EQ(p.content(), CloudPage::Content::empty);
}

TEST_F(CloudPageTest, AScanEmptiesTheCachesAndThePageLoadsAgainKeepingItsTicks) {
    answer({backup("A", 100)}, {}, {});
    auto& p = show();
    p.toggleBackup("/backups/A");
    // The scan clears the model's lists while the page is showing, and the page asks for them
    // again without being reopened. Ticks are held by the page, not the lists, so they survive.
    model->startScan();
    settle();
    EXPECT_EQ(engine.deviceBackupsOp.calls.size(), 2u);
    EXPECT_EQ(p.content(), CloudPage::Content::list) << "the second load answered at once";
    EXPECT_TRUE(p.selectedBackups().contains("/backups/A"));
    ASSERT_EQ(p.backupRows().size(), 1u);
    EXPECT_EQ(p.backupRows()[0]->checkBox()->state(), CheckBox::State::on);
}

TEST_F(CloudPageTest, QuickLookAndShowInFinder) {
    std::vector<QString> previews;
    std::function<void()> close;
    // Replaces the real preview window. The closing callback is kept so that the test decides when
    // the preview ends.
    PreviewDialog::setPresenter([&](const QString& path, QWidget*, std::function<void()> onClosed) {
        previews.push_back(path);
        close = std::move(onClosed);
    });
    answer({}, {}, {file("/att/movie.mov", 30'000'000)});
    auto& p = show();
    ASSERT_EQ(p.attachmentRows().size(), 1u);
    auto* row = p.attachmentRows()[0];
    EXPECT_EQ(row->previewButton()->toolTip(), "Quick Look");
    EXPECT_EQ(row->revealButton()->toolTip(), "Show in File Manager");
    // Every attachment has both: a reader hears which file each acts on.
    EXPECT_EQ(row->previewButton()->accessibleName(), "Quick Look movie.mov");
    EXPECT_EQ(row->revealButton()->accessibleName(), "Show movie.mov in the file manager");
    QTest::mouseClick(row->previewButton(), Qt::LeftButton);
    EXPECT_EQ(previews, std::vector<QString>{"/att/movie.mov"});
    EXPECT_EQ(p.preview(), std::optional<std::filesystem::path>("/att/movie.mov"));
    // The page forgets the previewed path only when this callback runs, which is why it is still
    // set just before.
    close();
    EXPECT_EQ(p.preview(), std::nullopt);
    QTest::mouseClick(row->revealButton(), Qt::LeftButton);
    // The recording workspace notes the path instead of opening a file manager.
    EXPECT_EQ(workspace.revealed, QStringList{"/att/movie.mov"});
}

// The live engine on Linux: no iCloud Drive and no device backups in a fresh home.
class CloudPageLive : public ::testing::Test {
  protected:
    // The order of these members matters: home is built from dir, and destruction runs backwards,
    // so the model goes before the engine and settings it was given, and the temporary directory
    // goes last.
    TestSupport::TempDir dir;
    std::filesystem::path home = dir / "home";
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<LiveEngine> engine;
    std::unique_ptr<AppModel> model;

    // The caller owns the page as a local variable, so it is destroyed at the end of the test
    // body, before the model it refers to. Files a test needs in home must be written before this
    // call, because loading starts here.
    CloudPage& show(std::unique_ptr<CloudPage>& page) {
        std::filesystem::create_directories(home);
        settings = std::make_unique<AppSettings>(
            defaults, [] { return std::vector<std::string>{}; }, [](const std::vector<std::string>&) {},
            home);
        LiveEngine::Environment environment;
        environment.home = home;
        environment.volume = home;
        environment.applicationFolder = dir / "support";
        // The inert registry and the empty root lists keep the result from depending on what is
        // installed or lying around on the machine running the test.
        environment.registry = WrenbaseDirect::AppRegistry::inert();
        environment.appRoots = std::vector<std::filesystem::path>{};
        environment.idRoots = std::vector<std::filesystem::path>{};
        environment.tempRoots = std::vector<WrenbaseDirect::TempFilesFinder::Root>{};
        engine = std::make_unique<LiveEngine>(*settings, environment);
        AppModel::Hooks hooks;
        hooks.home = home;
        hooks.applicationSupportDirectory = dir / "support";
        hooks.notificationCenter = std::make_shared<TestSupport::RecordingNotificationCenter>();
        hooks.settleDelay = std::chrono::milliseconds(0);
        model = std::make_unique<AppModel>(*engine, *settings, nullptr, hooks);
        page = std::make_unique<CloudPage>(*model);
        // The page counts as shown and starts loading, but no window appears on the screen.
        page->setAttribute(Qt::WA_DontShowOnScreen, true);
        page->show();
        // The live engine does real work, hence the generous limit of 30 seconds. EXPECT is used
        // because ASSERT can only return from a function without a result.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->loaded(); }, 30'000));
        // Lets updates that are still queued when loading ends reach the widgets before the test
        // looks at them.
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents();
        }
        return *page;
    }
};

TEST_F(CloudPageLive, NothingFoundShowsTheEmptyState) {
    std::unique_ptr<CloudPage> page;
    auto& p = show(page);
    EXPECT_EQ(p.content(), CloudPage::Content::empty);
    EXPECT_FALSE(model->cloudBackupsUnreadable());
}

TEST_F(CloudPageLive, ABackupsFolderThatCannotBeListedShowsTheAccessNotice) {
    // A file where the folder should be cannot be listed, even by the superuser.
    std::filesystem::create_directories(home / "Library/Application Support/MobileSync");
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the page loads.
    std::ofstream(home / "Library/Application Support/MobileSync/Backup") << "not a folder";
    std::unique_ptr<CloudPage> page;
    auto& p = show(page);
    EXPECT_TRUE(model->cloudBackupsUnreadable());
    // As with the scripted failure, the page shows its list state for the notice although it has
    // no rows.
    EXPECT_EQ(p.content(), CloudPage::Content::list);
    EXPECT_NE(p.accessNotice(), nullptr);
}

} // namespace
