/*
 * Shows disk usage as a bar of cells, lets the mouse pick out a segment or the free area, and
 * draws a label for it. New figures pass through valuesChanged to retarget, which turns byte
 * counts into width transitions in frame_. The mouse handlers lead through setHovered to
 * focusChanged, which starts the emphasis and label transitions. Painting evaluates them at the
 * current time, and a timer asks for frames while something moves or a leading edge is set.
 * Retargeting needs the column count, so it waits for the first takeColumns from a paint or
 * resize.
 */
#include "Spacewren/Design/PixelBarView.h"

#include "Spacewren/Design/Transition.h"

#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Theme.h"

#include "Spacewren/Services/ByteText.h"

#include "Wrenbase/Scan/VolumeUsage.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace Spacewren {

using Wrenbase::Category;
namespace G = PixelBarGeometry;

namespace {

constexpr double burstLife = 1.2;
constexpr double dimmed = 0.28;
constexpr double labelTop = 14;
constexpr double labelHeight = 24;
constexpr double labelPadding = 9;
constexpr double labelSpacing = 7;

// Serves both measuring in labelFor and drawing in paintLabel, so the label's box fits its text.
QFont labelFont(QFont::Weight weight) {
    QFont font;
    font.setPixelSize(12);
    font.setWeight(weight);
    return font;
}

std::int64_t usedBytes(const std::map<Category, std::int64_t>& categories) {
    std::int64_t used = 0;
    for (const auto& [category, bytes] : categories) {
        used += bytes;
    }
    return used;
}

} // namespace

PixelBarView::PixelBarView(QWidget* parent) : QWidget(parent) {
    frame_.rows = 1;
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // do nothing.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    setAccessibleName(tr("Disk usage"));
    // Each tick asks for a repaint and then checks whether frames are still needed, so the timer
    // stops itself after the last animation.
    connect(&frameTimer_, &QTimer::timeout, this, [this] {
        update();
        updateFrameClock();
    });
    refreshAccessibility();
}

// Seconds since the reference date, as the transitions expect. The reference is worked out once,
// on the first call.
double PixelBarView::referenceNow() {
    static const qint64 reference =
        QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch() - reference) / 1000.0;
}

// A clock set by the caller replaces the system time for painting, hit testing and animation
// alike; the Qt timers still run in real time.
double PixelBarView::now() const {
    return clock_ ? clock_() : referenceNow();
}

void PixelBarView::setClock(Clock clock) {
    clock_ = std::move(clock);
    update();
}

bool PixelBarView::reduceMotion() const {
    return Motion::reduceMotion(this);
}

QSize PixelBarView::sizeHint() const {
    // One row gives 6 + 44 = 50 points.
    return {600, static_cast<int>(frame_.rows * G::pitch + G::labelBand)};
}

void PixelBarView::setCategories(const std::map<Category, std::int64_t>& categories) {
    // Equal figures return early, so setting them again does not restart a running glide.
    if (categories == categories_) {
        return;
    }
    categories_ = categories;
    valuesChanged();
}

void PixelBarView::setTotalBytes(std::int64_t totalBytes) {
    if (totalBytes == totalBytes_) {
        return;
    }
    totalBytes_ = totalBytes;
    valuesChanged();
}

void PixelBarView::setReservedBytes(std::int64_t reservedBytes) {
    // Clamped before comparing, so a negative value counts as no change when the reserve is
    // already 0.
    reservedBytes = std::max<std::int64_t>(reservedBytes, 0);
    if (reservedBytes == reservedBytes_) {
        return;
    }
    reservedBytes_ = reservedBytes;
    valuesChanged();
}

// The common basis of the cell counts, the free bytes and the percentages, which keeps them in
// step with each other.
std::int64_t PixelBarView::wholeBytes() const {
    return Wrenbase::VolumeUsage{totalBytes_, 0, reservedBytes_}.usableBytes();
}

// New figures: segments glide from where they stand (once the bar has its columns).
void PixelBarView::valuesChanged() {
    refreshAccessibility();
    // Before the first layout there is no column count to divide up. The figures are only stored,
    // and takeColumns then places the segments without a glide.
    if (laidOut_) {
        retarget(true);
    }
    update();
}

void PixelBarView::setLeadingEdge(std::optional<Category> category) {
    frame_.leadingEdge = category;
    // The shimmer needs frames even when nothing glides, so the timer is started or stopped here.
    updateFrameClock();
    update();
}

void PixelBarView::setSeed(std::uint64_t seed) {
    frame_.seed = seed;
    update();
}

void PixelBarView::setRows(int rows) {
    frame_.rows = std::max(rows, 1);
    // The size hint depends on the rows, so layouts must ask for it again.
    updateGeometry();
    update();
}

void PixelBarView::setHighlighted(std::optional<Category> category) {
    // Read before the change, because focusChanged compares the old focus with the new one.
    auto before = activeFocus();
    highlighted_ = category;
    focusChanged(before);
}

std::optional<PixelBarFocus> PixelBarView::activeFocus() const {
    // The mouse wins over a highlight set from outside; when the pointer leaves, the highlight
    // takes effect again.
    if (hovered_) {
        return hovered_;
    }
    if (highlighted_) {
        return Focus::of(*highlighted_);
    }
    return std::nullopt;
}

void PixelBarView::takeColumns() {
    const int cols = std::max(0, static_cast<int>(std::floor(width() / G::pitch)));
    // laidOut_ makes the first call count even when the widget is too narrow for one column. A new
    // column count moves the segments at once, so they keep up with a resize.
    if (!laidOut_ || cols != columns_) {
        laidOut_ = true;
        columns_ = cols;
        retarget(false);
    }
}

// Aims each segment at its new cell count, starting from the width it has at this moment, so a
// change in mid-glide does not jump. Bursts younger than burstLife are carried over, and `end`
// collects the time when the last animation finishes.
void PixelBarView::retarget(bool animated) {
    const double t = now();
    std::map<Category, int> targets;
    for (const auto& [category, count] : pixelBarCells(categories_, wholeBytes(), columns_)) {
        targets[category] = count;
    }
    std::vector<ParticleBurst> kept;
    for (ParticleBurst& burst : frame_.bursts) {
        if (t - burst.start < burstLife) {
            kept.push_back(std::move(burst));
        }
    }
    const bool reduced = reduceMotion();
    double end = t;
    double x = G::firstColumnX;
    for (std::size_t ci = 0; ci < Wrenbase::allCategories.size(); ++ci) {
        const Category category = Wrenbase::allCategories[ci];
        auto existing = frame_.transitions.find(category);
        const double current = existing == frame_.transitions.end() ? 0.0 : existing->second.value(t);
        const double target = targets.count(category) ? static_cast<double>(targets[category]) : 0.0;
        // A category without a transition gets one even at 0 columns, so later passes find an
        // entry for it.
        if (!(current == target && existing != frame_.transitions.end())) {
            double duration = 0;
            if (animated) {
                // With reduced motion, 0.25 seconds either way; otherwise growing takes 0.6 and
                // shrinking 0.9.
                duration = reduced ? 0.25 : (target >= current ? 0.6 : 0.9);
            }
            frame_.transitions[category] = WidthTransition{current, target, t, duration};
            end = std::max(end, t + duration);
            // The columns being given up: from 8 to 5, first is 5 and last is 7, so three columns
            // burst. Growing from 5 to 8 gives 8 and 4, an empty range.
            const int first = static_cast<int>(std::floor(target));
            const int last = static_cast<int>(std::ceil(current)) - 1;
            if (animated && !reduced && last - first + 1 > 0) {
                kept.push_back(
                    spawnBurst(category, static_cast<int>(ci), frame_.seed, frame_.rows, x, first, last, t));
                end = std::max(end, t + burstLife);
            }
        }
        // Adds current widths, not targets, so a burst starts where its segment stands on screen
        // now.
        x += current * G::pitch;
    }
    frame_.bursts = std::move(kept);
    scheduleSettle(end);
    update();
}

// Fades what is not in focus: other categories to 0.28 and the free area to 0.5. With no focus,
// everything returns to 1. Each fade starts from the present value, so quick moves across the bar
// do not flicker.
void PixelBarView::updateEmphasis() {
    const double t = now();
    const double duration = reduceMotion() ? 0.0 : 0.2;
    const auto focus = activeFocus();
    for (Category category : Wrenbase::allCategories) {
        const double target = !focus || focus->is(category) ? 1.0 : dimmed;
        auto existing = frame_.emphasis.find(category);
        const double current = existing == frame_.emphasis.end() ? 1.0 : existing->second.value(t);
        frame_.emphasis[category] = WidthTransition{current, target, t, duration};
    }
    const double freeTarget = !focus || focus->isFree() ? 1.0 : 0.5;
    frame_.freeEmphasis = WidthTransition{frame_.freeEmphasis.value(t), freeTarget, t, duration};
    scheduleSettle(t + duration);
}

// Keeps frames coming until `until`, then asks for one more repaint so the bar ends exactly on its
// targets. If that time has already come, it only brings the timer up to date.
void PixelBarView::scheduleSettle(double until) {
    const double t = now();
    if (!(t < until)) {
        updateFrameClock();
        return;
    }
    // The later end wins, so a short label fade cannot cut off a longer glide.
    animatingUntil_ = std::max(animatingUntil_, until);
    // Fires 50 ms after the end: 0.6 seconds from now gives about 650 ms.
    const int delay = static_cast<int>(std::ceil((until - t + 0.05) * 1000.0));
    QTimer::singleShot(delay, this, [this] {
        ++settleTick_;
        updateFrameClock();
        update();
    });
    updateFrameClock();
}

void PixelBarView::updateFrameClock() {
    const bool animating = animatingUntil_ > now();
    if (!animating && !frame_.leadingEdge) {
        frameTimer_.stop();
        return;
    }
    // 50 ms for glides; 100 ms for the shimmer alone, whose pattern changes ten times a second.
    const int interval = animating ? 50 : 100;
    // Starting a running timer resets its countdown, so frequent calls could put off the next
    // frame; it is restarted only for a new interval.
    if (!frameTimer_.isActive() || frameTimer_.interval() != interval) {
        frameTimer_.start(interval);
    }
}

// The horizontal extents from left to right, either as they stand at `time` or at their final
// widths. Segments are skipped at the same width as in drawBar, so the two agree on what is
// visible.
std::vector<PixelBarView::Extent> PixelBarView::barSegments(double time, bool targetWidths) const {
    std::vector<Extent> extents;
    double x = G::firstColumnX;
    for (Category category : Wrenbase::allCategories) {
        auto found = frame_.transitions.find(category);
        if (found == frame_.transitions.end()) {
            continue;
        }
        const double w = targetWidths ? found->second.to : found->second.value(time);
        if (w > 0.02) {
            // Leaves out the 2-point gap after the last cell: 3 columns from x = 1 end at 17. The
            // max keeps a sliver under 2 points wide from ending before it starts.
            extents.push_back({category, x, std::max(x, x + G::pitch * w - 2)});
            x += G::pitch * w;
        }
    }
    const double freeEnd = columns_ * G::pitch + 1 - 2;
    if (freeEnd > x) {
        extents.push_back({std::nullopt, x, freeEnd});
    }
    return extents;
}

// Uses the widths at this moment, so hits follow the segments as they glide. The label band gives
// no focus.
std::optional<PixelBarFocus> PixelBarView::focusAt(QPointF point) const {
    if (point.y() < G::labelBand - 2) {
        return std::nullopt;
    }
    for (const Extent& extent : barSegments(now(), false)) {
        // Extents run from left to right, so the first one that reaches the point is the hit;
        // adding 2 gives the gap to the segment on its left.
        if (extent.end + 2 >= point.x()) {
            return extent.category ? Focus::of(*extent.category) : Focus::freeArea();
        }
    }
    return std::nullopt;
}

void PixelBarView::setHovered(std::optional<Focus> focus) {
    if (focus == hovered_) {
        return;
    }
    auto before = activeFocus();
    // Stored before the callback runs, so a callback that asks for the focus sees the new one. The
    // free area is reported as no category.
    hovered_ = focus;
    if (onHover_) {
        onHover_(focus && !focus->isFree() ? std::optional<Category>(focus->category) : std::nullopt);
    }
    focusChanged(before);
}

// Starts the emphasis and label animations when the effective focus has changed. A hover change
// that leaves it the same, such as entering the segment already highlighted, stops at the
// comparison.
void PixelBarView::focusChanged(std::optional<Focus> before) {
    const auto focus = activeFocus();
    frame_.focus = focus;
    if (focus == before) {
        return;
    }
    updateEmphasis();
    const double t = now();
    const double fade = Motion::animationsSuppressed(this) ? 0.0 : 0.15;
    // Sliding needs a label still visible; otherwise the new one fades in at its own place.
    if (focus && before && labelFocus_ && labelOpacity_.value(t) > 0.001) {
        // From one segment to another the shown label slides over rather than jumping.
        const auto from = placedLabel(*labelFocus_);
        const auto to = placedLabel(*focus);
        if (from && to) {
            // Starts from where the label is drawn now, including what is left of an earlier
            // slide: a label at 100 with 20 left, moving to 300, starts at -180.
            labelSlide_ = {from->rect.left() + labelSlideOffset(t) - to->rect.left(), t, fade};
        }
    }
    // Kept when the focus is lost, so paintLabel still knows which label to fade out.
    if (focus) {
        labelFocus_ = focus;
    }
    labelOpacity_ = WidthTransition{labelOpacity_.value(t), focus ? 1.0 : 0.0, t, fade};
    scheduleSettle(t + fade);
    update();
}

void PixelBarView::hoverAt(QPointF point) {
    setHovered(focusAt(point));
}

void PixelBarView::hoverEnded() {
    if (hovered_) {
        setHovered(std::nullopt);
    }
}

void PixelBarView::clickAt(QPointF point) {
    auto focus = focusAt(point);
    // Sets the hover first, so a click without a preceding move still brings up the label.
    setHovered(focus);
    if (focus && !focus->isFree() && onSelect_) {
        onSelect_(focus->category);
    }
}

std::int64_t PixelBarView::focusBytes(const Focus& focus) const {
    if (!focus.isFree()) {
        auto found = categories_.find(focus.category);
        return found == categories_.end() ? 0 : found->second;
    }
    // Categories may add up to more than the usable bytes; free space then reads 0 rather than
    // negative.
    return std::max<std::int64_t>(0, wholeBytes() - usedBytes(categories_));
}

QString PixelBarView::focusDetail(const Focus& focus) const {
    const std::int64_t bytes = focusBytes(focus);
    const std::int64_t whole = wholeBytes();
    const double share = whole < 1 ? 0.0 : static_cast<double>(bytes) / static_cast<double>(whole);
    QLocale locale;
    // Rounded before formatting; in the default rounding mode a half goes to the even number, so
    // 12.5 shows as 12.
    const QString percent = locale.toString(std::nearbyint(share * 100), 'f', 0) + locale.percent();
    return formatBytes(bytes) + QStringLiteral(" \u00B7 ") + percent;
}

QColor PixelBarView::focusColor(const Focus& focus) const {
    return focus.isFree() ? Theme::textTertiary() : hexColor(categoryHex(focus.category));
}

// Measures the label and leaves its left edge at 0 for placedLabel to move.
PixelBarView::HoverLabel PixelBarView::labelFor(const Focus& focus) const {
    HoverLabel label;
    //: Disk bar hover label for the unused part of the disk
    label.title = focus.isFree() ? tr("Free space") : categoryLabel(focus.category);
    label.detail = focusDetail(focus);
    label.color = focusColor(focus);
    const double labelWidth =
        labelPadding + QFontMetricsF(labelFont(QFont::DemiBold)).horizontalAdvance(label.title) +
        labelSpacing + QFontMetricsF(labelFont(QFont::Normal)).horizontalAdvance(label.detail) + labelPadding;
    label.rect = QRectF(0, labelTop, std::ceil(labelWidth), labelHeight);
    return label;
}

std::optional<PixelBarView::HoverLabel> PixelBarView::placedLabel(const Focus& focus) const {
    // Placed where the segment is heading, so the time does not matter.
    for (const Extent& extent : barSegments(0, true)) {
        // An extent without a category is the free area.
        const bool match = focus.isFree() ? !extent.category : extent.category && focus.is(*extent.category);
        if (!match) {
            continue;
        }
        HoverLabel label = labelFor(focus);
        const double w = label.rect.width();
        const double x = (extent.start + extent.end) / 2 - w / 2;
        // Centred over the segment but kept inside the widget. A label wider than the widget
        // starts at 0, because clamp needs its lower bound not to exceed the upper one.
        label.rect.moveLeft(w > width() ? 0 : std::clamp(x, 0.0, width() - w));
        return label;
    }
    return std::nullopt;
}

std::optional<PixelBarView::HoverLabel> PixelBarView::hoverLabel() const {
    const auto focus = activeFocus();
    return focus ? placedLabel(*focus) : std::nullopt;
}

QString PixelBarView::usageSummary() const {
    QStringList items;
    for (Category category : Wrenbase::allCategories) {
        auto found = categories_.find(category);
        if (found != categories_.end() && found->second > 0) {
            //: Accessibility: a disk category and its size, e.g. Photos 12 GB
            items << tr("%1 %2").arg(categoryLabel(category), formatBytes(found->second));
        }
    }
    const std::int64_t used = usedBytes(categories_);
    const std::int64_t free = std::max<std::int64_t>(0, wholeBytes() - used);
    // The reserve is named as the header names it, or used and free would not add up to the total.
    QString summary = reservedBytes_ > 0
                          ? tr("%1 of %2 used, %3 free, %4 held back by the file system.")
                                .arg(formatBytes(used), formatBytes(totalBytes_), formatBytes(free),
                                     formatBytes(reservedBytes_))
                          : tr("%1 of %2 used, %3 free.")
                                .arg(formatBytes(used), formatBytes(totalBytes_), formatBytes(free));
    if (!items.isEmpty()) {
        // The narrow "and" list of English joins with commas alone.
        summary += QLatin1Char(' ') + items.join(QStringLiteral(", "));
    }
    return summary;
}

void PixelBarView::refreshAccessibility() {
    // The description is plain text held by the widget, so it must be set again whenever the
    // figures change.
    setAccessibleDescription(usageSummary());
}

// How far the label still is from its final place. It reaches 0 when the time is up, and is 0
// throughout if the slide has no duration.
double PixelBarView::labelSlideOffset(double time) const {
    const double elapsed = time - labelSlide_.start;
    if (!(labelSlide_.seconds > 0) || elapsed >= labelSlide_.seconds) {
        return 0;
    }
    return labelSlide_.from * (1 - Timing::easeOut(labelSlide_.seconds).fraction(elapsed));
}

void PixelBarView::paintLabel(QPainter& painter, double t) const {
    const double opacity = labelOpacity_.value(t);
    if (opacity <= 0.001 || !labelFocus_) {
        return;
    }
    // While fading out, the last label stays where it stood.
    const auto label = placedLabel(activeFocus() ? *activeFocus() : *labelFocus_);
    // A segment whose target width is 0 has no place for a label, even while it is still shrinking
    // on screen.
    if (!label) {
        return;
    }
    painter.save();
    painter.setOpacity(opacity);
    painter.translate(labelSlideOffset(t), 0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF rect = label->rect;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::raised());
    painter.drawRoundedRect(rect, 6, 6);
    painter.setPen(QPen(withOpacity(label->color, 0.5), 1));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half a point so that the 1-point stroke lies wholly inside the filled shape.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);

    const QFont titleFont = labelFont(QFont::DemiBold);
    const QFont detailFont = labelFont(QFont::Normal);
    const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(label->title);
    // The extra point leaves room for rounding, since drawText clips text to its rectangle.
    QRectF titleRect(rect.left() + labelPadding, rect.top(), titleWidth + 1, rect.height());
    painter.setFont(titleFont);
    painter.setPen(label->color);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, label->title);
    QRectF detailRect(titleRect.left() + titleWidth + labelSpacing, rect.top(),
                      rect.right() - labelPadding - (titleRect.left() + titleWidth + labelSpacing) + 1,
                      rect.height());
    painter.setFont(detailFont);
    painter.setPen(Theme::text());
    painter.drawText(detailRect, Qt::AlignLeft | Qt::AlignVCenter, label->detail);
    painter.restore();
}

void PixelBarView::paintEvent(QPaintEvent*) {
    // Comes before drawing so that the first frame already has its transitions.
    takeColumns();
    QPainter painter(this);
    const double t = now();
    drawBar(painter, width(), t, frame_);
    paintLabel(painter, t);
}

void PixelBarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    takeColumns();
}

void PixelBarView::mouseMoveEvent(QMouseEvent* event) {
    hoverAt(event->position());
    QWidget::mouseMoveEvent(event);
}

void PixelBarView::mousePressEvent(QMouseEvent* event) {
    clicks_.press(*event);
    QWidget::mousePressEvent(event);
}

void PixelBarView::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts on release, and only if clicks_ accepts it after the press it was given.
    if (clicks_.release(*event, *this)) {
        clickAt(event->position());
    }
    QWidget::mouseReleaseEvent(event);
}

void PixelBarView::leaveEvent(QEvent* event) {
    // No move event arrives once the pointer is outside, so the hover has to be cleared here.
    hoverEnded();
    QWidget::leaveEvent(event);
}

} // namespace Spacewren
