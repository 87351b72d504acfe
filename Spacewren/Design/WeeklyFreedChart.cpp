/*
 * Draws weekly byte counts as columns of small cells with a caption row below. `filledCells` turns
 * each week into a number of lit cells relative to the largest week, and `cells` turns those
 * numbers into rectangles for a given width. The nested canvas paints the rectangles and maps the
 * mouse position back to a week for the tooltip. The geometry is computed again for every paint,
 * so a resize needs no cached state to be updated.
 */
#include "Spacewren/Design/WeeklyFreedChart.h"

#include "Spacewren/Design/Card.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include "Wrenbase/Scan/ByteFormat.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Spacewren {

namespace {

QDateTime toDateTime(Wrenbase::Date date) {
    using namespace std::chrono;
    // The result is in local time, so the day shown is the local calendar day of that instant.
    return QDateTime::fromMSecsSinceEpoch(duration_cast<milliseconds>(date.time_since_epoch()).count());
}

// Day and abbreviated month, in the current locale's order.
QString shortDate(Wrenbase::Date date) {
    return QLocale().toString(toDateTime(date).date(), QStringLiteral("d MMM"));
}

} // namespace

class WeeklyFreedChart::Canvas : public QWidget {
  public:
    explicit Canvas(WeeklyFreedChart* chart) : QWidget(chart), chart_(chart) {
        // Reads the chart's `rows_`, `cell_` and `gap_`, which must be set before the canvas is
        // created. Five rows of 8 with a gap of 2 give 48; a fractional height is rounded up so
        // the bottom row is not cut.
        setFixedHeight(static_cast<int>(std::ceil(chart->canvasHeight())));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(tr("Space freed per week, last 16 weeks"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Cells cells = chart_->cells(width());
        auto pathOf = [](const std::vector<QRectF>& rects, bool rounded) {
            QPainterPath path;
            for (const QRectF& rect : rects) {
                if (rounded) {
                    path.addRoundedRect(rect, 1.2, 1.2);
                } else {
                    path.addRect(rect);
                }
            }
            return path;
        };
        painter.fillPath(pathOf(cells.empty, true), QColor(255, 255, 255, 13));
        painter.fillPath(pathOf(cells.filled, true), Theme::success());
        // The highlighted cells are also among the filled ones, so they are painted last, on top.
        fillWithGlow(painter, pathOf(cells.highlighted, false), 5, 0.5);
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const std::size_t count = chart_->weeks_.size();
            if (count > 0 && width() > 0) {
                // Scales the mouse x to a column: with 16 weeks over 320 pixels, x = 50 gives 2.5
                // and so index 2. The lower bound keeps a negative x out of the unsigned
                // conversion, and the upper bound keeps the right edge in the last column.
                const auto index = std::min(count - 1, static_cast<std::size_t>(std::max(
                                                           0.0, help->pos().x() * double(count) / width())));
                QToolTip::showText(help->globalPos(), chart_->toolTip(index), this);
            } else {
                QToolTip::hideText();
            }
            return true;
        }
        return QWidget::event(event);
    }

  private:
    WeeklyFreedChart* chart_;
};

WeeklyFreedChart::WeeklyFreedChart(std::vector<Wrenbase::FreedSpace::Week> weeks, int rows, double cell,
                                   double gap, QWidget* parent)
    : QWidget(parent), weeks_(std::move(weeks)), rows_(rows), cell_(cell), gap_(gap), canvas_(nullptr) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The canvas constructor uses the chart's measures, which the initializer list has already
    // set.
    canvas_ = new Canvas(this);
    layout->addWidget(canvas_);
    auto* under = new QHBoxLayout;
    under->setContentsMargins(0, 0, 0, 0);
    const QFont font = systemFont(11);
    if (!weeks_.empty()) {
        startLabel_ = styledLabel(startText(), font, Theme::textTertiary());
        under->addWidget(startLabel_);
    }
    under->addStretch(1);
    endLabel_ = styledLabel(tr("This week", "Weekly chart: label under the last column"), font,
                            Theme::textTertiary());
    under->addWidget(endLabel_);
    // The labels never widen the chart; those that do not fit are left out (fitFootnotes).
    for (QLabel* label : {startLabel_, endLabel_}) {
        if (label != nullptr) {
            label->setMinimumWidth(1);
        }
    }
    layout->addLayout(under);
    fitFootnotes();
}

void WeeklyFreedChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitFootnotes();
}

void WeeklyFreedChart::fitFootnotes() {
    constexpr int apart = 8;
    // Size hints come from the text and not from the current layout, so a label that was hidden
    // can come back when the chart widens.
    const int end = endLabel_->sizeHint().width();
    const int start = startLabel_ != nullptr ? startLabel_->sizeHint().width() : 0;
    if (startLabel_ != nullptr) {
        // The date goes first: with hints of 40 and 60 it needs a width of 108, while the end
        // label stays down to 60.
        startLabel_->setVisible(width() >= start + apart + end);
    }
    endLabel_->setVisible(width() >= end);
}

std::int64_t WeeklyFreedChart::peak(const std::vector<Wrenbase::FreedSpace::Week>& weeks) {
    std::int64_t peak = 0;
    for (const auto& week : weeks) {
        peak = std::max(peak, week.bytes);
    }
    // The result is at least 1, so `filledCells` can divide by it even when no week freed
    // anything.
    return peak < 2 ? 1 : peak;
}

std::vector<int> WeeklyFreedChart::filledCells(const std::vector<Wrenbase::FreedSpace::Week>& weeks,
                                               int rows) {
    const double top = static_cast<double>(peak(weeks));
    std::vector<int> filled;
    for (const auto& week : weeks) {
        if (week.bytes < 1) {
            filled.push_back(0);
        } else {
            // Rounding up favours small weeks: with 8 rows and a peak of 1000, 130 bytes give 1.04
            // and light 2 cells, and 1 byte lights 1. The clamp needs `rows` to be at least 1.
            const double share = std::ceil(static_cast<double>(week.bytes) / top * rows);
            filled.push_back(std::clamp(static_cast<int>(share), 1, rows));
        }
    }
    return filled;
}

WeeklyFreedChart::Cells WeeklyFreedChart::cells(double width) const {
    Cells result;
    // Without weeks there is no column width to divide out, and the canvas stays blank.
    if (weeks_.empty()) {
        return result;
    }
    const std::vector<int> filled = filledCells(weeks_, rows_);
    const double n = static_cast<double>(weeks_.size());
    const double column = width / n;
    // Three pixels of each column are left as the space to the next: 16 weeks over 320 pixels make
    // columns of 20 and cells of 17. Very narrow columns still get cells 2 wide.
    const double cellWidth = std::max(column - 3, 2.0);
    for (std::size_t i = 0; i < weeks_.size(); ++i) {
        for (int j = 0; j < rows_; ++j) {
            // Row `j` counts from the bottom while y grows downwards. With 5 rows, cells of 8 and
            // gaps of 2, `j` = 0 lies at y = 40 and `j` = 4 at y = 0.
            const QRectF rect(static_cast<double>(i) * column, (rows_ - 1 - j) * (cell_ + gap_), cellWidth,
                              cell_);
            if (j < filled[i]) {
                result.filled.push_back(rect);
                // Only lit cells of the last week are highlighted, so a current week that freed
                // nothing has no glow.
                if (i + 1 == weeks_.size()) {
                    result.highlighted.push_back(rect);
                }
            } else {
                result.empty.push_back(rect);
            }
        }
    }
    return result;
}

QString WeeklyFreedChart::toolTip(std::size_t index) const {
    // `at` throws for an index outside the weeks; the canvas limits its index before calling.
    const auto& week = weeks_.at(index);
    return tr("Week of %1: %2", "Tooltip on a weekly chart column; a date, then a byte size")
        .arg(shortDate(week.start),
             QString::fromStdString(Wrenbase::ByteFormat::format(week.bytes, Wrenbase::Locale::current())));
}

QString WeeklyFreedChart::startText() const {
    return weeks_.empty() ? QString() : shortDate(weeks_.front().start);
}

} // namespace Spacewren
