#pragma once

#include "Spacewren/Design/ClickTracker.h"
#include "Spacewren/Design/Transition.h"

#include "Wrenbase/Scan/Category.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

class QHBoxLayout;
class QLabel;

namespace Spacewren {

class ElidedLabel;
class QuietButton;

// One category of the legend: symbol, name and size (a dash before it is measured, a lock when only part
// could be measured), or "Allow access" when the scan was denied the category. Built only by `LegendView`.
class LegendCell : public QWidget {
    Q_OBJECT

  public:
    LegendCell(Wrenbase::Category category, std::function<void()> onOpen, std::function<void()> onGrantAccess,
               std::function<void(bool)> onHover, QWidget* parent = nullptr);

    void setValues(std::optional<std::int64_t> bytes, bool noAccess, bool partial);
    void setHighlight(bool focused, bool dimmed);
    void setHovering(bool hovering);

    Wrenbase::Category category() const { return category_; }
    // The size text shown ("—" before a measure); empty when no size shows.
    QString sizeText() const;
    double sizeOpacity() const;
    bool showsLock() const;
    QString lockToolTip() const;
    bool showsGrantAccess() const;
    QuietButton* grantAccessButton() const { return grant_; }
    bool showsChevron() const { return hovering_ && static_cast<bool>(onOpen_); }
    bool isFocused() const { return focused_; }
    bool isDimmed() const { return dimmed_; }
    // The fill behind the cell, and the fill drawn now while it changes (hover 0.15 s, focus 0.18 s).
    QColor background() const;
    QColor shownBackground() const;
    // The opacity of the whole cell.
    double cellOpacity() const { return dimmed_ ? 0.4 : 1.0; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    Wrenbase::Category category_;
    std::function<void()> onOpen_;
    std::function<void()> onGrantAccess_;
    std::function<void(bool)> onHover_;
    std::optional<std::int64_t> bytes_;
    bool noAccess_ = false;
    bool partial_ = false;
    bool focused_ = false;
    bool dimmed_ = false;
    bool hovering_ = false;
    ClickTracker clicks_;
    QLabel* lock_ = nullptr;
    ElidedLabel* size_ = nullptr;
    QuietButton* grant_ = nullptr;
    QLabel* chevron_ = nullptr;
    QColor fillFrom_ = QColor::fromRgbF(1, 1, 1, 0);
    Transition fill_{this, 1, [this](double) { update(); }};

    void moveFill(const QColor& from, double seconds);
};

// The nine categories in three rows of three, with their sizes and marks; the category highlighted elsewhere
// (the usage bar under the pointer) is lit, the others dimmed.
class LegendView : public QWidget {
    Q_OBJECT

  public:
    using Category = Wrenbase::Category;

    LegendView(std::map<Category, std::int64_t> categories, std::set<Category> unreadable,
               std::set<Category> partial, std::function<std::function<void()>(Category)> destination,
               std::function<void()> onGrantAccess, std::optional<Category> highlighted,
               std::function<void(Category, bool)> onHover, QWidget* parent = nullptr);

    void setValues(const std::map<Category, std::int64_t>& categories, const std::set<Category>& unreadable,
                   const std::set<Category>& partial);
    void setHighlighted(std::optional<Category> highlighted);

    LegendCell* cell(Category category) const;

  private:
    std::map<Category, LegendCell*> cells_;
};

// The symbol of a category in the legend.
const char* legendSymbol(Wrenbase::Category category);

} // namespace Spacewren
