/*
 * Shows the Trash's size and recent entries and keeps them in step with the model. The constructor
 * builds the bar, the note and the content area once, then connects the model's signals to
 * refresh, which sets the texts and buttons and picks one Content case. showContent rebuilds the
 * body only when that case or the list's key differs from what is shown. List rows come in batches
 * from fillMore, which reads the copy of the entries that makeList took. User actions go to the
 * model, and the page changes when its signals arrive.
 */
#include "Spacewren/Pages/TrashPage.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionLabel.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Design/WrappingLabel.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/GrantAccessAction.h"
#include "Spacewren/Pages/HistoryRow.h"
#include "Spacewren/Pages/OpenTrashInFinder.h"
#include "Spacewren/Pages/PageContent.h"
#include "Spacewren/Pages/PageScrollArea.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Spacewren {

namespace {

// The first control inside `root` that Tab stops at, in the order it was made.
QWidget* firstControl(QWidget* root) {
    if (root == nullptr) {
        return nullptr;
    }
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // isHidden is asked, not isVisible: a control whose parents are not on screen yet can
        // still count, while one hidden on its own is passed over.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden()) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

namespace {

constexpr std::uint32_t trashHex = 0xE5484D;

} // namespace

TrashPage::TrashPage(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    // Read once for the bar: in the other edition emptyButton_ stays null, so refresh has to test
    // it before use.
    const bool direct = model_.engine().distribution() == Wrenbase::Distribution::direct;
    bar_ = new PageBar(
        direct ? tr("Emptying deletes these files for good. Until then you can put them back from "
                    "Finder.")
               : tr("Empty the Trash from the Dock: right-click the Trash and choose Empty Trash."),
        hexColor(trashHex));
    auto* open = new PillButton(tr("Open in Finder"));
    connect(open, &QAbstractButton::clicked, this, [this] { openTrashInFinder(model_); });
    openButton_ = open;
    bar_->addButton(openButton_);
    if (direct) {
        auto* empty = new AccentButton(tr("Empty Trash"), trashHex);
        connect(empty, &QAbstractButton::clicked, this, &TrashPage::askToEmptyTrash);
        emptyButton_ = empty;
        bar_->addButton(emptyButton_);
    }

    content_ = new PageContent;
    // Said before emptying, not only after: the Trash folders emptying leaves alone, and why.
    leftAloneNote_ = new WrappingLabel(QString(), systemFont(12), Theme::text());
    leftAloneNote_->setContentsMargins(28, 8, 28, 0);
    // The texts name folders and items, and plain text keeps characters such as < in a name from
    // being read as markup.
    leftAloneNote_->setTextFormat(Qt::PlainText);
    leftAloneNote_->setVisible(false);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(leftAloneNote_);
    column->addWidget(content_, 1);
    scaffold_ = new SectionScaffold(AppSection::trash, std::nullopt, 0, std::nullopt, false, 0, body, bar_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    // Each signal stands for something refresh may read. Several can follow one action; the
    // repeats cost little, since showContent returns early when the body would stay the same.
    for (auto signal :
         {&AppModel::categoriesChanged, &AppModel::hasAccessChanged, &AppModel::isScanningChanged,
          &AppModel::isWorkingChanged, &AppModel::historyChanged, &AppModel::restorableChanged,
          &AppModel::historyLimitChanged, &AppModel::cleanTickChanged, &AppModel::trashLeftAloneChanged,
          &AppModel::partialChanged}) {
        connect(&model_, signal, this, &TrashPage::refresh);
    }
    refresh();
    // Asked for after the first refresh, so the page already has a body; a change in the answer
    // comes back through trashLeftAloneChanged, connected above.
    model_.refreshTrashLeftAlone();
}

std::vector<Wrenbase::DeletionLogEntry>
TrashPage::recentlyTrashed(const std::vector<Wrenbase::DeletionLogEntry>& history,
                           const std::unordered_set<Wrenbase::DeletionLogEntry>& restorable,
                           Wrenbase::Date now) {
    // The window of 2'592'000 seconds is 30 days of 86'400 seconds. The comparison below is
    // strict, so an entry dated exactly at the cut-off is left out.
    const Wrenbase::Date cutOff = now - recentWindow;
    std::vector<Wrenbase::DeletionLogEntry> recent;
    for (const auto& entry : history) {
        // The log alone is not enough: an entry still marked as trashed drops out once the model
        // no longer holds it as restorable.
        if (entry.date > cutOff && entry.status == Wrenbase::LogStatus::trashed &&
            entry.mode == Wrenbase::LogMode::trash && restorable.contains(entry)) {
            recent.push_back(entry);
        }
    }
    return recent;
}

// Absent and zero differ: absent means the model has no figure for the Trash, zero is a measured
// figure. refresh picks different contents for the two.
std::optional<std::int64_t> TrashPage::trashBytes() const {
    const auto& categories = model_.categories();
    const auto trash = categories.find(Wrenbase::Category::trash);
    if (trash == categories.end()) {
        return std::nullopt;
    }
    return trash->second;
}

// False during a scan, so that the headline can say it is measuring, and false in the other
// edition, which falls through to the "not measured" content with a text of its own.
bool TrashPage::trashHidden() const {
    return model_.engine().distribution() == Wrenbase::Distribution::direct && !model_.hasAccess() &&
           !model_.isScanning();
}

void TrashPage::putBack(const Wrenbase::DeletionLogEntry& entry) {
    // The model posts the outcome and reloads the history, which takes the row away.
    model_.putBack(entry);
}

void TrashPage::showOlder() {
    // The limit goes up before the reload, so that the reload works with the new one.
    model_.setHistoryLimit(model_.historyLimit() + AppModel::historyPageStep);
    model_.reloadHistory();
}

void TrashPage::askToEmptyTrash() {
    // Only sets a flag on the model; nothing is deleted by this call.
    model_.setConfirmEmptyTrash(true);
}

void TrashPage::refresh() {
    const std::optional<std::int64_t> bytes = trashBytes();
    QString headline;
    // A known figure goes first even while a scan runs, so the size stays on show instead of
    // giving way to the measuring text.
    if (bytes) {
        headline = formatBytes(*bytes);
    } else if (model_.isScanning()) {
        headline = tr("Measuring…");
    } else if (trashHidden()) {
        headline = tr("No access");
    } else {
        headline = tr("Not visible");
    }
    scaffold_->setHeadline(headline, static_cast<double>(bytes.value_or(0)));
    scaffold_->setDetail(bytes && *bytes >= 1
                             ? std::optional(tr("Emptying the Trash gives this space back to macOS."))
                             : std::nullopt);
    scaffold_->setScanning(model_.isScanning() && !bytes);
    scaffold_->setBurst(static_cast<int>(model_.cleanTick()));

    // With a partial figure, 0 bytes does not prove the Trash empty. Such a zero passes the first
    // four cases below and ends at the list, or at the hint to open Finder when there are no
    // recent entries, and the Empty button stays available unless the model is working.
    const bool partial = model_.partial().count(Wrenbase::Category::trash) > 0;
    const QStringList& leftAlone = model_.trashLeftAlone();
    if (bytes && *bytes == 0 && !partial && !leftAlone.isEmpty()) {
        // Nothing that emptying deletes, beside a Trash or an item it leaves alone: not an empty Trash.
        showContent(Content::leftAlone);
    } else if (bytes && *bytes == 0 && !partial) {
        showContent(Content::empty);
    } else if (!bytes && trashHidden()) {
        showContent(Content::accessRequired);
    } else if (!bytes) {
        showContent(Content::notMeasured);
    } else if (!recentlyTrashed(model_.history(), model_.restorable(), model_.now()).empty()) {
        showContent(Content::list);
    } else {
        showContent(Content::openInFinder);
    }
    if (emptyButton_) {
        // A partial figure leaves out what could not be read: there may be more to empty than it says.
        emptyButton_->setEnabled(bytes && (*bytes != 0 || partial) && !model_.isWorking());
    }
    if (!leftAlone.isEmpty()) {
        // Each text names its Trash folder or item and says why it stays: nothing to add above them.
        leftAloneNote_->setText(leftAlone.join(QLatin1Char('\n')));
        // The label wraps, so its height is fitted again after each new text.
        leftAloneNote_->fitHeight();
    }
    leftAloneNote_->setVisible(!leftAlone.isEmpty());
}

std::uint64_t TrashPage::listKey() const {
    // Folds the listed entries, in order, into one number that stands for the list's state. The
    // seed is 1 when the history fills its limit, so the need for a "Show older" button changes
    // the key even if the entries stay the same. Multiplying before each XOR makes the order
    // count, and unsigned overflow just wraps. Entries that grow too old drop out here too, at the
    // next refresh.
    std::uint64_t key = model_.history().size() >= static_cast<std::size_t>(model_.historyLimit()) ? 1 : 0;
    const std::hash<Wrenbase::DeletionLogEntry> hash;
    for (const auto& entry : recentlyTrashed(model_.history(), model_.restorable(), model_.now())) {
        key = key * 1'000'003ULL ^ hash(entry);
    }
    return key;
}

QWidget* TrashPage::contentView() const {
    return content_->view();
}

void TrashPage::showContent(Content content) {
    // Only the list has a key; the other contents are told apart by their number. Without the
    // early return below, each model signal would rebuild the list and lose the scroll position
    // and the focus.
    const std::optional<std::uint64_t> key =
        content == Content::list ? std::optional(listKey()) : std::nullopt;
    if (content_->shows(static_cast<int>(content), key)) {
        return;
    }
    // A keyboard user in the list (on a row's Put back) stays at that place in the new list.
    std::optional<std::size_t> focusedRow;
    // Has to be read before the new view replaces the old one, while the focused widget is still
    // inside it.
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && content_->view() != nullptr && content_->view()->isAncestorOf(focus)) {
        // Focus in the old view but outside its rows, as on "Show older", counts as the first row.
        focusedRow = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i]->isAncestorOf(focus)) {
                focusedRow = i;
            }
        }
    }
    // These point into the view about to be replaced. They are cleared before makeList runs, since
    // fillMore starts at rows_.size() and would otherwise skip entries.
    rows_.clear();
    listed_.clear();
    rowsLayout_ = nullptr;
    scroller_ = nullptr;
    showOlder_ = nullptr;
    const bool direct = model_.engine().distribution() == Wrenbase::Distribution::direct;
    QWidget* view = nullptr;
    switch (content) {
    case Content::empty:
        view = new SectionEmptyState("checkmark.seal.fill", 0x5BDB75, tr("The Trash is empty."), false);
        break;
    case Content::accessRequired:
        view = new AccessRequiredState(trashHex,
                                       tr("macOS hides the Trash from apps until Full Disk Access is on. "
                                          "Turn it on to see how much space it takes and empty it here."),
                                       [this] { grantAccessAction(model_); });
        break;
    case Content::notMeasured:
        view = new SectionEmptyState(
            "trash.slash.fill", trashHex,
            direct ? tr("The Trash size is not measured yet.")
                   : tr("The App Store version can't see the Trash. Open it in Finder."),
            false);
        break;
    case Content::list:
        view = makeList();
        break;
    case Content::leftAlone:
        view = new SectionEmptyState("trash.slash.fill", trashHex,
                                     tr("Nothing here can be emptied: what is named above is left alone."),
                                     false);
        break;
    case Content::openInFinder:
        view = new SectionEmptyState("trash.fill", trashHex,
                                     tr("Open the Trash in Finder to see what's inside."), false);
        break;
    }
    content_->setView(view, static_cast<int>(content), key);
    shown_ = content;
    scaffold_->keepBarLast();
    if (focusedRow) {
        // The old place is clamped to the rows made so far: from row 5 with 3 rows left, min(5, 2)
        // gives row 2, the last. With 60 rows made, row 75 lands on row 59. A row without a usable
        // control passes the focus on to the first one in the view.
        QWidget* target =
            rows_.empty() ? nullptr : firstControl(rows_[std::min(*focusedRow, rows_.size() - 1)]);
        target = target != nullptr ? target : firstControl(view);
        // Nothing left to reach in the page's body: the bar's first control.
        target = target != nullptr ? target : firstControl(bar_);
        if (target != nullptr) {
            target->setFocus(Qt::OtherFocusReason);
        }
    }
}

QWidget* TrashPage::makeList() {
    // Kept as a copy for the life of this list: fillMore indexes into it, so a history that
    // changes between two batches cannot shift or repeat rows.
    listed_ = recentlyTrashed(model_.history(), model_.restorable(), model_.now());
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(18, 8, 18, 8);
    column->setSpacing(0);
    auto* label = new SectionLabel(tr("Moved here by Spacewren"), true);
    label->setContentsMargins(10, 0, 10, 0);
    label->setFixedHeight(34);
    column->addWidget(label);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(0);
    column->addLayout(rowsLayout_);
    // A history as long as the limit may have been cut there, while a shorter one was read to its
    // end. With a limit of 100, 100 entries bring the button and 99 do not.
    if (model_.history().size() >= static_cast<std::size_t>(model_.historyLimit())) {
        auto* older = new QuietButton(tr("Show older"));
        connect(older, &QAbstractButton::clicked, this, &TrashPage::showOlder);
        auto* frame = new QWidget;
        auto* padding = new QVBoxLayout(frame);
        padding->setContentsMargins(0, 12, 0, 12);
        padding->addWidget(older);
        older->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        showOlder_ = older;
        column->addWidget(frame);
    }
    column->addStretch(1);
    scroller_ = new PageScrollArea(list);
    // Rows are made as the list nears its end, so a long history costs nothing until it is scrolled.
    connect(scroller_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The next batch is made 400 pixels before the end: with a maximum of 2000, from 1600 on.
        // The rows are then there before the user reaches them.
        if (value >= scroller_->verticalScrollBar()->maximum() - 400) {
            fillMore();
        }
    });
    // The first batch is made directly, because a new list has not been scrolled and has sent no
    // valueChanged.
    fillMore();
    return scroller_;
}

void TrashPage::fillMore() {
    // Also covers a call while other content is on show, when showContent has set rowsLayout_ to
    // null.
    if (!rowsLayout_ || rows_.size() >= listed_.size()) {
        return;
    }
    // For 130 entries the calls stop at 60, 120 and 130; a further call returns above.
    const std::size_t end = std::min(listed_.size(), rows_.size() + rowBatch);
    for (std::size_t i = rows_.size(); i < end; ++i) {
        // The callback below keeps its own copy: listed_ is cleared when the list is rebuilt, and
        // a reference into it would dangle.
        const Wrenbase::DeletionLogEntry entry = listed_[i];
        auto* row = new HistoryRow(entry, [this, entry] { putBack(entry); });
        rowsLayout_->addWidget(row);
        rows_.push_back(row);
    }
    scaffold_->keepBarLast();
}

} // namespace Spacewren
