#pragma once

#include "Spacewren/Design/Transition.h"
#include "Spacewren/Services/AppSection.h"

#include "Wrenbase/Scan/Distribution.h"

#include <QRectF>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QScrollArea;

namespace Spacewren {

class AppModel;
class ElidedLabel;
class MiniDiskBar;
class QuietButton;
class SidebarRow;

// The column at the leading edge of the main window: the brand, the sections in groups of the sidebar's own,
// history and settings below them, a reminder while Full Disk Access is missing, and a footer card with the
// startup volume, its usage and the Rescan or Stop control. A click on a row selects that section in the
// model; one highlight slides from the old selected row to the new one. Everything shown is read from the
// model and redrawn when it changes.
class SidebarView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int columnWidth = 268;

    // One group of the scrolling list: its heading (none for the first) and its rows in order.
    struct Group {
        std::optional<QString> heading;
        std::vector<AppSection> sections;
    };
    // The scrolling list's groups for an edition. History and settings are never among them.
    static std::vector<Group> sidebarSections(Wrenbase::Distribution distribution);
    // The rows below the list, outside the scroll area.
    static std::vector<AppSection> sidebarBottomRows();

    explicit SidebarView(AppModel& model, QWidget* parent = nullptr);

    // The row of a section, null when the sidebar has none.
    SidebarRow* rowFor(AppSection section) const;
    // The headings shown, upper-cased, in order.
    QStringList headings() const;
    // Whether a row sits inside the scroll area.
    bool scrolls(AppSection section) const;
    // The highlight as drawn now and where it is heading, in the sidebar's coordinates; none when no row is
    // selected.
    std::optional<QRectF> highlightRect() const;
    std::optional<QRectF> highlightTarget() const;
    bool isHighlightMoving() const { return slide_.isRunning(); }
    std::optional<AppSection> highlightedSection() const { return highlighted_; }

    QAbstractButton* accessReminder() const { return reminder_; }
    bool showsAccessReminder() const;
    QuietButton* stopButton() const { return stop_; }
    QuietButton* rescanButton() const { return rescan_; }
    QString volumeNameText() const;
    QString freeSpaceText() const;

    // Whether the rows are compact: the window is too short for the list at full height.
    bool isCompact() const { return fit_ != Fit::full; }

    // The rows in the order they are shown, top to bottom.
    const std::vector<SidebarRow*>& rowsInOrder() const { return order_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fitRows();
    QWidget* buildList();
    QWidget* buildBottomRows();
    QWidget* buildFooter();
    SidebarRow* makeRow(AppSection section);
    void refreshRows();
    void refreshAccess();
    void refreshFooter();
    void moveHighlight();
    void paintHighlight(QPainter& painter, const QRectF& rect) const;

    AppModel& model_;
    std::map<AppSection, SidebarRow*> rows_;
    std::vector<SidebarRow*> order_;
    QStringList headings_;
    std::vector<QBoxLayout*> headingBoxes_;
    // How tightly the list's rows and headings are set to fit the column's height.
    enum class Fit { full, compact, tight };
    Fit fit_ = Fit::full;
    QScrollArea* scroll_ = nullptr;
    QWidget* bottom_ = nullptr;
    QWidget* reminderBox_ = nullptr;
    QAbstractButton* reminder_ = nullptr;
    ElidedLabel* volumeName_ = nullptr;
    QuietButton* stop_ = nullptr;
    QuietButton* rescan_ = nullptr;
    MiniDiskBar* bar_ = nullptr;
    ElidedLabel* free_ = nullptr;

    std::optional<AppSection> highlighted_;
    // The highlight leaves `from_` and reaches the selected row as `slide_` goes from 0 to 1; the row's
    // place is read live, so the highlight stays on it through scrolling and resizing.
    std::optional<QRectF> from_;
    Transition slide_{this, 1, [this](double) { update(); }};
};

} // namespace Spacewren
