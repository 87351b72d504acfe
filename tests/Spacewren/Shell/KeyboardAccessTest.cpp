// The whole demo driven as a keyboard user and read as a screen reader reads it: every control that takes
// the focus says what it is, every candidate row its name, place, size and tick, and every task is reached
// with keys alone, the focus ring showing where the keys go.
#include "DemoSession.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/ActionFocus.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/Mnemonic.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/PixelDissolve.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Onboarding/OnboardingFlow.h"
#include "Spacewren/Onboarding/StepLayout.h"
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Pages/CandidatesPage.h"
#include "Spacewren/Pages/CloudPage.h"
#include "Spacewren/Pages/DuplicatesPage.h"
#include "Spacewren/Pages/HistoryRow.h"
#include "Spacewren/Pages/QuickTile.h"
#include "Spacewren/Pages/RecommendationCard.h"
#include "Spacewren/Pages/SimulatorRow.h"
#include "Spacewren/Pages/SimulatorsPage.h"
#include "Spacewren/Pages/SystemDataPage.h"
#include "Spacewren/Pages/ToolConfirmation.h"
#include "Spacewren/Pages/UninstallPage.h"
#include "Spacewren/Shell/MainView.h"
#include "Spacewren/Shell/MainWindow.h"
#include "Spacewren/Shell/SidebarRow.h"

#include "Support/App/ScreenReader.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <functional>
#include <optional>

using namespace Spacewren;
using TestSupport::waitUntil;

namespace {

class KeyboardAccess : public DemoSession {
  protected:
    static QString describe(QWidget* widget) {
        if (widget == nullptr) {
            return QStringLiteral("<none>");
        }
        return QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    }

    // `app`'s window, made the active one as a keyboard user has it; none when it never becomes active.
    static MainWindow* activeWindow(SpacewrenApp& app) {
        MainWindow* window = app.mainWindow();
        if (window == nullptr) {
            return nullptr;
        }
        window->activateWindow();
        return QTest::qWaitForWindowActive(window) ? window : nullptr;
    }

    // What a reader hears `widget` named; empty for none.
    static QString nameOf(QWidget* widget) {
        QAccessibleInterface* item = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        return item ? item->text(QAccessible::Name) : QString();
    }

    // The page of type `Page` that `view` shows, itself or inside it.
    template <typename Page> static Page* shownPage(MainView& view) {
        auto* page = view.page()->findChild<Page*>();
        return page != nullptr ? page : qobject_cast<Page*>(view.page());
    }

    // What a screen reader would find wrong on the window: focusable controls without a name or a role,
    // images without a name, candidate rows that are not named check boxes.
    static QStringList problems(QWidget& window) {
        QStringList found;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (!widget->isVisible() || isHiddenFromAccessibility(widget) ||
                (widget->focusPolicy() == Qt::NoFocus && qobject_cast<SidebarRow*>(widget) == nullptr)) {
                continue;
            }
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(widget);
            if (item == nullptr || item->state().invisible) {
                continue;
            }
            if (item->text(QAccessible::Name).trimmed().isEmpty()) {
                found << QStringLiteral("no name: ") + describe(widget);
            }
            if (item->role() == QAccessible::NoRole || item->role() == QAccessible::Client) {
                found << QStringLiteral("no role: ") + describe(widget);
            }
        }
        collectUnnamedImages(QAccessible::queryAccessibleInterface(&window), found);
        for (CandidateListView* list : window.findChildren<CandidateListView*>()) {
            if (!list->isVisible()) {
                continue;
            }
            QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
            for (int i = 0; i < list->listModel().rowCount(); ++i) {
                QAccessibleInterface* row = view->child(i);
                if (row == nullptr || row->role() != QAccessible::CheckBox || !row->state().checkable ||
                    row->text(QAccessible::Name).isEmpty() || row->text(QAccessible::Description).isEmpty()) {
                    found << QStringLiteral("row %1 is not a named check box").arg(i);
                }
            }
        }
        return found;
    }

    static void collectUnnamedImages(QAccessibleInterface* root, QStringList& found) {
        if (root == nullptr || root->state().invisible) {
            return;
        }
        if (root->role() == QAccessible::Graphic && root->text(QAccessible::Name).trimmed().isEmpty()) {
            found << QStringLiteral("unnamed image: ") +
                         (root->object() ? describe(static_cast<QWidget*>(root->object())) : QString());
        }
        for (int i = 0; i < root->childCount(); ++i) {
            collectUnnamedImages(root->child(i), found);
        }
    }
};

// Presses `key` where the keyboard's focus is (an open menu, else the focused control), as a keyboard would.
void press(QWidget& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    target = target != nullptr ? target : QApplication::focusWidget();
    target = target != nullptr ? target : &window;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// Presses Tab until `reached` holds for the focused widget; false after 80 presses.
template <typename Check> bool tabUntil(QWidget& window, Check reached) {
    for (int i = 0; i < 80; ++i) {
        press(window, Qt::Key_Tab);
        if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && reached(focus)) {
            return true;
        }
    }
    return false;
}

// Whether the reader was told of the notice `notice` once among its events from `from` on, and after the last
// focus event there: a focus event after it would cut the reader off.
::testing::AssertionResult toldOnceAfterTheFocus(const QObject* notice, std::size_t from) {
    const auto& events = TestSupport::ScreenReader::events();
    int told = 0;
    std::size_t toldAt = 0;
    std::optional<std::size_t> lastFocus;
    for (std::size_t i = from; i < events.size(); ++i) {
        if (events[i].type == QAccessible::Focus) {
            lastFocus = i;
        }
        if (events[i].object == notice && events[i].type == QAccessible::ObjectShow) {
            ++told;
            toldAt = i;
        }
    }
    if (told != 1) {
        return ::testing::AssertionFailure() << "told " << told << " times";
    }
    if (lastFocus && toldAt < *lastFocus) {
        return ::testing::AssertionFailure()
               << "told at event " << toldAt << ", before the focus at " << *lastFocus;
    }
    return ::testing::AssertionSuccess();
}

// What a reader reads of a notice: its labels, shown.
QStringList noticeWords(QObject* notice) {
    QStringList words;
    std::function<void(QAccessibleInterface*)> collect = [&](QAccessibleInterface* item) {
        if (item == nullptr || item->state().invisible) {
            return;
        }
        if (item->role() == QAccessible::StaticText) {
            words << item->text(QAccessible::Name);
        }
        for (int i = 0; i < item->childCount(); ++i) {
            collect(item->child(i));
        }
    };
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(notice);
    if (root != nullptr && root->role() == QAccessible::Notification) {
        for (int i = 0; i < root->childCount(); ++i) {
            collect(root->child(i));
        }
    }
    return words;
}

// Whether the focus ring shows around `widget` now.
bool ringAround(QWidget& window, QWidget* widget) {
    const std::optional<QRect> ring = FocusRing::ringRect(&window);
    const QRect shown(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    return ring && ring->intersects(shown) && FocusRing::isShown(&window);
}

} // namespace

TEST_F(KeyboardAccess, EveryPageNamesItsControlsAndEveryCandidateRowIsACheckBoxThatTicks) {
    TestSupport::ScreenReader reader;
    auto app = start();
    MainWindow* window = app->mainWindow();
    ASSERT_NE(window, nullptr);
    for (AppSection section : sections(app->model().engine().distribution())) {
        open(*app, section);
        EXPECT_EQ(problems(*window).join(QLatin1Char('\n')).toStdString(), "") << toRaw(section);
    }

    // A sidebar section is a tab, selected while its page shows; a switch says whether it is on.
    SidebarRow* history = window->findChild<SidebarRow*>();
    ASSERT_NE(history, nullptr);
    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(history);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_FALSE(tab->state().checkable);
    EXPECT_EQ(tab->state().selected, history->isChecked());

    // On the junk page, a row's toggle ticks and unticks the item in the model, as a click would.
    open(*app, AppSection::junk);
    CandidateListView* list = nullptr;
    for (CandidateListView* candidate : window->findChildren<CandidateListView*>()) {
        list = candidate->isVisible() ? candidate : list;
    }
    ASSERT_NE(list, nullptr);
    int row = -1;
    for (int i = 0; i < list->listModel().rowCount() && row < 0; ++i) {
        const Wrenbase::CleanupCandidate* item = list->listModel().candidate(i);
        row = item != nullptr && !list->listModel().isLocked(*item) ? i : -1;
    }
    ASSERT_GE(row, 0);
    const std::string id = list->listModel().candidate(row)->id;
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(list)->child(row);
    const bool before = app->model().selection().contains(id);
    EXPECT_EQ(item->state().checked, before);
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_NE(app->model().selection().contains(id), before);
    EXPECT_EQ(item->state().checked, !before);
    EXPECT_GE(TestSupport::ScreenReader::tickChanges(list, row), 1);
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(app->model().selection().contains(id), before);
}

TEST_F(KeyboardAccess, WithKeysAloneAUserOpensHistoryAndSettingsTicksAnItemReachesItsButtonAndTheMenus) {
    FocusRing::install();
    auto app = start();
    MainWindow* window = activeWindow(*app);
    ASSERT_NE(window, nullptr);
    AppModel& model = app->model();

    // Tab reaches the sidebar at the selected section, with the ring around it.
    ASSERT_TRUE(
        tabUntil(*window, [](QWidget* focus) { return qobject_cast<SidebarRow*>(focus) != nullptr; }));
    auto focused = [] { return qobject_cast<SidebarRow*>(QApplication::focusWidget()); };
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->section(), model.section());
    EXPECT_TRUE(ringAround(*window, focused()));

    // The arrows move within the sidebar; Return opens the section.
    press(*window, Qt::Key_End);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->section(), AppSection::settings);
    press(*window, Qt::Key_Return);
    EXPECT_EQ(model.section(), AppSection::settings);
    press(*window, Qt::Key_Up);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->section(), AppSection::history);
    EXPECT_TRUE(ringAround(*window, focused()));
    press(*window, Qt::Key_Space);
    EXPECT_EQ(model.section(), AppSection::history);

    press(*window, Qt::Key_Home);
    for (int i = 0; i < 20 && focused() != nullptr && focused()->section() != AppSection::junk; ++i) {
        press(*window, Qt::Key_Down);
    }
    ASSERT_NE(focused(), nullptr);
    ASSERT_EQ(focused()->section(), AppSection::junk);
    press(*window, Qt::Key_Return);
    ASSERT_EQ(model.section(), AppSection::junk);
    QTest::qWait(700);
    ASSERT_TRUE(waitUntil([&] {
        const auto lists = window->findChildren<CandidateListView*>();
        return std::any_of(lists.begin(), lists.end(), [](QWidget* list) { return list->isVisible(); });
    }));
    // The offscreen platform lets a window go inactive when a short-lived one of the page's closes.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Tab goes on from the sidebar into the page: its list, where Space ticks the current row.
    QStringList visited;
    ASSERT_TRUE(tabUntil(*window, [&](QWidget* focus) {
        visited << describe(focus) + QLatin1Char(' ') + focus->accessibleName();
        return qobject_cast<CandidateListView*>(focus) != nullptr;
    })) << visited.join(QLatin1Char('\n')).toStdString();
    auto* list = qobject_cast<CandidateListView*>(QApplication::focusWidget());
    ASSERT_TRUE(list->currentIndex().isValid());
    EXPECT_TRUE(ringAround(*window, list));
    press(*window, Qt::Key_Down);
    const Wrenbase::CleanupCandidate* item = list->listModel().candidate(list->currentIndex().row());
    ASSERT_NE(item, nullptr);
    const std::string id = item->id;
    const bool before = model.selection().contains(id);
    press(*window, Qt::Key_Space);
    EXPECT_NE(model.selection().contains(id), before);

    // And on to the page's own buttons, each with the ring.
    ASSERT_TRUE(
        tabUntil(*window, [](QWidget* focus) { return qobject_cast<AccentButton*>(focus) != nullptr; }));
    EXPECT_TRUE(ringAround(*window, QApplication::focusWidget()));

    // F10 opens the first menu; Alt and a letter open the Go menu, whose titles read as written.
    press(*window, Qt::Key_F10);
    ASSERT_FALSE(window->menuBar()->actions().isEmpty());
    EXPECT_EQ(window->menuBar()->activeAction(), window->menuBar()->actions().front());
    press(*window, Qt::Key_Escape);
    press(*window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
    QAction* go = window->goMenu().menuAction();
    const int key = go->text().indexOf(QLatin1Char('&'));
    ASSERT_GE(key, 0);
    press(*window, Qt::Key_A + (go->text()[key + 1].toUpper().unicode() - 'A'), Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return window->goMenu().isVisible(); }));
    QStringList shown;
    for (QAction* action : window->goMenu().actions()) {
        shown << Mnemonic::plain(action->text());
        EXPECT_TRUE(action->isSeparator() || action->text().contains(QRegularExpression("&[^&]")))
            << action->text().toStdString();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("iCloud & backups"))) << shown.join(", ").toStdString();
    press(*window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !window->goMenu().isVisible(); }));
}

TEST_F(KeyboardAccess, TheFocusFollowsCtrlAndADigitAndTabReadsTheOverviewFromTheTop) {
    FocusRing::install();
    auto app = start();
    MainWindow* window = activeWindow(*app);
    ASSERT_NE(window, nullptr);
    AppModel& model = app->model();
    open(*app, AppSection::overview);

    // From the sidebar, Tab meets the header's Rescan before the quick tiles below it.
    ASSERT_TRUE(
        tabUntil(*window, [](QWidget* focus) { return qobject_cast<SidebarRow*>(focus) != nullptr; }));
    QStringList visited;
    ASSERT_TRUE(tabUntil(*window, [&](QWidget* focus) {
        visited << describe(focus) + QLatin1Char(' ') + focus->accessibleName();
        auto* button = qobject_cast<QAbstractButton*>(focus);
        return qobject_cast<QuickTile*>(focus) != nullptr ||
               (button != nullptr && button->text() == QStringLiteral("Rescan"));
    })) << visited.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(qobject_cast<QuickTile*>(QApplication::focusWidget()), nullptr)
        << visited.join(QLatin1Char('\n')).toStdString();

    // Ctrl and a digit open another section; the keyboard on the sidebar goes along to its row.
    ASSERT_TRUE(
        tabUntil(*window, [](QWidget* focus) { return qobject_cast<SidebarRow*>(focus) != nullptr; }));
    press(*window, Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return model.section() != AppSection::overview; }));
    auto* row = qobject_cast<SidebarRow*>(QApplication::focusWidget());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->section(), model.section());
}

TEST_F(KeyboardAccess, TabReachesTheRecommendationsButtonBeforeTheTilesBelowIt) {
    FocusRing::install();
    auto app = start();
    MainWindow* window = activeWindow(*app);
    ASSERT_NE(window, nullptr);
    open(*app, AppSection::overview);
    auto* card = window->findChild<RecommendationCard*>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !card->findChildren<AccentButton*>().isEmpty(); }));
    ASSERT_TRUE(
        tabUntil(*window, [](QWidget* focus) { return qobject_cast<SidebarRow*>(focus) != nullptr; }));
    QStringList visited;
    ASSERT_TRUE(tabUntil(*window, [&](QWidget* focus) {
        visited << describe(focus) + QLatin1Char(' ') + focus->accessibleName();
        return qobject_cast<QuickTile*>(focus) != nullptr || card->isAncestorOf(focus);
    })) << visited.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget()))
        << visited.join(QLatin1Char('\n')).toStdString();
}

TEST_F(KeyboardAccess, AfterAnUninstallAndItsReportTheKeyboardGoesOnAtTheNextApp) {
    FocusRing::install();
    auto app = start();
    MainWindow* window = activeWindow(*app);
    ASSERT_NE(window, nullptr);
    open(*app, AppSection::uninstaller);
    MainView& view = window->mainView();
    auto* page = shownPage<UninstallPage>(view);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->visibleAppRows().size() >= 3; }));
    // An app that can go (not running), chosen as a reader chooses it.
    const std::vector<QWidget*> rows = page->visibleAppRows();
    QString next;
    QString gone;
    for (std::size_t i = 0; i + 1 < rows.size() && next.isEmpty(); ++i) {
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(rows[i]);
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        if (waitUntil([&] { return page->moveButton()->isEnabled(); }, 20000)) {
            gone = nameOf(rows[i]);
            next = nameOf(rows[i + 1]);
        }
    }
    ASSERT_FALSE(next.isEmpty());
    page->moveButton()->setFocus(Qt::TabFocusReason);
    page->uninstall();
    const auto listed = [&](const QString& name) {
        const auto shown = page->visibleAppRows();
        return std::any_of(shown.begin(), shown.end(), [&](QWidget* row) { return nameOf(row) == name; });
    };
    ASSERT_TRUE(waitUntil([&] { return !app->model().isWorking() && !listed(gone); }));
    // The report, when one is shown, is read and closed first.
    if (view.cleanupReportSheet() != nullptr) {
        app->model().setCleanupSummary(std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return view.cleanupReportSheet() == nullptr; }));
    }
    EXPECT_TRUE(waitUntil([&] { return nameOf(QApplication::focusWidget()) == next; }))
        << describe(QApplication::focusWidget()).toStdString() << " "
        << nameOf(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(KeyboardAccess, InTheOnboardingReturnPressesTheFocusedButtonAndAfterItTheKeyboardIsOnThePage) {
    FocusRing::install();
    TestSupport::ScreenReader reader;
    auto app = std::make_unique<SpacewrenApp>(arguments({"--demo", "--onboarding-step=ready"}), services());
    app->showScenes();
    MainWindow* window = activeWindow(*app);
    ASSERT_NE(window, nullptr);
    MainView& view = window->mainView();
    ASSERT_NE(view.onboardingCard(), nullptr);
    auto* flow = view.onboardingCard()->findChild<OnboardingFlow*>();
    ASSERT_NE(flow, nullptr);
    // The keyboard starts on the page's own button; the card is no stop of its own.
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr) << describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(focused->text(), QStringLiteral("Scan my computer"));
    QStringList visited;
    ASSERT_TRUE(tabUntil(*window, [&](QWidget* focus) {
        visited << describe(focus);
        EXPECT_NE(focus, flow);
        auto* button = qobject_cast<QAbstractButton*>(focus);
        return button != nullptr && button->text() == QStringLiteral("Back");
    })) << visited.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ringAround(*window, QApplication::focusWidget()));
    // Return on "Back" goes back, not forward; the step that appears is read after the button the keyboard
    // lands on, with its title.
    const std::size_t pressed = TestSupport::ScreenReader::events().size();
    press(*window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return flow->step() == OnboardingFlow::Step::access; }));
    EXPECT_FALSE(app->model().onboarding() == std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return toldOnceAfterTheFocus(flow->page(), pressed); }))
        << toldOnceAfterTheFocus(flow->page(), pressed).message();
    EXPECT_TRUE(noticeWords(flow->page()).contains(flow->page()->titleLabel()->text()))
        << noticeWords(flow->page()).join(QLatin1Char('|')).toStdString();

    app->model().finishOnboarding();
    ASSERT_TRUE(waitUntil([&] { return view.onboardingCard() == nullptr && view.page() != nullptr; }));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(view.page()->isAncestorOf(focus)) << describe(focus).toStdString();
}

TEST_F(KeyboardAccess, AfterInstallersMoveTheKeyboardStaysInThePageRatherThanTheSidebar) {
    FocusRing::install();
    auto app = start();
    MainWindow* window = activeWindow(*app);
    ASSERT_NE(window, nullptr);
    open(*app, AppSection::installers);
    MainView& view = window->mainView();
    auto* page = shownPage<CandidatesPage>(view);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->actionButton()->isEnabled() && page->items().size() >= 2; }));
    // One installer stays: the keyboard has a row to go on at.
    const auto kept = page->items().front().id;
    if (app->model().selection().contains(kept)) {
        page->toggle(kept);
    }
    ASSERT_TRUE(waitUntil([&] { return page->actionButton()->isEnabled(); }));
    const int before = page->list()->model()->rowCount();
    page->actionButton()->setFocus(Qt::TabFocusReason);
    page->actionButton()->click();
    ASSERT_TRUE(waitUntil([&] {
        if (view.permanentDeletionAlert() != nullptr) {
            app->model().answerPermanentDeletion(true);
        }
        if (view.cleanupReportSheet() != nullptr) {
            app->model().setCleanupSummary(std::nullopt);
        }
        return !app->model().isWorking() && view.cleanupReportSheet() == nullptr &&
               page->list()->model()->rowCount() < before;
    }));
    EXPECT_TRUE(waitUntil([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && page->isAncestorOf(focus);
    })) << describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(qobject_cast<SidebarRow*>(QApplication::focusWidget()), nullptr);
}

// However the report of an action closes, and whether or not the action left rows, the keyboard stays in the
// page: on the rows left, or on the page's heading once nothing is left to act on.
TEST_F(KeyboardAccess, AfterAnActionThatEmptiesThePageOrAReportClosedWithEscapeTheKeyboardStaysInThePage) {
    FocusRing::install();
    enum class Ticks { asOffered, all, allButOne };
    struct Case {
        const char* name;
        AppSection section;
        Ticks ticks;
        bool escape; // the report closed with Escape, else through the model as "Done" closes it
    };
    for (const Case& c : {Case{"installers as offered", AppSection::installers, Ticks::asOffered, false},
                          Case{"all of system junk", AppSection::junk, Ticks::all, false},
                          Case{"report closed with Escape", AppSection::junk, Ticks::allButOne, true}}) {
        SCOPED_TRACE(c.name);
        auto app = start();
        MainWindow* window = activeWindow(*app);
        ASSERT_NE(window, nullptr);
        open(*app, c.section);
        MainView& view = window->mainView();
        auto* page = shownPage<CandidatesPage>(view);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(
            waitUntil([&] { return page->actionButton()->isEnabled() && page->items().size() >= 2; }));
        for (const auto& item : page->items()) {
            const bool wanted =
                c.ticks == Ticks::all || (c.ticks == Ticks::allButOne && item.id != page->items().front().id);
            if (c.ticks != Ticks::asOffered && app->model().selection().contains(item.id) != wanted) {
                page->toggle(item.id);
            }
        }
        ASSERT_TRUE(waitUntil([&] { return page->actionButton()->isEnabled(); }));
        page->actionButton()->setFocus(Qt::TabFocusReason);
        page->actionButton()->click();
        bool reported = false;
        ASSERT_TRUE(waitUntil([&] {
            if (view.permanentDeletionAlert() != nullptr) {
                app->model().answerPermanentDeletion(true);
            }
            if (QDialog* sheet = view.cleanupReportSheet(); sheet != nullptr && !app->model().isWorking()) {
                reported = true;
                if (c.escape) {
                    QTest::keyClick(sheet, Qt::Key_Escape);
                } else {
                    app->model().setCleanupSummary(std::nullopt);
                }
            }
            return !app->model().isWorking() && view.cleanupReportSheet() == nullptr &&
                   (reported || !c.escape);
        }));
        const bool emptied = c.ticks != Ticks::allButOne;
        // The window's own focus: the offscreen platform gives no window back its activation after a dialog
        // as a window manager does.
        const auto settled = [&] {
            QWidget* focus = window->focusWidget();
            if (focus == nullptr || !page->isAncestorOf(focus)) {
                return false;
            }
            return emptied ? focus == page->scaffold()->bigText() : focus == page->list();
        };
        EXPECT_TRUE(waitUntil(settled)) << describe(window->focusWidget()).toStdString() << " "
                                        << nameOf(window->focusWidget()).toStdString();
        EXPECT_EQ(page->list()->model()->rowCount() == 0, emptied);
        EXPECT_EQ(qobject_cast<SidebarRow*>(window->focusWidget()), nullptr);
    }
}

// An action pressed with the keyboard: while its work runs the keyboard stays in the page (a reader there
// hears no sidebar tab), once it is over it is on a control of the page, never nowhere, and the notice of
// its outcome is told once, after the keyboard settled. The toast's own button acts for the page.
TEST_F(KeyboardAccess, WhileAnActionRunsAndAfterItTheKeyboardStaysInThePageAndItsNoticeIsToldAfterIt) {
    FocusRing::install();
    enum class Action { junkRemoval, duplicatesMove, toastsDeleteNow };
    struct Case {
        const char* name;
        Action action;
    };
    for (const Case& c : {Case{"a system junk removal", Action::junkRemoval},
                          Case{"duplicates' move", Action::duplicatesMove},
                          Case{"the toast's Delete now", Action::toastsDeleteNow}}) {
        SCOPED_TRACE(c.name);
        TestSupport::ScreenReader reader;
        auto app = start();
        MainWindow* window = activeWindow(*app);
        ASSERT_NE(window, nullptr);
        MainView& view = window->mainView();
        // The report and the question of a removal, answered as a user answers them.
        const auto answered = [&] {
            if (view.permanentDeletionAlert() != nullptr) {
                app->model().answerPermanentDeletion(true);
            }
            if (view.cleanupReportSheet() != nullptr && !app->model().isWorking()) {
                app->model().setCleanupSummary(std::nullopt);
            }
            return !app->model().isWorking() && view.permanentDeletionAlert() == nullptr &&
                   view.cleanupReportSheet() == nullptr;
        };
        QAbstractButton* button = nullptr;
        if (c.action == Action::duplicatesMove) {
            open(*app, AppSection::duplicates);
            auto* page = shownPage<DuplicatesPage>(view);
            ASSERT_NE(page, nullptr);
            if (page->findButton() != nullptr) {
                page->findButton()->click();
            }
            ASSERT_TRUE(waitUntil([&] { return page->moveButton()->isEnabled(); }));
            button = page->moveButton();
        } else {
            open(*app, c.action == Action::junkRemoval ? AppSection::junk : AppSection::installers);
            auto* page = shownPage<CandidatesPage>(view);
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(waitUntil([&] { return page->actionButton()->isEnabled(); }));
            button = page->actionButton();
            if (c.action == Action::toastsDeleteNow) {
                // The installers moved to the Trash: the toast offers to delete them now.
                button->click();
                QAbstractButton* deleteNow = nullptr;
                ASSERT_TRUE(waitUntil([&] {
                    deleteNow =
                        view.noticeToast() ? view.noticeToast()->findChild<QAbstractButton*>() : nullptr;
                    return answered() && deleteNow != nullptr && deleteNow->isVisible() &&
                           deleteNow->isEnabled();
                }));
                button = deleteNow;
            }
        }
        QWidget* page = view.page();
        const QString noticeBefore = app->model().lastNotice().value_or(QString());
        QStringList strayFocus;
        // Watched for as long as this case lasts, however it ends.
        QObject watch;
        QObject::connect(qApp, &QApplication::focusChanged, &watch, [&](QWidget*, QWidget* now) {
            if (qobject_cast<SidebarRow*>(now) != nullptr) {
                strayFocus << describe(now);
            }
        });
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        // As for a user who came there with keys: the ring shows, and Space presses the button.
        FocusRing::setShown(window, true);
        const std::size_t pressed = TestSupport::ScreenReader::events().size();
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] {
            return answered() && app->model().lastNotice().value_or(QString()) != noticeBefore;
        })) << noticeBefore.toStdString()
            << " | " << app->model().lastNotice().value_or(QString()).toStdString() << " | "
            << app->model().isWorking() << " | " << describe(window->focusWidget()).toStdString();
        const auto settled = [&] {
            QWidget* focus = window->focusWidget();
            return focus != nullptr && page->isAncestorOf(focus) && focus->isVisible();
        };
        EXPECT_TRUE(waitUntil(settled)) << describe(window->focusWidget()).toStdString();
        EXPECT_TRUE(strayFocus.isEmpty()) << strayFocus.join(QLatin1Char(' ')).toStdString();
        ASSERT_NE(view.noticeToast(), nullptr);
        EXPECT_TRUE(waitUntil([&] { return toldOnceAfterTheFocus(view.noticeToast(), pressed); }))
            << toldOnceAfterTheFocus(view.noticeToast(), pressed).message();
        EXPECT_TRUE(noticeWords(view.noticeToast()).contains(*app->model().lastNotice()))
            << noticeWords(view.noticeToast()).join(QLatin1Char('|')).toStdString();
    }
}

// A tool page's own actions (deleting simulators, removing iCloud downloads, deleting snapshots) run outside
// the model's working flag that the window watches. After one, and after its confirmation either way, the
// keyboard stays on the page's rows: on the row that took the place of the one that went, on the one above
// when the last went, on the row acted on while it stays.
TEST_F(KeyboardAccess, AfterAToolPagesOwnActionTheKeyboardGoesOnAtTheNextRow) {
    FocusRing::install();
    struct Case {
        const char* name;
        AppSection section;
        // The row acted on: a simulator's or a part's identifier, or a download's name.
        std::string acted;
        bool confirmed;
        // The row the keyboard goes on at; empty for the button that asked, when nothing was done.
        std::string next;
    };
    for (const Case& c :
         {Case{"a simulator amid others", AppSection::simulators, "D3", true, "D4"},
          Case{"the last simulator", AppSection::simulators, "R3", true, "R2"},
          Case{"a deletion cancelled", AppSection::simulators, "D3", false, ""},
          Case{"an iCloud download", AppSection::cloud, "Photos 2019.zip", true, "Photos 2019.zip"},
          Case{"the snapshots", AppSection::systemData, "snapshots", true, "snapshots"}}) {
        SCOPED_TRACE(c.name);
        TestSupport::ScreenReader reader;
        auto app = start();
        MainWindow* window = activeWindow(*app);
        ASSERT_NE(window, nullptr);
        open(*app, c.section);
        MainView& view = window->mainView();
        auto* simulators = shownPage<SimulatorsPage>(view);
        auto* cloud = shownPage<CloudPage>(view);
        auto* systemData = shownPage<SystemDataPage>(view);
        // The control the keyboard takes in the row `key`, as the page shows it now.
        const auto rowControl = [&](const std::string& key) -> QWidget* {
            if (simulators != nullptr) {
                for (SimulatorRow* row : simulators->rows()) {
                    if (row->values().identifier == key) {
                        return row->checkBox();
                    }
                }
            } else if (cloud != nullptr) {
                for (CloudPage::SelectableRow* row : cloud->downloadRows()) {
                    if (row->title() == QString::fromStdString(key)) {
                        return row->checkBox();
                    }
                }
            } else if (systemData != nullptr) {
                for (QAbstractButton* button : systemData->rowButtons(key)) {
                    if (button->text() == QStringLiteral("Delete snapshots")) {
                        return button;
                    }
                }
            }
            return nullptr;
        };
        const auto working = [&] {
            return simulators != nullptr ? simulators->isWorking()
                   : cloud != nullptr    ? cloud->working()
                                         : systemData->isWorking() || systemData->isMeasuring();
        };
        QAbstractButton* button = nullptr;
        if (simulators != nullptr) {
            ASSERT_TRUE(waitUntil([&] { return simulators->rows().size() >= 7 && !working(); }));
            app->model().setSimulatorSelection({c.acted});
            button = simulators->deleteButton();
        } else if (cloud != nullptr) {
            ASSERT_TRUE(waitUntil([&] { return cloud->downloadRows().size() >= 3 && !working(); }));
            ASSERT_NE(rowControl(c.acted), nullptr);
            cloud->toggleDownload(
                static_cast<CloudPage::SelectableRow*>(rowControl(c.acted)->parentWidget())->path());
            button = cloud->removeButton();
        } else {
            ASSERT_NE(systemData, nullptr);
            ASSERT_TRUE(waitUntil([&] { return !working() && rowControl(c.acted) != nullptr; }));
            button = qobject_cast<QAbstractButton*>(rowControl(c.acted));
        }
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
        const QString actedName = nameOf(rowControl(c.acted));
        button->setFocus(Qt::TabFocusReason);
        const std::size_t pressed = TestSupport::ScreenReader::events().size();
        button->click();
        const auto confirmation = [&]() -> QMessageBox* {
            return simulators != nullptr ? simulators->confirmation()
                   : cloud != nullptr    ? cloud->confirmation()
                                         : systemData->confirmation();
        };
        ASSERT_TRUE(waitUntil([&] { return confirmation() != nullptr && confirmation()->isVisible(); }));
        if (c.confirmed) {
            acceptToolConfirmation(confirmation());
        } else {
            QTest::keyClick(confirmation(), Qt::Key_Escape);
        }
        ASSERT_TRUE(waitUntil([&] { return confirmation() == nullptr; }));
        // The action's outcome shown: its notice, and the rows it took gone.
        ASSERT_TRUE(waitUntil([&] {
            const bool noticed = simulators != nullptr ? simulators->notice().has_value()
                                 : cloud != nullptr    ? cloud->notice().has_value()
                                                       : systemData->notice().has_value();
            return !working() && (noticed || !c.confirmed) &&
                   (c.acted == c.next || !c.confirmed || rowControl(c.acted) == nullptr);
        }));
        // The window's own focus: the offscreen platform gives no window back its activation after a dialog
        // as a window manager does.
        const auto landed = [&] {
            QWidget* focus = window->focusWidget();
            return focus != nullptr && focus == (c.next.empty() ? button : rowControl(c.next));
        };
        EXPECT_TRUE(waitUntil(landed)) << describe(window->focusWidget()).toStdString() << " "
                                       << nameOf(window->focusWidget()).toStdString();
        if (!c.next.empty() && c.next == c.acted) {
            EXPECT_EQ(nameOf(window->focusWidget()), actedName);
        }
        EXPECT_EQ(qobject_cast<SidebarRow*>(window->focusWidget()), nullptr);
        // The outcome in the bar is told once, after the keyboard settled, in its own words; nothing is told
        // when nothing was done.
        auto* bar = view.page()->findChild<PageBar*>();
        ASSERT_NE(bar, nullptr);
        QWidget* note = bar->note();
        if (c.confirmed) {
            EXPECT_TRUE(waitUntil([&] { return toldOnceAfterTheFocus(note, pressed); }))
                << toldOnceAfterTheFocus(note, pressed).message();
            EXPECT_EQ(noticeWords(note), QStringList{bar->note()->text()});
        } else {
            QTest::qWait(100);
            EXPECT_FALSE(toldOnceAfterTheFocus(note, pressed));
        }
    }
}

TEST_F(KeyboardAccess, AfterHistorysPutBackTheKeyboardGoesOnAtTheNextRowInThePage) {
    FocusRing::install();
    auto app = start();
    MainWindow* window = activeWindow(*app);
    ASSERT_NE(window, nullptr);
    MainView& view = window->mainView();
    // The installers moved to the Trash: History then offers to put each back.
    open(*app, AppSection::installers);
    auto* installers = shownPage<CandidatesPage>(view);
    ASSERT_NE(installers, nullptr);
    ASSERT_TRUE(waitUntil([&] { return installers->actionButton()->isEnabled(); }));
    installers->actionButton()->click();
    ASSERT_TRUE(waitUntil([&] {
        if (view.cleanupReportSheet() != nullptr) {
            app->model().setCleanupSummary(std::nullopt);
        }
        return !app->model().isWorking() && view.cleanupReportSheet() == nullptr;
    }));
    open(*app, AppSection::history);
    QWidget* page = view.page();
    ASSERT_NE(page, nullptr);
    const auto putBackButtons = [&] {
        QStringList names;
        for (HistoryRow* row : page->findChildren<HistoryRow*>()) {
            if (row->putBackButton() != nullptr && row->putBackButton()->isVisible()) {
                names << nameOf(row->putBackButton());
            }
        }
        return names;
    };
    // Two items to put back at least: one to press, one for the keyboard to go on at.
    ASSERT_TRUE(waitUntil([&] { return putBackButtons().size() >= 2; })) << putBackButtons().size();

    // Tab reaches a "Put back"; Space presses it.
    QStringList visited;
    ASSERT_TRUE(tabUntil(*window, [&](QWidget* focus) {
        visited << describe(focus) + QLatin1Char(' ') + nameOf(focus);
        return putBackButtons().contains(nameOf(focus)) && page->isAncestorOf(focus);
    })) << visited.join(QLatin1Char('\n')).toStdString();
    QWidget* pressed = QApplication::focusWidget();
    EXPECT_TRUE(ringAround(*window, pressed));
    const QString gone = nameOf(pressed);
    const std::vector<QWidget*> stops = tabStops(page);
    const auto at = std::find(stops.begin(), stops.end(), pressed);
    ASSERT_NE(at, stops.end());
    const QString next = at + 1 != stops.end() ? nameOf(*(at + 1)) : QString();
    press(*window, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !putBackButtons().contains(gone); })) << gone.toStdString();

    // The keyboard is on the control after the one that went (the next row's "Put back"), or on the page's
    // first when none came after it: in the page, not on the sidebar and not nowhere.
    const auto settled = [&] {
        QWidget* focus = QApplication::focusWidget();
        const std::vector<QWidget*> now = tabStops(page);
        if (focus == nullptr || !page->isAncestorOf(focus)) {
            return false;
        }
        return next.isEmpty() ? !now.empty() && focus == now.front() : nameOf(focus) == next;
    };
    EXPECT_TRUE(waitUntil(settled)) << describe(QApplication::focusWidget()).toStdString() << " "
                                    << nameOf(QApplication::focusWidget()).toStdString() << "; expected "
                                    << next.toStdString();
    EXPECT_EQ(qobject_cast<SidebarRow*>(QApplication::focusWidget()), nullptr);
    // The ring follows once the rebuilt page is shown.
    EXPECT_TRUE(waitUntil([&] { return ringAround(*window, QApplication::focusWidget()); }));
}
