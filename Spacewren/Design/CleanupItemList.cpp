/*
 * Shows the items of a cleanup report as a list that folds open below a line with two counts. The
 * constructor builds the toggle and all rows once; after that, a click on the toggle goes to
 * setExpanded, which reveals or hides the box and turns the chevron with the same timing. The
 * toggle keeps a pointer back to the list and reads the chevron's turn from it on each paint.
 * Items left alone are put before the removed ones, and with leftFirst_ set the toggle is disabled
 * and setExpanded does nothing.
 */
#include "Spacewren/Design/CleanupItemList.h"

#include "Spacewren/Design/AccessibleRows.h"

#include "Spacewren/Design/Reveal.h"

#include "Spacewren/Design/AbbreviatedPath.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/QuietScrollBar.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include "Wrenbase/Scan/ByteFormat.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Spacewren {

namespace {

using Outcome = CleanupReport::Item::Outcome;

// The toggle: a chevron that points down while the list is open, and the counts.
class ListToggle : public QAbstractButton {
  public:
    ListToggle(const CleanupItemList* list, QString text) : list_(list) {
        setText(std::move(text));
        setFont(systemFont(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // The text starts at 15 when painted, so 18 leaves it 3 points to spare.
        return {fontMetrics().horizontalAdvance(text()) + 18, fontMetrics().height()};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = Theme::textSecondary();
        const QImage chevron =
            SymbolRegistry::image("chevron.right", QSize(9, 9), color, devicePixelRatioF());
        painter.save();
        // Moves the origin to the chevron's centre, so that it turns in place; the image is then
        // drawn from minus half its size.
        painter.translate(4.5, height() / 2.0);
        // A turn of 0.5 gives 45 degrees and 1 points it down. A value below zero, as a spring may
        // pass through, leaves it unturned.
        if (list_->chevronTurn() > 0) {
            painter.rotate(90 * list_->chevronTurn());
        }
        painter.drawImage(QPointF(-4.5, -4.5), chevron);
        painter.restore();
        painter.setPen(color);
        painter.drawText(QRectF(15, 0, width() - 15, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

  private:
    const CleanupItemList* list_;
};

QWidget* itemRow(const CleanupReport::Item& item) {
    auto* row = new QWidget;
    row->setToolTip(QString::fromStdString(item.path));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Deleted is the starting case; the two other outcomes replace symbol, colour and text
    // together. Only an item left alone shows its own reason.
    const char* symbol = "checkmark.circle.fill";
    QColor color = Theme::success();
    QString text = CleanupItemList::tr("Deleted", "Cleanup report row");
    if (item.outcome == Outcome::trashed) {
        symbol = "trash.fill";
        color = Theme::textTertiary();
        text = CleanupItemList::tr("In the Trash", "Cleanup report row");
    } else if (item.outcome == Outcome::left) {
        symbol = "exclamationmark.circle.fill";
        color = Theme::warning();
        text = item.reason;
    }
    auto* icon = new QLabel;
    hideFromAccessibility(icon);
    icon->setPixmap(QPixmap::fromImage(SymbolRegistry::image(symbol, QSize(11, 11), color, 2)));
    icon->setFixedSize(11, 15);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new ElidedLabel(QString::fromStdString(abbreviatedPath(item.path)),
                                     monospacedSystemFont(11.5), Theme::textSecondary(), Qt::ElideMiddle));
    // A long reason wraps rather than pushing the size out of the row.
    QLabel* outcome = styledLabel(text, systemFont(11), Theme::textTertiary());
    outcome->setWordWrap(true);
    texts->addWidget(outcome);
    layout->addLayout(texts, 1);
    layout->addSpacing(6);
    QLabel* size = styledLabel(
        QString::fromStdString(Wrenbase::ByteFormat::format(item.bytes, Wrenbase::Locale::current())),
        systemFont(11), Theme::textTertiary());
    // The size is always read whole: the texts beside it give way.
    size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The minimum width holds the size at its full text even when the row gets narrow.
    size->setMinimumWidth(size->sizeHint().width());
    layout->addWidget(size, 0, Qt::AlignTop);
    return row;
}

// The list's box: a rounded, darker ground.
class ListBox : public QScrollArea {
  public:
    ListBox() {
        // A quiet dark scroller instead of the style's light one.
        makeQuiet(verticalScrollBar());
    }
    // A short list takes the height of its rows at the width it is given, where a long reason wraps.
    QSize sizeHint() const override {
        // Before setWidget there are no rows to measure, so the box asks for no height.
        const QWidget* rows = widget();
        if (rows == nullptr) {
            return {QScrollArea::sizeHint().width(), 0};
        }
        // It spans the list, whose width is known before its own: it is measured at that width when it opens.
        const QWidget* list = parentWidget();
        const int width = list != nullptr ? list->width() : viewport()->width();
        // Wrapped reasons make the height depend on the width: the same rows are taller in a
        // narrow list. With no width known yet, the plain hint of the rows has to do.
        const int height =
            rows->hasHeightForWidth() && width > 0 ? rows->heightForWidth(width) : rows->sizeHint().height();
        return {QScrollArea::sizeHint().width(), height};
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        // Only a new width can change how the reasons wrap, so only then is the layout asked to
        // read the hint again. Height changes are left out, since the hint does not depend on
        // them.
        if (event->oldSize().width() != event->size().width()) {
            updateGeometry();
        }
    }
    void paintEvent(QPaintEvent* event) override {
        // A scroll area receives the paint events of its viewport here, so the painter has to be
        // opened on the viewport and not on the box.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(viewport()->rect()), 8, 8);
        painter.fillPath(shape, QColor(0, 0, 0, 46));
        QScrollArea::paintEvent(event);
    }
};

} // namespace

CleanupItemList::CleanupItemList(std::vector<CleanupReport::Item> items, bool leftFirst, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), leftFirst_(leftFirst) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // items_ is already filled by the initialiser list, which toggleText needs for its counts.
    toggle_ = new ListToggle(this, toggleText());
    toggle_->setEnabled(!leftFirst_);
    connect(toggle_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
    layout->addWidget(toggle_);

    box_ = new ListBox;
    box_->setFrameShape(QFrame::NoFrame);
    box_->setWidgetResizable(true);
    box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box_->viewport()->setAutoFillBackground(false);
    rowHolder_ = new QWidget;
    rowHolder_->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(rowHolder_);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(6);
    for (const CleanupReport::Item& item : rowOrder()) {
        rows->addWidget(itemRow(item));
    }
    // The holder has its layout and rows by now; a scroll area needs the layout in place before it
    // takes the widget. From here on the scroll area owns the holder.
    box_->setWidget(rowHolder_);
    // A short list takes its height from sizeHint and shows no scroll bar. From scrollingFrom
    // items on, that number included, the box has a fixed height and scrolls.
    if (items_.size() < scrollingFrom) {
        box_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        box_->setFixedHeight(static_cast<int>(maxBoxHeight));
        box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    layout->addWidget(box_);
    box_->setVisible(isOpen());
    // Set directly, so the first paint shows the chevron in its final position without a turn.
    chevron_.set(isOpen() ? 1 : 0);
}

QString CleanupItemList::toggleText() const {
    const auto left = static_cast<std::int64_t>(
        std::count_if(items_.begin(), items_.end(),
                      [](const CleanupReport::Item& item) { return item.outcome == Outcome::left; }));
    // Trashed and deleted items both count as removed: one deleted, one trashed and two left alone
    // give 2 and 2.
    const auto removed = static_cast<std::int64_t>(items_.size()) - left;
    // Two counts, so two separately translated pieces joined by the middle dot.
    return tr("%n removed", "Cleanup report toggle; an item count", static_cast<int>(removed)) +
           QStringLiteral(" · ") +
           tr("%n left alone", "Cleanup report toggle; an item count", static_cast<int>(left));
}

// Two passes keep the report's order within each group: A deleted, B left, C trashed, D left comes
// out as B, D, A, C. The result is a copy, and items_ keeps its order.
std::vector<CleanupReport::Item> CleanupItemList::rowOrder() const {
    std::vector<CleanupReport::Item> ordered;
    for (const auto& item : items_) {
        if (item.outcome == Outcome::left) {
            ordered.push_back(item);
        }
    }
    for (const auto& item : items_) {
        if (item.outcome != Outcome::left) {
            ordered.push_back(item);
        }
    }
    return ordered;
}

std::vector<QWidget*> CleanupItemList::rows() const {
    std::vector<QWidget*> result;
    for (QObject* child : rowHolder_->children()) {
        // The holder's children also include its layout, which is no widget and has to be skipped.
        // The rest come in the order they were added, which is that of rowOrder.
        if (child->isWidgetType()) {
            result.push_back(static_cast<QWidget*>(child));
        }
    }
    return result;
}

void CleanupItemList::setExpanded(bool expanded) {
    // Covers calls from code; the disabled toggle already stops clicks.
    if (leftFirst_) {
        return;
    }
    expanded_ = expanded;
    // The list opens and closes with a spring and a fade; the chevron turns in the same move.
    const double height = std::max(box_->height(), box_->sizeHint().height());
    const Timing timing = Timing::spring(0.25, 0.85, height);
    // isOpen is asked after expanded_ is stored, so box and chevron head for the same new state.
    reveal(box_, isOpen(), timing);
    chevron_.animate(isOpen() ? 1 : 0, timing);
    toggle_->update();
}

} // namespace Spacewren
