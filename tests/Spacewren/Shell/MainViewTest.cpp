/*
 * Runs a real MainView, and in the last test a whole MainWindow, on the fixture's model and checks
 * which page, toast, alert, sheet or onboarding card is on screen. The tests push state into the
 * model or press widgets, give the event loop a turn with settle() or waitFor(), and then read
 * back both the view and the model. Many need only show(), which makes a missing model and builds
 * a fresh view. A test that needs a certain onboarding or other settings from the start calls
 * make() and sets them first. The tests about the first frame build the view by hand, because
 * show() would already have turned the event loop.
 */
#include "Spacewren/Shell/MainView.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/CleanupSummarySheet.h"
#include "Spacewren/Design/DropShadow.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/HeaderView.h"
#include "Spacewren/Design/Mnemonic.h"
#include "Spacewren/Design/PixelDissolve.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Onboarding/OnboardingFlow.h"
#include "Spacewren/Pages/RecommendationCard.h"
#include "Spacewren/Services/FirstFrame.h"
#include "Spacewren/Shell/EmptyTrashDialog.h"
#include "Spacewren/Shell/MainWindow.h"
#include "Spacewren/Shell/MenuBarView.h"
#include "Spacewren/Shell/SidebarView.h"

#include "Spacewren/Model/ModelFixture.h"
#include "Support/TempDir.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

using namespace Spacewren;
using Wrenbase::CleanupKind;

namespace {

// Adds the view to the inherited model, settings and engine. The pointer is empty until a view is
// built and again after a test resets it, so code that runs after a reset has to check it first.
class MainViewTest : public TestSupport::ModelFixture {
  protected:
    std::unique_ptr<MainView> view;

    // Each call replaces the view, so a reference from an earlier call dangles afterwards. The new
    // view is built before the assignment destroys the old one, and for that moment both exist on
    // the same model.
    MainView& show(LaunchArguments arguments = {}, bool animations = false) {
        // A model the test has already prepared is kept, so an onboarding set before show() is
        // there when the view is built.
        if (!model) {
            make();
        }
        // Set before the view is built and on each call, so a test that wants animations from the
        // start has to pass true here; setting them beforehand would be undone.
        settings->setAnimationsEnabled(animations);
        view = std::make_unique<MainView>(*model, arguments);
        view->resize(1120, 740);
        view->show();
        settle();
        return *view;
    }

    // Asks about two irreversible files of 3 GB and 1 GB, which the alert's title must give as 2
    // items and 4 GB. The future stays open until the alert or the model answers.
    QFuture<bool> askToDeleteForGood() {
        return model->confirmPermanentDeletion(
            {candidate("Movies/a.mov", 3'000'000'000, CleanupKind::largeFiles,
                       Wrenbase::RebuildCost::irreversible),
             candidate("Movies/b.mov", 1'000'000'000, CleanupKind::largeFiles,
                       Wrenbase::RebuildCost::irreversible)});
    }

    // Takes a null widget too, so a missing page fails a comparison with a readable name and
    // doesn't crash the test.
    static QString name(const QWidget* widget) {
        return widget ? widget->objectName() : QStringLiteral("<none>");
    }

    // Writes a picture of `widget` for a person to look at, into the folder SPACEWREN_TEST_SHOTS names.
    static void snapshot(QWidget& widget, const QString& file) {
        const QString folder = qEnvironmentVariable("SPACEWREN_TEST_SHOTS");
        // An unset variable reads as an empty string, and then nothing is drawn or written. The
        // result of save() isn't looked at, so a picture never decides whether a test passes.
        if (!folder.isEmpty()) {
            widget.grab().save(QDir(folder).filePath(file));
        }
    }
};

} // namespace

TEST_F(MainViewTest, ThePageFollowsTheSelectedSectionAndTheOldOneDissolvesAway) {
    auto& v = show();
    EXPECT_EQ(name(v.page()), "page-overview");
    EXPECT_EQ(v.findChildren<SidebarView*>().size(), 1);
    snapshot(*view, "mainview-overview.png");

    for (AppSection section : {AppSection::trash, AppSection::history, AppSection::overview}) {
        // None of the three steps selects the section already shown, so each one has to swap the
        // page; overview comes last because the view starts on it.
        model->select(section);
        EXPECT_EQ(v.pageSection(), section);
        EXPECT_EQ(name(v.page()), QStringLiteral("page-") + QString::fromLatin1(toRaw(section)));
        // Without animations the old page is gone as soon as the event loop has had a turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The pattern is anchored at the start of the object name. An old page still waiting for
        // its deferred deletion would make the count 2, which is why those deletions are flushed
        // first.
        EXPECT_EQ(v.findChildren<QWidget*>(QRegularExpression("^page-")).size(), 1);
    }

    // With animations, the old page burns away into cells while the new one assembles.
    settings->setAnimationsEnabled(true);
    // A QPointer turns null when its widget is destroyed, which lets the checks below tell a page
    // that is merely hidden from one that is gone.
    QPointer<QWidget> old = v.page();
    model->select(AppSection::junk);
    EXPECT_EQ(name(v.page()), "page-junk");
    EXPECT_FALSE(old.isNull());
    // The old page is still alive but already hidden: the dissolves draw in its place while they
    // run.
    EXPECT_FALSE(old->isVisible());
    EXPECT_GE(v.findChildren<PixelDissolve*>().size(), 2);
    // Waits for both ends of the change: the old page deleted, and no dissolve left over the new
    // one.
    ASSERT_TRUE(waitFor([&] { return old.isNull() && v.findChildren<PixelDissolve*>().isEmpty(); }));
    EXPECT_TRUE(v.page()->isVisible());
}

TEST_F(MainViewTest, ThePermanentDeletionAlertAnswersNoToEveryDismissalButTheDestructiveButton) {
    struct Case {
        const char* what;
        // Takes the owning pointer as well as the box, because one row dismisses the alert by
        // destroying the whole view.
        std::function<void(QMessageBox&, std::unique_ptr<MainView>&)> dismiss;
        bool expected;
    };
    // Compares the complete button text, so a label with a mnemonic marker in it would not be
    // found. The return type is spelled out by the cast, as a bare nullptr would not match the
    // other return.
    const auto button = [](QMessageBox& box, const QString& text) {
        for (QAbstractButton* b : box.buttons()) {
            if (b->text() == text) {
                return b;
            }
        }
        return static_cast<QAbstractButton*>(nullptr);
    };
    const Case cases[] = {
        {"Delete permanently", [&](QMessageBox& box, auto&) { button(box, "Delete permanently")->click(); },
         true},
        {"Cancel", [&](QMessageBox& box, auto&) { button(box, "Cancel")->click(); }, false},
        {"Escape", [](QMessageBox& box, auto&) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"closed", [](QMessageBox& box, auto&) { box.close(); }, false},
        {"rejected", [](QMessageBox& box, auto&) { box.reject(); }, false},
        {"window gone", [](QMessageBox&, std::unique_ptr<MainView>& v) { v.reset(); }, false},
    };
    // One model serves all the rows, so a question left open by one row would spoil the next; the
    // checks at the end of the loop body make sure it is cleared.
    make();
    for (const Case& test : cases) {
        // Each row gets a new view, since the last way of dismissing leaves none behind.
        auto& v = show();
        QFuture<bool> answer = askToDeleteForGood();
        settle();
        QMessageBox* alert = v.permanentDeletionAlert();
        ASSERT_NE(alert, nullptr) << test.what;
        EXPECT_TRUE(alert->isVisible());
        // The size goes through formatBytes, so this checks the sum of 3 GB and 1 GB and the
        // wording, and doesn't depend on how bytes are written out.
        EXPECT_EQ(alert->text().toStdString(),
                  "Delete 2 items (" + formatBytes(4'000'000'000).toStdString() + ") for good?");
        EXPECT_EQ(alert->informativeText(),
                  "Full mode skips the Trash, and these don't rebuild on their own. This can't be undone.");
        // The styled question of the empty-Trash request: no system image, a destructive button marked so.
        EXPECT_EQ(alert->icon(), QMessageBox::NoIcon) << test.what;
        const auto buttons = alert->buttons();
        // A button without the property gives an invalid variant, which reads as false, so just
        // the marked button counts.
        EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(),
                                [](QAbstractButton* b) { return b->property("destructive").toBool(); }),
                  1)
            << test.what;
        if (std::string(test.what) == "Cancel") {
            snapshot(*alert, "mainview-permanent-deletion.png");
        }
        // The alert may be destroyed in here, and `v` with it when the window goes, so the lines
        // below use neither and go through `view` and the model.
        test.dismiss(*alert, view);
        settle();
        // Has to stop the test on failure: result() on an unfinished future blocks, and the test
        // would hang.
        ASSERT_TRUE(answer.isFinished()) << test.what;
        EXPECT_EQ(answer.result(), test.expected) << test.what;
        EXPECT_FALSE(model->permanentDeletion()) << test.what;
        // Null after the row that destroys the window; that row is judged by the future and the
        // model alone.
        if (view) {
            EXPECT_EQ(view->permanentDeletionAlert(), nullptr) << test.what;
            EXPECT_EQ(view->permanentDeletionTitle(), QString()) << test.what;
        }
        // A late second answer changes nothing.
        model->answerPermanentDeletion(!test.expected);
        EXPECT_EQ(answer.result(), test.expected) << test.what;
    }

    // A question answered elsewhere takes its alert away unanswered by the window.
    auto& v = show();
    QFuture<bool> answer = askToDeleteForGood();
    settle();
    ASSERT_NE(v.permanentDeletionAlert(), nullptr);
    // Answered with yes on purpose: the dismissals tried above answer no, so a no sent by the
    // closing alert would show up in the result.
    model->answerPermanentDeletion(true);
    settle();
    EXPECT_TRUE(answer.result());
    EXPECT_EQ(v.permanentDeletionAlert(), nullptr);
}

TEST_F(MainViewTest, TheNoticeIsAToastOverEveryPageButTheOverview) {
    auto& v = show();
    model->setLastNotice(QStringLiteral("Moved 3 items to the Trash."));
    settle();
    // The overview shows the notice itself, so a toast there would tell it twice.
    EXPECT_EQ(v.noticeToast(), nullptr);

    model->select(AppSection::largeFiles);
    settle();
    QWidget* toast = v.noticeToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->findChild<QLabel*>()->text(), "Moved 3 items to the Trash.");
    // Low on the page, centred, clear of the bar strip.
    EXPECT_GT(toast->y(), toast->parentWidget()->height() / 2);
    // Positions are relative to the toast's parent, not to the window, so the centre is that of
    // the area the toast lies in.
    EXPECT_EQ(toast->x(), (toast->parentWidget()->width() - toast->width()) / 2);
    auto* button = toast->findChild<QAbstractButton*>();
    // The button exists even without an action and is just hidden, so the same pointer serves for
    // the checks once an action is set.
    EXPECT_FALSE(button->isVisible());

    int runs = 0;
    model->setNoticeAction(NoticeAction{QStringLiteral("Delete now"), [&] { ++runs; }});
    settle();
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Delete now");
    model->setIsWorking(true);
    // Read without a turn of the event loop: the button follows the model's working state at once,
    // in both directions.
    EXPECT_FALSE(button->isEnabled());
    model->setIsWorking(false);
    EXPECT_TRUE(button->isEnabled());
    snapshot(*view, "mainview-toast.png");
    button->click();
    // Counts the runs, so an action fired twice by one click would fail as well as one that isn't
    // fired.
    EXPECT_EQ(runs, 1);
    // Pressing only runs the action; the toast stays until the model clears the notice.
    EXPECT_EQ(v.noticeToast(), toast);

    model->setLastNotice(std::nullopt);
    settle();
    EXPECT_EQ(v.noticeToast(), nullptr);
}

TEST_F(MainViewTest, TheToastStaysInsideThePageWithItsButtonWholeAtEveryWidth) {
    auto& v = show();
    model->select(AppSection::junk);
    // Long enough to need more than one line, which puts the label and the button in competition
    // for the width.
    const QString longNotice =
        QStringLiteral("Moved 1,204 items to the Trash, but 17 could not be moved because "
                       "they are in use or protected; the rest of the cleanup went on.");
    for (const QString& notice : {QStringLiteral("Cleaned."), longNotice}) {
        model->setLastNotice(notice);
        model->setNoticeAction(NoticeAction{QStringLiteral("Delete now"), [] {}});
        // 1020 by 700 is the view's minimum size. It comes a second time after 1600 by 900, so the
        // toast must also shrink back from a wide layout.
        for (const QSize size : {QSize(1120, 740), QSize(1020, 700), QSize(1600, 900), QSize(1020, 700)}) {
            view->resize(size);
            settle();
            QWidget* toast = v.noticeToast();
            ASSERT_NE(toast, nullptr);
            const QWidget* area = toast->parentWidget();
            // Names the size and the notice in each failure below, as six nested checks per size
            // would otherwise look alike.
            SCOPED_TRACE(
                QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(notice).toStdString());
            EXPECT_TRUE(area->rect().contains(toast->geometry())) << toast->x() << " " << toast->width();
            // Compares the gap on the left with the gap on the right and allows one pixel for an
            // odd remainder. An area of 1000 with a toast of 701 leaves 299, so 149 on the left
            // and 150 on the right.
            EXPECT_LE(std::abs(toast->x() - (area->width() - toast->width() - toast->x())), 1);
            auto* button = toast->findChild<QAbstractButton*>();
            // geometry() is relative to the direct parent, so this check and those on the label
            // need both to be direct children of the toast; a container in between would shift the
            // numbers.
            EXPECT_TRUE(toast->rect().contains(button->geometry()));
            // Lying inside the toast isn't enough, as a squeezed button would pass that; it must
            // also have its full preferred width.
            EXPECT_GE(button->width(), button->sizeHint().width());
            const auto* text = toast->findChild<QLabel*>();
            EXPECT_TRUE(toast->rect().contains(text->geometry()));
            EXPECT_FALSE(text->geometry().intersects(button->geometry()));
            // A wrapped label needs more height as it gets narrower, so the height is checked
            // against the width it really got. A smaller height would cut off lines.
            EXPECT_GE(text->height(), text->heightForWidth(text->width()));
            // The repeated size gives the same file name, so the picture that remains is the one
            // taken after shrinking.
            snapshot(*view, QStringLiteral("mainview-toast-%1x%2-%3.png")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(notice.size() > 20 ? QStringLiteral("long") : QStringLiteral("short")));
        }
    }
}

// Wherever it is shown and however long its text, the toast covers none of the header's figures nor the
// page's bar strip.
TEST_F(MainViewTest, TheToastCoversNoFigureOfThePage) {
    auto& v = show();
    const QString longNotice =
        QStringLiteral("Moved 1,204 items to the Trash, but 17 could not be moved because "
                       "they are in use or protected; the rest of the cleanup went on.");
    // Walks the sections offered for the engine's distribution, so a newly offered section is
    // covered without a change here.
    for (AppSection section : sections(engine.distribution())) {
        if (section == AppSection::overview) {
            continue;
        }
        model->select(section);
        model->setLastNotice(longNotice);
        // The button takes width from the text, so the long notice with an action makes a taller
        // toast and a harder case.
        model->setNoticeAction(NoticeAction{QStringLiteral("Delete now"), [] {}});
        for (const QSize size : {QSize(1120, 740), QSize(1020, 700), QSize(1600, 1000)}) {
            view->resize(size);
            settle();
            SCOPED_TRACE(QStringLiteral("%1 %2x%3")
                             .arg(QString::fromLatin1(toRaw(section)))
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            QWidget* toast = v.noticeToast();
            ASSERT_NE(toast, nullptr);
            QWidget* area = toast->parentWidget();
            EXPECT_TRUE(area->rect().contains(toast->geometry()));
            // Collected again at each size, since what a scaffold shows may depend on the room it
            // has.
            std::vector<QWidget*> figures;
            for (auto* scaffold : v.page()->findChildren<SectionScaffold*>()) {
                // A scaffold may lack some of these parts or keep them hidden. Null and hidden
                // ones are left out, because a hidden widget still has a geometry and could seem
                // to collide.
                for (QWidget* figure : std::initializer_list<QWidget*>{
                         scaffold->glyph(), scaffold->smallTitle(), scaffold->bigText(),
                         scaffold->description(), scaffold->detailLabel(), scaffold->barStrip()}) {
                    if (figure && figure->isVisibleTo(v.page())) {
                        figures.push_back(figure);
                    }
                }
            }
            for (QWidget* figure : figures) {
                // The toast's geometry is in the area's coordinates, so each figure is mapped
                // there first. mapTo needs the area to be an ancestor of the figure, which holds
                // as long as the toast's parent also contains the page.
                const QRect place(figure->mapTo(area, QPoint(0, 0)), figure->size());
                EXPECT_FALSE(place.intersects(toast->geometry()))
                    << figure->metaObject()->className() << " " << place.y() << "+" << place.height()
                    << " toast " << toast->y() << "+" << toast->height();
            }
            // One picture per section, at the smallest size, where toast and figures are closest
            // together.
            if (size == QSize(1020, 700)) {
                snapshot(*view,
                         QStringLiteral("mainview-toast-%1.png").arg(QString::fromLatin1(toRaw(section))));
            }
        }
    }
}

// A toast has no life of its own: it stays while the model holds its notice (the tray panel and the overview
// show the same notice, and a "Delete now" button must not vanish on a timer), follows a replaced notice and
// leaves when the model clears it.
TEST_F(MainViewTest, AToastStaysUntilTheModelClearsItsNotice) {
    auto& v = show();
    model->select(AppSection::junk);
    model->setLastNotice(QStringLiteral("Moved 3 items to the Trash."));
    model->setNoticeAction(NoticeAction{QStringLiteral("Delete now"), [] {}});
    // No settle() comes first: setting the notice on a page other than the overview creates the
    // toast at once.
    QWidget* toast = v.noticeToast();
    ASSERT_NE(toast, nullptr);
    // Nothing counts down towards its leaving.
    for (const QTimer* timer : toast->findChildren<QTimer*>()) {
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    }
    // Sends a made-up hover in and out, which needs no real pointer. Neither may start the toast's
    // leaving or touch the notice in the model.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(toast, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(toast, &leave);
    settle();
    EXPECT_EQ(v.noticeToast(), toast);
    EXPECT_EQ(notice(*model), "Moved 3 items to the Trash.");
    EXPECT_TRUE(model->noticeAction());

    // A new notice replaces the text in the same toast.
    model->setLastNotice(QStringLiteral("Put back “notes.txt”."));
    model->setNoticeAction(std::nullopt);
    settle();
    // Compares pointers: the toast is reused for the new text, not replaced by another one.
    EXPECT_EQ(v.noticeToast(), toast);
    EXPECT_EQ(toast->findChild<QLabel*>()->text().toStdString(), "Put back “notes.txt”.");

    model->setLastNotice(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return v.noticeToast() == nullptr; }));
    // A change of page must not bring back a toast whose notice has been cleared.
    model->select(AppSection::trash);
    settle();
    EXPECT_EQ(v.noticeToast(), nullptr);

    // A toast that leaves because the overview shows the notice itself leaves the notice there.
    model->setLastNotice(QStringLiteral("Cleaned."));
    // The trash page is still selected here, so the new notice gets a toast before the overview
    // takes over.
    ASSERT_NE(v.noticeToast(), nullptr);
    model->select(AppSection::overview);
    settle();
    // A null here says that the view no longer counts a toast as shown; the search by object name
    // after it proves that the widget itself has been deleted.
    EXPECT_EQ(v.noticeToast(), nullptr);
    // The leaving toast is gone with its count.
    EXPECT_TRUE(v.findChildren<QWidget*>(QStringLiteral("noticeToast")).isEmpty());
    // Leaving the page removes the toast but must not clear the notice, which the overview now
    // shows.
    EXPECT_EQ(notice(*model), "Cleaned.");
}

// Every setting reset by a damaged settings file brings the onboarding back; the notice that says so is
// shown once the onboarding has gone and the first scan has started, and stays.
TEST_F(MainViewTest, TheSettingsNoticeIsShownAfterTheOnboarding) {
    TestSupport::TempDir folder;
    // The JSON breaks off after the colon, so it can't be parsed. It has to be on disk before the
    // settings object below is made for that folder.
    TestSupport::writeFile(folder / "settings.json", "{\"onboardingCompleted\": ");
    // Replaces the fixture's settings before make(), so the model starts with the damaged ones.
    settings = std::make_unique<Spacewren::AppSettings>(
        Platform::UserDefaults::standard(folder.path()), [] { return std::vector<std::string>{}; },
        [](const std::vector<std::string>&) {}, home.path());
    make();
    ASSERT_FALSE(settings->onboardingCompleted());
    model->setOnboarding(Onboarding::full);
    auto& v = show();
    // The notice is held back while the onboarding is up, although the settings were already found
    // damaged.
    EXPECT_FALSE(model->lastNotice());
    model->finishOnboarding();
    settle();
    // The header belongs to the pages, so its appearance shows that they have come in after the
    // onboarding.
    ASSERT_TRUE(waitFor([&] { return v.findChild<HeaderView*>() != nullptr; }));
    const QString told =
        QStringLiteral("Spacewren couldn't read its settings, so every setting is back to its "
                       "default; the old ones were saved as settings.json.broken.");
    // The header shows the scan while it runs, then the notice, which the scan left in place.
    EXPECT_EQ(model->lastNotice(), told);
    // Ends the scan without a single result. at(0) throws if no scan was started, so the end of
    // the onboarding must have begun one.
    engine.scanSinks.at(0).send({Wrenbase::ScanEvent::Finished{}});
    engine.scanSinks.at(0).finish();
    ASSERT_TRUE(waitFor([&] { return !model->isScanning(); }));
    settle();
    // The header puts a separator in front of the notice. noticeText() gives the full text and
    // shownNotice() the text as displayed, where a closing ellipsis would mean that it was cut.
    EXPECT_EQ(v.findChild<HeaderView*>()->noticeText(), QStringLiteral("  ·  ") + told);
    // Whole at the default window size.
    EXPECT_FALSE(v.findChild<HeaderView*>()->shownNotice().endsWith(QChar(0x2026)))
        << v.findChild<HeaderView*>()->shownNotice().toStdString();
}

TEST_F(MainViewTest, TheFirstFrameAlreadyShowsTheFirstScan) {
    make();
    // Animations are on so that the check for rolling labels has something to catch; without them
    // a changed text would have no reason to roll.
    settings->setAnimationsEnabled(true);
    // Built by hand because show() settles, and the state before the event loop turns is just what
    // this test looks at.
    view = std::make_unique<MainView>(*model, LaunchArguments{});
    view->resize(1120, 740);
    view->show();
    // Before any turn of the event loop, that is before the first frame is drawn.
    EXPECT_TRUE(model->isScanning());
    auto* header = view->findChild<HeaderView*>();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->showsBusyLine());
    EXPECT_TRUE(header->showsStop());
    EXPECT_TRUE(header->button()->isVisible());
    auto* card = view->findChild<RecommendationCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->currentLook().headline, QStringLiteral("Looking for things you can clear"));
    EXPECT_EQ(card->currentLook().detail,
              QStringLiteral("Measuring every folder in your home. This takes about a minute."));
    // Nothing rolls from an idle text into the first frame.
    for (const ElidedLabel* label : view->findChildren<ElidedLabel*>()) {
        // A label that was first given an idle text and then the scanning text would be rolling by
        // now, so the texts must be right from the start.
        EXPECT_FALSE(label->isRolling()) << label->text().toStdString();
    }
    settle();
}

// The scan shows from the first frame, but its walk waits until that frame is drawn.
TEST_F(MainViewTest, WorkThatWaitsForTheFirstFrameStartsOnceTheWindowIsDrawn) {
    // Counts the paints of the view's widgets.
    struct Paints : QObject {
        // Set before the filter is installed. Until then it is null, and no widget's window()
        // matches it.
        QWidget* window = nullptr;
        int count = 0;
        // Installed on the application, so it sees the events of all widgets, and the window
        // comparison narrows them to this view. The widget check must come before the cast, as
        // other objects pass through here too. It returns false so that the events still reach
        // their targets.
        bool eventFilter(QObject* watched, QEvent* event) override {
            count += event->type() == QEvent::Paint && watched->isWidgetType() &&
                             static_cast<QWidget*>(watched)->window() == window
                         ? 1
                         : 0;
            return false;
        }
    } paints;
    make();
    view = std::make_unique<MainView>(*model, LaunchArguments{});
    view->resize(1120, 740);
    paints.window = view.get();
    qApp->installEventFilter(&paints);
    view->show();
    EXPECT_TRUE(model->isScanning());
    // Empty means the callback hasn't run, which a plain number could not tell apart from a run
    // with no paints.
    std::optional<int> paintsBefore;
    // Stores the count at the moment the callback runs. Had it run before the first paint, the
    // value would be 0 and the check below would fail.
    FirstFrame::whenDrawn([&] { paintsBefore = paints.count; });
    // Registering must not run the callback on the spot, even though the view is already shown.
    EXPECT_FALSE(paintsBefore);
    ASSERT_TRUE(waitFor([&] { return paintsBefore.has_value(); }));
    EXPECT_GT(*paintsBefore, 0);
    // Once the frame is drawn the hold is released, so later work doesn't wait.
    EXPECT_FALSE(FirstFrame::isHeld());
    qApp->removeEventFilter(&paints);
    settle();
}

TEST_F(MainViewTest, TheStartTaskStartsMonitorsAndTheFirstScanOnlyWhenNeeded) {
    auto& v = show();
    EXPECT_TRUE(model->hasMonitor());
    // The engine gets one sink per started scan, so the size of this list is the number of scans
    // so far.
    EXPECT_EQ(engine.scanSinks.size(), 1u);

    // Shown again after a close, with results: no second scan, monitors once.
    model->stopWork();
    // With the scan stopped and a result in place, showing the view again has no reason to scan;
    // otherwise a running scan could hide a wrong second start.
    model->setCategories({{Wrenbase::Category::apps, 5}});
    v.hide();
    v.show();
    settle();
    EXPECT_EQ(engine.scanSinks.size(), 1u);

    // With an onboarding shown, the first scan waits for its end.
    ModelFixture::model.reset();
    view.reset();
    make();
    // Set before show(), because the decision to start the first scan falls when the view is
    // shown.
    model->setOnboarding(Onboarding::full);
    auto& onboarding = show();
    EXPECT_TRUE(model->hasMonitor());
    // The engine outlives the first model, so this one sink is still the scan from the start of
    // the test; the new view has added none.
    EXPECT_EQ(engine.scanSinks.size(), 1u);
    EXPECT_FALSE(onboarding.showsPages());
}

TEST_F(MainViewTest, TheOnboardingCardCoversTheWindowAndBurnsAwayWhenItEnds) {
    make();
    model->setOnboarding(Onboarding::accessOnly);
    auto& v = show({}, true);
    ASSERT_NE(v.onboardingCard(), nullptr);
    // The card's size depends on the kind of onboarding: 820 by 470 for the access step alone, and
    // 820 by 560 for the full one further down.
    EXPECT_EQ(v.onboardingCard()->size(), QSize(820, 470));
    EXPECT_EQ(v.onboardingCard()->findChild<OnboardingFlow*>()->step(), OnboardingFlow::Step::access);
    EXPECT_FALSE(v.showsPages());
    EXPECT_EQ(v.page(), nullptr);
    snapshot(*view, "mainview-onboarding.png");

    // Finishing: pages come in under a burning card that lets clicks through.
    model->finishOnboarding();
    EXPECT_TRUE(v.showsPages());
    // The card still exists but is hidden, and the dissolve draws its picture as it burns.
    EXPECT_FALSE(v.onboardingCard()->isVisible());
    auto* burn = v.findChild<PixelDissolve*>("onboardingBurn");
    ASSERT_NE(burn, nullptr);
    // The pages are usable during the burn, so the dissolve on top of them has to let the mouse
    // through.
    EXPECT_TRUE(burn->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The view remembers the ended onboarding until the burn is over, though the model has already
    // finished it. The end of the test checks that it is cleared then.
    EXPECT_EQ(v.shownOnboarding(), Onboarding::accessOnly);

    // Asked again while it burns: an intact card that stays.
    model->setOnboarding(Onboarding::full);
    // The new request cancels the burn in progress, not just hides it: the progress goes back to
    // 0, the pages go away and the dissolve is removed.
    EXPECT_EQ(v.burn(), 0);
    EXPECT_FALSE(v.showsPages());
    ASSERT_NE(v.onboardingCard(), nullptr);
    EXPECT_TRUE(v.onboardingCard()->isVisible());
    EXPECT_EQ(v.onboardingCard()->size(), QSize(820, 560));
    EXPECT_EQ(v.findChild<PixelDissolve*>("onboardingBurn"), nullptr);

    // Ended again: gone once the burn is done.
    model->setOnboarding(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return v.onboardingCard() == nullptr; }));
    EXPECT_FALSE(v.shownOnboarding());
    EXPECT_TRUE(v.showsPages());
}

// The welcome step's drive glyph scans on and on: each of its frames repaints inside the card, so nothing
// around it may draw the card again per frame. The card's shadow is an image made once, not a graphics
// effect.
TEST_F(MainViewTest, TheWelcomeStepsScanningGlyphRepaintsWithoutRedrawingTheCardOrItsShadow) {
    make();
    model->setOnboarding(Onboarding::full);
    auto& v = show({}, true);
    QWidget* card = v.onboardingCard();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->findChild<OnboardingFlow*>()->step(), OnboardingFlow::Step::welcome);
    PixelGlyph* glyph = nullptr;
    // Picks a glyph by its running clock, since the card may hold still ones that would never
    // paint again by themselves.
    for (PixelGlyph* candidate : card->findChildren<PixelGlyph*>()) {
        glyph = candidate->isClockRunning() ? candidate : glyph;
    }
    ASSERT_NE(glyph, nullptr) << "no glyph animates on the welcome step";
    auto* shadow = v.findChild<DropShadow*>();
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->isVisible());
    // The card's fade-in is over: its opacity effect goes with it.
    ASSERT_TRUE(waitFor([&] { return card->graphicsEffect() == nullptr && shadow->renders() > 0; }));
    // Taken after the fade-in and the first drawing of the shadow, so what the fade itself causes
    // doesn't count against the frames below.
    const int rendered = shadow->renders();

    // Frames counted as the glyph paints them.
    struct PaintCounter : QObject {
        int paints = 0;
        // Installed on the glyph alone, so no check of the watched object is needed. Returning
        // false lets the glyph go on painting.
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    glyph->installEventFilter(&counter);
    // After twelve paints, a shadow rendered anew per frame would have raised its count well above
    // the one taken before.
    ASSERT_TRUE(waitFor([&] { return counter.paints >= 12; })) << counter.paints;
    glyph->removeEventFilter(&counter);
    EXPECT_TRUE(glyph->isClockRunning());

    // Starts at the glyph and climbs to the top, because an effect on any ancestor would make Qt
    // draw that ancestor's whole content again whenever the glyph repaints.
    for (QWidget* around = glyph; around != nullptr; around = around->parentWidget()) {
        EXPECT_EQ(around->graphicsEffect(), nullptr)
            << around->metaObject()->className() << " " << around->objectName().toStdString();
    }
    // Made once for the card's one size, and drawn from that image at every frame after.
    EXPECT_EQ(rendered, 1);
    EXPECT_EQ(shadow->renders(), rendered);
}

TEST_F(MainViewTest, AnOnboardingStepArgumentChoosesTheFirstStep) {
    make();
    model->setOnboarding(Onboarding::full);
    LaunchArguments arguments;
    // A full onboarding otherwise opens on the welcome step, so ready can only come from the
    // argument.
    arguments.onboardingStep = OnboardingFlow::Step::ready;
    auto& v = show(arguments);
    EXPECT_EQ(v.onboardingCard()->findChild<OnboardingFlow*>()->step(), OnboardingFlow::Step::ready);
}

TEST_F(MainViewTest, TheMenuPreviewShowsThePanelAndNeverTheOnboardingCard) {
    make();
    // An onboarding is already waiting when the view is built, which shows that the preview takes
    // precedence over it.
    model->setOnboarding(Onboarding::full);
    LaunchArguments arguments;
    arguments.menuPreview = true;
    auto& v = show(arguments);
    EXPECT_EQ(v.onboardingCard(), nullptr);
    EXPECT_FALSE(v.showsPages());
    auto* panel = v.findChild<MenuBarView*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    model->setOnboarding(std::nullopt);
    // Cleared first so that this is a real change in the model, which must not bring up a card
    // later on either.
    model->setOnboarding(Onboarding::accessOnly);
    EXPECT_EQ(v.onboardingCard(), nullptr);
    // The same pointer as before: the panel isn't rebuilt when the onboarding changes.
    EXPECT_EQ(v.findChild<MenuBarView*>(), panel);
    snapshot(*view, "mainview-menu-preview.png");
}

TEST_F(MainViewTest, TheCleanupReportIsASheetThatEveryDismissalClears) {
    auto& v = show();
    CleanupSummary summary;
    summary.id = QUuid::createUuid();
    summary.freed = 2'000'000'000;
    // The figures agree with each other: 10 GB free before and 2 GB freed make 12 GB free after.
    summary.freeBefore = 10'000'000'000;
    summary.freeAfter = 12'000'000'000;
    summary.capacity = 500'000'000'000;
    summary.items = {{"/a", "/a", 2'000'000'000, ItemReport::Outcome::deleted, {}}};
    model->setCleanupSummary(summary);
    settle();
    ASSERT_NE(v.cleanupReportSheet(), nullptr);
    EXPECT_TRUE(v.cleanupReportSheet()->isVisible());
    snapshot(*v.cleanupReportSheet(), "mainview-cleanup-report.png");

    // Escape closes it and forgets the report.
    QTest::keyClick(v.cleanupReportSheet(), Qt::Key_Escape);
    settle();
    // Closing the sheet must clear the model as well, or the report would still count as open.
    EXPECT_FALSE(model->cleanupSummary());
    EXPECT_EQ(v.cleanupReportSheet(), nullptr);

    // Done, through the model, closes it.
    model->setCleanupSummary(summary);
    // The same summary, id included, is set a second time and must open a sheet again; a dismissed
    // report isn't remembered by its id.
    settle();
    // Looked up afresh, since the sheet closed with Escape is gone.
    auto* sheet = v.findChild<CleanupSummarySheet*>();
    ASSERT_NE(sheet, nullptr);
    sheet->doneButton()->click();
    settle();
    EXPECT_FALSE(model->cleanupSummary());
    EXPECT_EQ(v.cleanupReportSheet(), nullptr);
}

TEST_F(MainViewTest, TheWindowsEmptyTrashDialogFollowsTheModelAndEndsWithTheReport) {
    auto& v = show();
    // Comes before the request, as the dialog's question names the size of the Trash.
    model->setCategories({{Wrenbase::Category::trash, 3'000'000'000}});
    model->setConfirmEmptyTrash(true);
    // Presented as soon as the model asks, without a turn of the event loop. ASSERT is needed
    // because the box is used right after.
    ASSERT_TRUE(v.emptyTrashDialog().isPresented());
    EXPECT_EQ(v.emptyTrashDialog().box()->text(), "Empty " + formatBytes(3'000'000'000) + " from the Trash?");
    v.emptyTrashDialog().box()->reject();
    settle();
    // Rejecting the box resets the request in the model, so a later request is a change again and
    // can present the dialog once more.
    EXPECT_FALSE(model->confirmEmptyTrash());
}

TEST_F(MainViewTest, TheWindowHasItsSizesMenusShortcutsAndCommandStates) {
    make();
    // The window brings its own main view, so the fixture's `view` stays empty in this test.
    MainWindow window(*model, {});
    EXPECT_EQ(window.windowTitle(), "Spacewren");
    EXPECT_EQ(window.mainView().minimumSize(), QSize(1020, 700));
    window.show();
    settle();
    EXPECT_EQ(window.mainView().size(), QSize(1120, 740));

    // "Go": every offered section in order, Ctrl+1 … Ctrl+9 on the first nine.
    const QList<QAction*> items = window.goMenu().actions();
    // Stops the test on a wrong count, because the loop and items[4] index by position.
    ASSERT_EQ(items.size(), 16);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Each menu action carries its section as an integer in data(), and the loop checks it
        // against the position in allAppSections.
        const auto section = static_cast<AppSection>(items[i]->data().toInt());
        EXPECT_EQ(section, allAppSections[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Mnemonic::plain(items[i]->text()), title(section));
        // The key codes for the digits follow one another, so i = 0 gives Ctrl+1 and i = 8 gives
        // Ctrl+9; from i = 9 on the expected shortcut is empty.
        EXPECT_EQ(items[i]->shortcut(),
                  i < 9 ? QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)) : QKeySequence());
    }
    // The fifth entry, the one with Ctrl+5.
    items[4]->trigger();
    EXPECT_EQ(model->section(), AppSection::largeFiles);

    EXPECT_EQ(window.rescanAction().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(window.stopAction().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Period));
    // No update feed: the check is never possible.
    EXPECT_FALSE(window.checkForUpdatesAction().isEnabled());

    // Shown, the window started its first scan; stopped, the model is idle: rescan yes, stop no.
    EXPECT_TRUE(model->isScanning());
    // Stopping is followed by a turn of the event loop before the actions are read, while the
    // start of a scan below shows in them at once.
    window.stopAction().trigger();
    settle();
    EXPECT_TRUE(window.rescanAction().isEnabled());
    EXPECT_FALSE(window.stopAction().isEnabled());
    window.rescanAction().trigger();
    EXPECT_TRUE(model->isScanning());
    EXPECT_FALSE(window.rescanAction().isEnabled());
    EXPECT_TRUE(window.stopAction().isEnabled());
    window.stopAction().trigger();
    settle();
    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(window.rescanAction().isEnabled());
    model->setIsWorking(true);
    // Other work blocks a rescan just as a running scan does, although isScanning() is false here.
    EXPECT_FALSE(window.rescanAction().isEnabled());
    model->setIsWorking(false);

    EXPECT_TRUE(window.showWelcomeAction().isEnabled());
    window.showWelcomeAction().trigger();
    EXPECT_EQ(model->onboarding(), Onboarding::full);
    // Disabled while an onboarding is up, so the welcome can't be asked for twice; clearing it in
    // the model enables the action again.
    EXPECT_FALSE(window.showWelcomeAction().isEnabled());
    model->setOnboarding(std::nullopt);
    EXPECT_TRUE(window.showWelcomeAction().isEnabled());
}
