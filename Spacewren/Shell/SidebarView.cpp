/*
 * Lays out the sidebar column: brand, a scrolling list of grouped rows, fixed bottom rows, a
 * reminder shown while access is missing, and a footer with the disk's usage. Model signals run
 * the refresh methods, which copy the model's state into the rows and the footer; a click on a row
 * goes to model_.select(), and sectionChanged brings the new selection back. The highlight is one
 * rectangle painted by the view itself, worked out at each paint from the row's present geometry
 * and, during a slide, from the rectangle it left.
 */
#include "Spacewren/Shell/SidebarView.h"

#include "Spacewren/Design/QuietScrollBar.h"

#include "Spacewren/Design/BrandLabel.h"
#include "Spacewren/Design/Card.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/MiniDiskBar.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Desktop/RootVolumeName.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/GrantAccessAction.h"
#include "Spacewren/Shell/ShellParts.h"
#include "Spacewren/Shell/SidebarRow.h"

#include <QAbstractButton>
#include <QCursor>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Spacewren {

namespace {

// The spring the whole column moves with when the section changes.
constexpr double sidebarResponse = 0.28;
constexpr double sidebarDamping = 0.85;
// The space above a group heading, its compact form and its tight one.
constexpr int headingTop = 16;
constexpr int compactHeadingTop = 10;
constexpr int tightHeadingTop = 8;

} // namespace

namespace {

using ShellParts::divider;
using ShellParts::padded;
using ShellParts::sizeText;

// t is not clamped, so a spring that overshoots carries the rectangle past its goal: from y 100 to
// y 200, t = 0.25 gives 125 and t = 1.02 gives 202.
QRectF lerp(const QRectF& from, const QRectF& to, double t) {
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
            mix(from.height(), to.height())};
}

// The red button that asks for Full Disk Access: lock, text, and an arrow pointing out of the app.
class AccessReminder : public QAbstractButton {
  public:
    AccessReminder() {
        // This class has no Q_OBJECT, so its strings use SidebarView's translation context.
        setText(SidebarView::tr("Turn on Full Disk Access", "Sidebar reminder button"));
        setToolTip(SidebarView::tr("Without it macOS keeps the Trash, Mail and other folders closed, so "
                                   "Spacewren can't measure them."));
        setFixedHeight(32);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {228, 32}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QColor danger = Theme::danger();
        // Moved in by half a point on each side, the 1-pt border falls wholly inside the widget
        // instead of being cut at its edge.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(withOpacity(danger, 0.35), 1));
        painter.setBrush(withOpacity(danger, 0.14));
        painter.drawRoundedRect(bounds, 8, 8);

        const qreal ratio = devicePixelRatioF();
        const QImage lock = SymbolRegistry::image("lock.fill", QSize(13, 13), danger, ratio);
        const QImage arrow = SymbolRegistry::image("arrow.up.right", QSize(10, 10), danger, ratio);
        double x = 12;
        painter.drawImage(QPointF(x, (height() - lock.height() / ratio) / 2), lock);
        x += lock.width() / ratio + 8;
        const double arrowX = width() - 12 - arrow.width() / ratio;
        painter.drawImage(QPointF(arrowX, (height() - arrow.height() / ratio) / 2), arrow);

        // One line, shrunk to no less than 0.8 before it is cut.
        const QFont font = systemFont(12.5, QFont::Medium);
        const QFontMetricsF metrics(font);
        const double room = std::max(0.0, arrowX - 4 - x);
        // At 228 wide, with images that fill their boxes, x is 33 and arrowX is 206, so room is
        // 169. A text 200 wide is scaled to 0.845 and fits; one 260 wide would need 0.65, stops at
        // 0.8 and is elided. The inner max keeps an empty text from dividing by zero.
        const double scale = std::clamp(room / std::max(1.0, metrics.horizontalAdvance(text())), 0.8, 1.0);
        painter.setFont(font);
        painter.setPen(danger);
        painter.translate(x, height() / 2.0);
        painter.scale(scale, scale);
        // The painter is scaled by now, so the width to cut at is given in unscaled units: 169 /
        // 0.8 is about 211.
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, room / scale);
        // The origin sits at the vertical middle, and this baseline centres the line around it.
        painter.drawText(QPointF(0, metrics.ascent() - metrics.height() / 2), shown);
    }
};

// The footer's card: a faint fill with a hairline border.
class FooterCard : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(Theme::cardStroke(), 1));
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.035f));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

// Only the direct distribution gets the simulators, cloud and system data rows and the Apps group:
// 14 rows under 3 headings, as against 9 under 2.
std::vector<SidebarView::Group> SidebarView::sidebarSections(Wrenbase::Distribution distribution) {
    const bool direct = distribution == Wrenbase::Distribution::direct;
    std::vector<Group> groups = {
        {std::nullopt, {AppSection::overview, AppSection::autopilot}},
        {tr("Clean up"), {AppSection::junk, AppSection::trash}},
        {tr("Find space"),
         {AppSection::folders, AppSection::largeFiles, AppSection::duplicates, AppSection::installers,
          AppSection::developer}},
    };
    if (direct) {
        // This reference points into groups, so it is used before the push_back below, which may
        // move the elements.
        auto& find = groups.back().sections;
        find.insert(find.end(), {AppSection::simulators, AppSection::cloud, AppSection::systemData});
        groups.push_back({tr("Apps"), {AppSection::uninstaller, AppSection::leftovers}});
    }
    return groups;
}

std::vector<AppSection> SidebarView::sidebarBottomRows() {
    return {AppSection::history, AppSection::settings};
}

SidebarView::SidebarView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedWidth(columnWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* brand = new BrandLabel(26, 15, 10);
    column->addWidget(padded(brand, 20, 43 - Theme::hiddenTitleBarHeight, 20, 16));

    scroll_ = new QScrollArea;
    // The rows take the focus; the area scrolls to them.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A thin scroller shows that the list goes on below when the window is too short for every row.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    makeQuiet(scroll_->verticalScrollBar());
    scroll_->setWidgetResizable(true);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(buildList());
    // The scroll area fills its content by default; the highlight beneath must show through.
    scroll_->widget()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    // Built after the list, so that order_ ends with the bottom rows and the arrow keys run from
    // the list down into them.
    bottom_ = buildBottomRows();
    column->addWidget(bottom_);

    reminder_ = new AccessReminder;
    connect(reminder_, &QAbstractButton::clicked, this, [this] { grantAccessAction(model_); });
    reminderBox_ = padded(reminder_, 20, 12, 20, 0);
    column->addWidget(reminderBox_);

    column->addWidget(padded(buildFooter(), 20, 14, 20, 18));

    // Once a slide ends its starting rectangle is dropped, and highlightRect() gives the row's own
    // rectangle again.
    connect(&slide_, &Transition::finished, this, [this] {
        from_.reset();
        update();
    });
    // The highlight is drawn beneath the list, so it follows the rows as they scroll.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        update();
        // Rows that move under a still pointer get no leave event: their hover follows the pointer here.
        for (const auto& [section, row] : rows_) {
            row->setHovering(row->isVisible() && row->rect().contains(row->mapFromGlobal(QCursor::pos())));
        }
    });

    for (auto signal : {&AppModel::groupedBytesChanged, &AppModel::hasScannedChanged,
                        &AppModel::categoriesChanged, &AppModel::isScanningChanged}) {
        connect(&model_, signal, this, &SidebarView::refreshRows);
    }
    connect(&model_.duplicates(), &DuplicateSearch::groupsChanged, this, &SidebarView::refreshRows);
    connect(&model_, &AppModel::sectionChanged, this, [this] {
        refreshRows();
        moveHighlight();
    });
    connect(&model_, &AppModel::hasAccessChanged, this, &SidebarView::refreshAccess);
    for (auto signal : {&AppModel::volumeChanged, &AppModel::categoriesChanged, &AppModel::isScanningChanged,
                        &AppModel::isWorkingChanged, &AppModel::isBusyChanged}) {
        connect(&model_, signal, this, &SidebarView::refreshFooter);
    }
    // The signals report only later changes, so the first state is read here. The view is not
    // visible yet, so neither the titles nor the highlight animate.
    refreshRows();
    refreshAccess();
    refreshFooter();
    moveHighlight();
}

void SidebarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitRows();
}

// The list at full height, as the sidebar's metrics give it, does not fit the default window; the rows and
// the space above the headings then tighten so every row shows, once more at the window's minimum height, so
// that no row sits under the bottom rows' divider. Shorter still, the list scrolls.
void SidebarView::fitRows() {
    // rows_ also holds the bottom rows, which sit outside the scroll area and are taken off the
    // count.
    const int listed = static_cast<int>(rows_.size() - sidebarBottomRows().size());
    const int headings = static_cast<int>(headingBoxes_.size());
    // Item 0 is the label that padded() put in the box. One label's height serves for all, since
    // the headings share one font.
    const int headingText = headingBoxes_.empty() ? 0 : headingBoxes_.front()->itemAt(0)->sizeHint().height();
    // The list's layout puts 2 between neighbours: 14 rows and 3 headings have 16 gaps, 32 in all.
    const int spacing = 2 * std::max(0, listed + headings - 1);
    auto height = [&](int row, int headingSpace) {
        return listed * row + headings * (headingSpace + 5 + headingText) + spacing;
    };
    // The list's own rows and headings only: the viewport's height does not depend on the choice.
    const int room = scroll_->viewport()->height();
    // With 14 rows, 3 headings and heading text h high, full needs 448 + 3 * (21 + h) + 32 = 543 +
    // 3h and compact needs 364 + 3 * (15 + h) + 32 = 441 + 3h. Tight is the last resort and is
    // taken without a test.
    const Fit fit = height(SidebarRow::fullHeight, headingTop) <= room             ? Fit::full
                    : height(SidebarRow::compactHeight, compactHeadingTop) <= room ? Fit::compact
                                                                                   : Fit::tight;
    if (fit == fit_) {
        return;
    }
    fit_ = fit;
    const int rowHeight = fit == Fit::full      ? SidebarRow::fullHeight
                          : fit == Fit::compact ? SidebarRow::compactHeight
                                                : SidebarRow::tightHeight;
    const int headingSpace = fit == Fit::full      ? headingTop
                             : fit == Fit::compact ? compactHeadingTop
                                                   : tightHeadingTop;
    for (auto& [section, row] : rows_) {
        row->setRowHeight(rowHeight);
    }
    for (QBoxLayout* box : headingBoxes_) {
        // The 5 below the heading is also counted in the height formula above and set in
        // buildList(); the three must agree.
        box->setContentsMargins(10, headingSpace, 10, 5);
    }
    update();
}

// Enters the row in both containers: rows_ finds it by section, order_ keeps the order from top to
// bottom for the arrow keys. A click only asks the model; the row's look changes when the model's
// signal leads to refreshRows().
SidebarRow* SidebarView::makeRow(AppSection section) {
    auto* row = new SidebarRow(section, [this, section] { model_.select(section); });
    rows_[section] = row;
    order_.push_back(row);
    row->installEventFilter(this);
    return row;
}

// The rows are one stop of the Tab order, at the selected row; the arrows move between them.
bool SidebarView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto at = std::find(order_.begin(), order_.end(), watched);
    if (at == order_.end()) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys of the number pad, and on macOS the ordinary arrows too, carry KeypadModifier, so it is
    // let through; with any other modifier the key is not handled here.
    if (key->modifiers() & ~Qt::KeypadModifier) {
        return QWidget::eventFilter(watched, event);
    }
    const int index = static_cast<int>(at - order_.begin());
    const int last = static_cast<int>(order_.size()) - 1;
    int next = -1;
    switch (key->key()) {
    case Qt::Key_Up:
        // On the first row this gives max(0, -1) = 0, so the focus stays there instead of wrapping
        // round; Down stops at the last row in the same way.
        next = std::max(0, index - 1);
        break;
    case Qt::Key_Down:
        next = std::min(last, index + 1);
        break;
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        next = 0;
        break;
    case Qt::Key_End:
    case Qt::Key_PageDown:
        next = last;
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    SidebarRow* row = order_[static_cast<std::size_t>(next)];
    // The bottom rows are not inside the scroll area, so there is nothing to scroll for them.
    if (scroll_->widget()->isAncestorOf(row)) {
        scroll_->ensureWidgetVisible(row, 0, 0);
    }
    row->setFocus(Qt::OtherFocusReason);
    // The key is consumed, or the button's own arrow handling could move the focus as well. Only
    // the focus has moved; the selection waits for a click on the row.
    return true;
}

QWidget* SidebarView::buildList() {
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(2);
    for (const Group& group : sidebarSections(model_.engine().distribution())) {
        if (group.heading) {
            const QString text = group.heading->toUpper();
            auto* heading =
                styledLabel(text, ShellParts::capsFont(), withOpacity(Theme::textTertiary(), 0.8));
            QWidget* box = padded(heading, 10, headingTop, 10, 5);
            // padded() installs a QVBoxLayout, which makes this cast valid; fitRows() later
            // changes the margins through the pointer.
            headingBoxes_.push_back(static_cast<QBoxLayout*>(box->layout()));
            layout->addWidget(box);
            headings_ << text;
        }
        for (AppSection section : group.sections) {
            layout->addWidget(makeRow(section));
        }
    }
    layout->addStretch(1);
    return list;
}

QWidget* SidebarView::buildBottomRows() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(2);
    layout->addWidget(padded(divider(), 10, 0, 10, 8));
    for (AppSection section : sidebarBottomRows()) {
        layout->addWidget(makeRow(section));
    }
    return box;
}

QWidget* SidebarView::buildFooter() {
    auto* card = new FooterCard;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    volumeName_ = new ElidedLabel(rootVolumeName(), systemFont(12, QFont::Medium), Theme::textSecondary());
    controls->addWidget(volumeName_, 1, Qt::AlignVCenter);
    // Stop and rescan share one place: refreshFooter() shows stop while the model is busy and
    // rescan otherwise.
    stop_ = new QuietButton(QString());
    stop_->setSymbol("stop.fill");
    stop_->setFont(systemFont(11, QFont::Bold));
    stop_->setAccessibleName(tr("Stop"));
    connect(stop_, &QAbstractButton::clicked, this, [this] { model_.stopWork(); });
    rescan_ = new QuietButton(QString());
    rescan_->setSymbol("arrow.clockwise");
    rescan_->setFont(systemFont(12, QFont::DemiBold));
    rescan_->setAccessibleName(tr("Rescan"));
    rescan_->setToolTip(tr("Measure the disk again (⌘R)"));
    connect(rescan_, &QAbstractButton::clicked, this, [this] { model_.startScan(); });
    controls->addWidget(stop_, 0, Qt::AlignVCenter);
    controls->addWidget(rescan_, 0, Qt::AlignVCenter);
    layout->addLayout(controls);

    bar_ = new MiniDiskBar({}, 0, 3);
    layout->addWidget(bar_);

    free_ = new ElidedLabel(QString(), systemFont(11.5), Theme::textTertiary());
    free_->setNumericTransition(true);
    layout->addWidget(free_);
    return card;
}

void SidebarView::refreshRows() {
    // The keyboard on the row that was selected follows the selection (Ctrl and a digit, the Go menu).
    bool followSelection = false;
    for (auto& [section, row] : rows_) {
        const bool selected = model_.section() == section;
        // This must come before setState(), which overwrites the old selection that isSelected()
        // still reports here.
        followSelection = followSelection || (row->isSelected() && !selected && row->hasFocus());
        row->setState(selected, model_.sectionBytes(section), model_.sectionIsPending(section));
    }
    // The focus moves after the loop, when the chosen row has its new state. If the keyboard was
    // not on the old row, it stays where it is.
    if (const auto chosen = rows_.find(model_.section()); followSelection && chosen != rows_.end()) {
        chosen->second->setFocus(Qt::OtherFocusReason);
    }
}

void SidebarView::refreshAccess() {
    reminderBox_->setVisible(!model_.hasAccess());
    // Showing or hiding the box can move the bottom rows, and their highlight is painted by this
    // view, so it is drawn again.
    update();
}

void SidebarView::refreshFooter() {
    const bool busy = model_.isBusy();
    stop_->setVisible(busy);
    stop_->setToolTip(model_.isScanning() ? tr("Stop the scan")
                                          : tr("Stop the cleanup after the current step"));
    rescan_->setVisible(!busy);
    // Busy, scanning and working are separate flags of the model, so this button can be visible
    // and still disabled.
    rescan_->setEnabled(!model_.isScanning() && !model_.isWorking());
    const Wrenbase::VolumeUsage& volume = model_.volume();
    bar_->setCategories(model_.categories(), volume.usableBytes());
    free_->setText(tr("%1 free of %2").arg(sizeText(volume.availableBytes), sizeText(volume.totalBytes)));
}

SidebarRow* SidebarView::rowFor(AppSection section) const {
    const auto found = rows_.find(section);
    return found == rows_.end() ? nullptr : found->second;
}

QStringList SidebarView::headings() const {
    return headings_;
}

bool SidebarView::scrolls(AppSection section) const {
    const SidebarRow* row = rowFor(section);
    return row != nullptr && scroll_->widget()->isAncestorOf(row);
}

bool SidebarView::showsAccessReminder() const {
    // isHidden() tells whether the box itself was hidden, so the answer holds before the window is
    // shown, when isVisible() would still be false.
    return !reminderBox_->isHidden();
}

QString SidebarView::volumeNameText() const {
    return volumeName_->text();
}

QString SidebarView::freeSpaceText() const {
    return free_->text();
}

std::optional<QRectF> SidebarView::highlightTarget() const {
    const SidebarRow* row = highlighted_ ? rowFor(*highlighted_) : nullptr;
    if (row == nullptr) {
        return std::nullopt;
    }
    // Mapped afresh at each call, so the target follows scrolling and changed row heights with no
    // stored rectangle to keep up to date.
    return QRectF(QRect(row->mapTo(this, QPoint(0, 0)), row->size()));
}

std::optional<QRectF> SidebarView::highlightRect() const {
    const auto target = highlightTarget();
    if (!target) {
        return std::nullopt;
    }
    // The target is read anew during a slide as well, so the highlight still lands on a row that
    // moves meanwhile.
    return from_ ? lerp(*from_, *target, slide_.value()) : *target;
}

void SidebarView::moveHighlight() {
    // Taken before highlighted_ changes. In the middle of a slide this is the rectangle between
    // the rows, so a second choice starts from there and does not jump.
    const auto before = highlightRect();
    // A section that has no row leaves this empty, and no highlight is drawn.
    highlighted_ = rowFor(model_.section()) != nullptr ? std::optional(model_.section()) : std::nullopt;
    slide_.set(1);
    from_.reset();
    const auto target = highlightTarget();
    if (before && target && *before != *target && isVisible()) {
        from_ = before;
        slide_.set(0);
        // One spring for the whole column, so the highlight lands as the titles change.
        const double distance = std::abs(target->center().y() - before->center().y());
        // Between the first two rows at full height the distance is 32 + 2 = 34.
        slide_.animate(1, Timing::spring(sidebarResponse, sidebarDamping, distance));
        // If no transition is running after animate(), there is no slide to show, and dropping
        // from_ puts the highlight at its target.
        if (!slide_.isRunning()) {
            from_.reset();
        }
    }
    update();
}

void SidebarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::sidebar());
    const auto highlight = highlightRect();
    if (!highlight) {
        return;
    }
    // Only where rows can be: the list's visible part and the bottom rows.
    QRegion clip(QRect(scroll_->viewport()->mapTo(this, QPoint(0, 0)), scroll_->viewport()->size()));
    // bottom_ is a direct child, so its geometry needs no mapping. Without the clip, the highlight
    // of a row scrolled out of sight would show behind the brand or the bottom rows' neighbours.
    clip += bottom_->geometry();
    painter.setClipRegion(clip);
    paintHighlight(painter, *highlight);
}

// Needs highlighted_ to be set, which holds because paintEvent() comes here only with a rectangle,
// and highlightTarget() gives none without a highlighted section.
void SidebarView::paintHighlight(QPainter& painter, const QRectF& rect) const {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.075f));
    painter.drawRoundedRect(rect, 8, 8);
    // Four small squares on the leading edge, glowing in the section's accent.
    const QColor accent = hexColor(sectionHex(*highlighted_));
    QPainterPath marker;
    // Four squares of 3 at a step of 4.5 make 3 * 4.5 + 3 = 16.5, centred on the rectangle; in one
    // 32 high they begin 7.75 below its top.
    const double top = rect.center().y() - 16.5 / 2;
    for (int i = 0; i < 4; ++i) {
        marker.addRoundedRect(QRectF(rect.left() - 1, top + i * 4.5, 3, 3), 0.6, 0.6);
    }
    fillWithGlow(painter, marker, 3, withOpacity(accent, 0.8));
    painter.fillPath(marker, accent);
}

} // namespace Spacewren
