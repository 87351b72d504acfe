/*
 * Shows the disk categories as a three-column grid of cells, each with a symbol, a name and a size
 * or an access button. The grid creates its cells once and keeps them by category; new values and
 * highlights are then pushed into the existing cells. Hovering and clicks travel the other way,
 * through callbacks handed to each cell at construction. A cell's fill follows from its focus and
 * hover state, and a change blends from the colour on screen to the new one.
 */
#include "Spacewren/Design/LegendView.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/FadeEffect.h"

#include "Spacewren/Design/Transition.h"

#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"

#include "Wrenbase/Scan/ByteFormat.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>

namespace Spacewren {

using Wrenbase::Category;

namespace {

const QString dash = QStringLiteral("—");

// A symbol centred in a frame of a fixed size. Its picture is made when it is first shown: a cell shows its
// lock and its chevron only now and then.
class SymbolFrame : public QLabel {
  public:
    SymbolFrame(const char* symbol, int side, const QColor& color)
        : symbol_(symbol), side_(side), color_(color) {}

  protected:
    void showEvent(QShowEvent* event) override {
        // The picture is made once and kept, so later shows cost nothing; symbol, size and colour
        // are fixed from construction.
        if (pixmap().isNull()) {
            setPixmap(QPixmap::fromImage(SymbolRegistry::image(symbol_, QSize(side_, side_), color_, 2)));
        }
        QLabel::showEvent(event);
    }

  private:
    const char* symbol_;
    int side_;
    QColor color_;
};

// The label has no parent yet; adding it to a cell's layout gives it one. The frame can be wider
// than the symbol, as with 15 in 18 for the category symbols, so names line up whatever the
// symbol's shape.
QLabel* symbolLabel(const char* symbol, int side, const QColor& color, int frameWidth) {
    auto* label = new SymbolFrame(symbol, side, color);
    hideFromAccessibility(label);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(frameWidth, side);
    return label;
}

} // namespace

// Returns string literals, which live as long as the program. SymbolFrame relies on that, since it
// keeps the bare pointer until its first show.
const char* legendSymbol(Category category) {
    switch (category) {
    case Category::apps:
        return "macwindow";
    case Category::developer:
        return "hammer.fill";
    case Category::photos:
        return "photo.fill";
    case Category::movies:
        return "film.fill";
    case Category::documents:
        return "doc.text.fill";
    case Category::music:
        return "music.note";
    case Category::systemData:
        return "gearshape.fill";
    case Category::caches:
        return "shippingbox.fill";
    case Category::trash:
        return "trash.fill";
    }
    return "";
}

LegendCell::LegendCell(Category category, std::function<void()> onOpen, std::function<void()> onGrantAccess,
                       std::function<void(bool)> onHover, QWidget* parent)
    : QWidget(parent), category_(category), onOpen_(std::move(onOpen)),
      onGrantAccess_(std::move(onGrantAccess)), onHover_(std::move(onHover)) {
    setAttribute(Qt::WA_Hover, true);
    setFixedHeight(38);
    // Without an open handler the cell keeps the normal cursor, gets no hover fill and ignores
    // clicks, but it still reports hovering.
    if (onOpen_) {
        setCursor(Qt::PointingHandCursor);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(10);
    const QColor color = hexColor(categoryHex(category));
    layout->addWidget(symbolLabel(legendSymbol(category), 15, color, 18), 0, Qt::AlignVCenter);
    layout->addWidget(styledLabel(categoryLabel(category), systemFont(15), Theme::text()), 0,
                      Qt::AlignVCenter);
    layout->addSpacing(8 - 10);
    layout->addStretch(1);
    lock_ = symbolLabel("lock.fill", 10, Theme::textTertiary(), 10);
    lock_->setToolTip(
        tr("Some folders inside were closed to Spacewren, so the real size is larger. Full Disk "
           "Access opens them."));
    layout->addWidget(lock_, 0, Qt::AlignVCenter);
    size_ = new ElidedLabel(dash, systemFont(15), Theme::textTertiary());
    size_->setNumericTransition(true);
    size_->setIdealSize(true);
    size_->setAlignment(Qt::AlignRight);
    layout->addWidget(size_, 0, Qt::AlignVCenter);
    grant_ = new QuietButton(tr("Allow access"));
    grant_->setSymbol("lock.fill");
    grant_->setFont(systemFont(13));
    grant_->setToolTip(
        tr("macOS didn't let Spacewren open this folder. Turn on Full Disk Access to measure it."));
    connect(grant_, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a missing handler has to be checked for.
        if (onGrantAccess_) {
            onGrantAccess_();
        }
    });
    layout->addWidget(grant_, 0, Qt::AlignVCenter);
    chevron_ = symbolLabel("chevron.right", 10, Theme::textTertiary(), 10);
    // Shown or not, it keeps its place. Not an opacity effect: that would nest inside the cell's own fade,
    // and nested effects paint one device with two painters.
    QSizePolicy keepsPlace = chevron_->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    chevron_->setSizePolicy(keepsPlace);
    chevron_->hide();
    layout->addWidget(chevron_, 0, Qt::AlignVCenter);
    // The widget owns this effect. setHighlight fetches it again through graphicsEffect() and
    // casts it, so it must stay installed and must not be replaced by another kind of effect.
    auto* opacity = new FadeEffect(this);
    opacity->setOpacity(1);
    setGraphicsEffect(opacity);
    // Settles which of the lock, the size and the button is visible before the first show: a dash
    // for the size, no lock and no button.
    setValues(std::nullopt, false, false);
}

// No access wins over partial: when both are set, only the access button shows, without lock or
// size. Missing bytes show a faded dash, whereas a stored 0 is formatted as a size.
void LegendCell::setValues(std::optional<std::int64_t> bytes, bool noAccess, bool partial) {
    bytes_ = bytes;
    noAccess_ = noAccess;
    partial_ = partial;
    lock_->setVisible(!noAccess && partial);
    size_->setVisible(!noAccess);
    size_->setText(
        bytes ? QString::fromStdString(Wrenbase::ByteFormat::format(*bytes, Wrenbase::Locale::current()))
              : dash);
    size_->setColor(withOpacity(Theme::textTertiary(), bytes ? 1.0 : 0.5));
    grant_->setVisible(noAccess);
    // Reads back the size label, so this must come after its text is set. Without access the
    // hidden size is left out of the name.
    setAccessibleName(noAccess ? categoryLabel(category_)
                               : categoryLabel(category_) + QLatin1Char(' ') + size_->text());
}

// Focus and dimming are compared separately, so repeating the same state starts no new fade.
void LegendCell::setHighlight(bool focused, bool dimmed) {
    if (focused != focused_) {
        // Must be read before the flag changes, because the shown colour is computed from the
        // current state.
        const QColor before = shownBackground();
        focused_ = focused;
        moveFill(before, 0.18);
    }
    if (dimmed != dimmed_) {
        dimmed_ = dimmed;
        auto* effect = static_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        const int duration = Motion::duration(this, 0.18);
        if (duration > 0 && isVisible()) {
            // No start value is set, so the animation begins at the opacity the effect has now,
            // and a reversal midway does not jump. It deletes itself when it stops.
            auto* animation = new QPropertyAnimation(effect, "opacity", this);
            animation->setDuration(duration);
            animation->setEasingCurve(QEasingCurve::OutQuad);
            animation->setEndValue(cellOpacity());
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            effect->setOpacity(cellOpacity());
        }
    }
    update();
}

// Repeated calls with the same state stop here, so the callback runs once per change.
void LegendCell::setHovering(bool hovering) {
    if (hovering == hovering_) {
        return;
    }
    const QColor before = shownBackground();
    hovering_ = hovering;
    moveFill(before, 0.15);
    chevron_->setVisible(showsChevron());
    update();
    // Called last, when the cell's own state is settled, because the receiver may answer by
    // changing the highlight of this very cell.
    if (onHover_) {
        onHover_(hovering);
    }
}

QString LegendCell::sizeText() const {
    return noAccess_ ? QString() : size_->text();
}

double LegendCell::sizeOpacity() const {
    return bytes_ ? 1.0 : 0.5;
}

// Answers from the stored flags with the same rule as setValues. Asking the widget's isVisible()
// would give false whenever a parent is hidden.
bool LegendCell::showsLock() const {
    return !noAccess_ && partial_;
}

QString LegendCell::lockToolTip() const {
    return lock_->toolTip();
}

bool LegendCell::showsGrantAccess() const {
    return noAccess_;
}

// The colour the cell is heading for. Focus wins over hovering, and hovering tints only a cell
// that can be opened.
QColor LegendCell::background() const {
    if (focused_) {
        return withOpacity(hexColor(categoryHex(category_)), 0.12);
    }
    return QColor::fromRgbF(1, 1, 1, hovering_ && onOpen_ ? 0.045f : 0.0f);
}

// Gives the colour at this moment of the fade. Halfway from white at alpha 0.045 to a focus colour
// at 0.12, alpha is 0.0825; a red of 0.2 in the target gives (1 × 0.0225 + 0.2 × 0.06) / 0.0825,
// about 0.42.
QColor LegendCell::shownBackground() const {
    const QColor to = background();
    const double t = std::clamp(fill_.value(), 0.0, 1.0);
    if (t >= 1) {
        return to;
    }
    // Blended in premultiplied terms, so a clear end does not drag the colour toward black.
    const double a = fillFrom_.alphaF() + (to.alphaF() - fillFrom_.alphaF()) * t;
    // Both ends contribute nothing here, and the division by alpha below would fail.
    if (a <= 0) {
        return QColor::fromRgbF(1, 1, 1, 0);
    }
    auto channel = [&](double from, double target) {
        return static_cast<float>((from * fillFrom_.alphaF() * (1 - t) + target * to.alphaF() * t) / a);
    };
    return QColor::fromRgbF(channel(fillFrom_.redF(), to.redF()), channel(fillFrom_.greenF(), to.greenF()),
                            channel(fillFrom_.blueF(), to.blueF()), static_cast<float>(a));
}

// Takes the colour that was on screen before the state changed. Only the start is stored; the end
// is read from background() at each paint, so an interrupted fade carries on from its blended
// colour.
void LegendCell::moveFill(const QColor& from, double seconds) {
    fillFrom_ = from;
    fill_.set(0);
    fill_.animate(1, Timing::easeOut(seconds));
    update();
}

void LegendCell::paintEvent(QPaintEvent*) {
    const QColor fill = shownBackground();
    if (fill.alpha() == 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

void LegendCell::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QWidget::enterEvent(event);
}

void LegendCell::leaveEvent(QEvent* event) {
    setHovering(false);
    QWidget::leaveEvent(event);
}

void LegendCell::mousePressEvent(QMouseEvent* event) {
    clicks_.press(*event);
    // An ignored press would pass to the parent widget, and the matching release would not arrive
    // here.
    event->accept();
}

void LegendCell::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = clicks_.release(*event, *this);
    event->accept();
    // The handler runs last, so no member of the cell is used after it returns.
    if (click && onOpen_) {
        onOpen_();
    }
}

// The destination function is asked once per category, here, and its answer stays in the cell. An
// empty function, or an empty answer, makes a cell that opens nothing.
LegendView::LegendView(std::map<Category, std::int64_t> categories, std::set<Category> unreadable,
                       std::set<Category> partial, std::function<std::function<void()>(Category)> destination,
                       std::function<void()> onGrantAccess, std::optional<Category> highlighted,
                       std::function<void(Category, bool)> onHover, QWidget* parent)
    : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(2);
    const auto& all = Wrenbase::allCategories;
    for (std::size_t start = 0; start < all.size(); start += 3) {
        // The inner bound stops a last row that is not full. Index 4 belongs to the row starting
        // at 3, so it lands in row 1, column 1.
        for (std::size_t index = start; index < std::min(start + 3, all.size()); ++index) {
            const Category category = all[index];
            auto* cell =
                new LegendCell(category, destination ? destination(category) : std::function<void()>{},
                               onGrantAccess, [onHover, category](bool hovering) {
                                   if (onHover) {
                                       onHover(category, hovering);
                                   }
                               });
            grid->addWidget(cell, static_cast<int>(start / 3), static_cast<int>(index - start));
            cells_[category] = cell;
        }
    }
    for (int column = 0; column < 3; ++column) {
        grid->setColumnStretch(column, 1);
    }
    // Both calls walk the finished cell map, so they must follow the loop that fills it.
    setValues(categories, unreadable, partial);
    setHighlighted(highlighted);
}

void LegendView::setValues(const std::map<Category, std::int64_t>& categories,
                           const std::set<Category>& unreadable, const std::set<Category>& partial) {
    for (auto& [category, cell] : cells_) {
        auto found = categories.find(category);
        // A category absent from the map counts as not measured and shows the dash, unlike one
        // present with 0.
        cell->setValues(found == categories.end() ? std::nullopt : std::optional<std::int64_t>(found->second),
                        unreadable.count(category) > 0, partial.count(category) > 0);
    }
}

void LegendView::setHighlighted(std::optional<Category> highlighted) {
    for (auto& [category, cell] : cells_) {
        // An empty optional differs from every category, so without the has_value() check all
        // cells would dim when nothing is highlighted.
        cell->setHighlight(highlighted == category, highlighted.has_value() && highlighted != category);
    }
}

// Gives null for a category that has no cell. The cell stays owned by the view.
LegendCell* LegendView::cell(Category category) const {
    auto found = cells_.find(category);
    return found == cells_.end() ? nullptr : found->second;
}

} // namespace Spacewren
