#pragma once

#include "Spacewren/Design/ClickTracker.h"
#include "Spacewren/Design/PixelBarRendering.h"

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace Spacewren {

// The large disk-usage bar: one segment of square cells per category, then the free area. Its whole is the
// disk less the space the file system holds back (Linux), so that the free area is what is available.
// Segments glide to new sizes, a shrinking one throws off particles, the segment being scanned shimmers at
// its end, and pointing at a segment brightens it, dims the rest and shows its name, size and share above it.
//
// The widget is rows × 6 + 44 points tall: the top 44 points are the band the label floats in.
// Its frame clock runs only while something moves: 20 frames a second during an animation, 10 while a
// category is being scanned, stopped otherwise.
class PixelBarView : public QWidget {
    Q_OBJECT

  public:
    using Focus = PixelBarFocus;
    using Category = Wrenbase::Category;
    // Seconds since 2001-01-01 00:00:00 UTC.
    using Clock = std::function<double()>;

    // The horizontal extent of one segment (or of the free area when `category` is none).
    struct Extent {
        std::optional<Category> category;
        double start = 0;
        double end = 0;
    };

    struct HoverLabel {
        QString title;
        QString detail;
        QColor color;
        QRectF rect;
    };

    explicit PixelBarView(QWidget* parent = nullptr);

    void setCategories(const std::map<Category, std::int64_t>& categories);
    void setTotalBytes(std::int64_t totalBytes);
    // The part of the total the file system holds back: neither used nor free, left out of the bar.
    void setReservedBytes(std::int64_t reservedBytes);
    void setLeadingEdge(std::optional<Category> category);
    void setSeed(std::uint64_t seed);
    void setRows(int rows);
    void setHighlighted(std::optional<Category> category);
    void setOnHover(std::function<void(std::optional<Category>)> onHover) { onHover_ = std::move(onHover); }
    void setOnSelect(std::function<void(Category)> onSelect) { onSelect_ = std::move(onSelect); }
    // Replaces the wall clock, so that a frame can be drawn at a chosen moment.
    void setClock(Clock clock);

    const std::map<Category, std::int64_t>& categories() const { return categories_; }
    std::int64_t totalBytes() const { return totalBytes_; }
    std::int64_t reservedBytes() const { return reservedBytes_; }
    // What the bar divides: the total less the reserve.
    std::int64_t wholeBytes() const;
    int rows() const { return frame_.rows; }
    int columns() const { return columns_; }
    const PixelBarFrame& frame() const { return frame_; }
    std::optional<Focus> hovered() const { return hovered_; }
    std::optional<Focus> activeFocus() const;
    double animatingUntil() const { return animatingUntil_; }
    int settleTick() const { return settleTick_; }
    bool isClockRunning() const { return frameTimer_.isActive(); }
    int frameInterval() const { return frameTimer_.interval(); }
    double now() const;

    std::vector<Extent> barSegments(double time, bool targetWidths) const;
    std::optional<Focus> focusAt(QPointF point) const;
    std::int64_t focusBytes(const Focus& focus) const;
    QString focusDetail(const Focus& focus) const;
    QColor focusColor(const Focus& focus) const;
    std::optional<HoverLabel> hoverLabel() const;
    // How far the label stands from its place at `time` while it slides to a new focus.
    double labelSlideOffset(double time) const;
    QString usageSummary() const;

    // The pointer moved to `point` / left the view / clicked at `point`.
    void hoverAt(QPointF point);
    void hoverEnded();
    void clickAt(QPointF point);

    // Seconds since 2001-01-01 00:00:00 UTC by the wall clock.
    static double referenceNow();

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool reduceMotion() const;
    void takeColumns();
    void valuesChanged();
    void retarget(bool animated);
    void updateEmphasis();
    void scheduleSettle(double until);
    void updateFrameClock();
    void setHovered(std::optional<Focus> focus);
    void focusChanged(std::optional<Focus> before);
    void refreshAccessibility();
    void paintLabel(QPainter& painter, double t) const;
    HoverLabel labelFor(const Focus& focus) const;
    std::optional<HoverLabel> placedLabel(const Focus& focus) const;

    std::map<Category, std::int64_t> categories_;
    std::int64_t totalBytes_ = 0;
    std::int64_t reservedBytes_ = 0;
    std::optional<Category> highlighted_;
    std::function<void(std::optional<Category>)> onHover_;
    std::function<void(Category)> onSelect_;
    Clock clock_;

    PixelBarFrame frame_;
    int columns_ = 0;
    bool laidOut_ = false;
    double animatingUntil_ = 0;
    int settleTick_ = 0;
    std::optional<Focus> hovered_;
    std::optional<Focus> labelFocus_; // the label shown, kept while it fades out
    WidthTransition labelOpacity_{0, 0, 0, 0};
    // Moving from one focus to another, the label slides from where it stood: this many points at `start`.
    struct LabelSlide {
        double from = 0;
        double start = 0;
        double seconds = 0;
    } labelSlide_;
    ClickTracker clicks_;
    QTimer frameTimer_;
};

} // namespace Spacewren
