#pragma once

#include "Spacewren/Design/ClickTracker.h"
#include "Spacewren/Design/RowBackground.h"

#include "Wrenbase/Scan/CleanupCandidate.h"

#include <QColor>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace Spacewren {

class CheckBox;
class ElidedLabel;
class PixelMeter;

// One cleanup candidate in a list: check box, icon, name and folder, what removing it costs (or the page's
// own detail), a size meter against the list's largest item, and the size. A click anywhere toggles the item
// unless it is locked; the context menu reveals it in the file manager and, when the page allows it, keeps
// it for good.
class CandidateRow : public RowBackground {
    Q_OBJECT

  public:
    CandidateRow(Wrenbase::CleanupCandidate candidate, bool isSelected, std::int64_t maxBytes,
                 const QColor& color, std::optional<QString> detail, bool locked,
                 std::function<void()> onToggle, std::function<void()> onKeep = {},
                 QWidget* parent = nullptr);
    ~CandidateRow() override;

    const Wrenbase::CleanupCandidate& candidate() const { return candidate_; }
    // The candidate's own title, else the last component of its path.
    QString displayTitle() const;
    // The folder that holds the item, with the home folder as "~".
    QString folderText() const;
    // The trailing text and its colour.
    QString trailingText() const;
    QColor trailingColor() const;
    double meterFraction() const;

    CheckBox* checkBox() const { return checkBox_; }
    PixelMeter* meter() const { return meter_; }
    // The context menu the row shows ("Reveal in Finder", then "Always keep" when given).
    std::unique_ptr<QMenu> makeContextMenu();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    Wrenbase::CleanupCandidate candidate_;
    std::int64_t maxBytes_;
    std::optional<QString> detail_;
    bool locked_;
    std::function<void()> onToggle_;
    std::function<void()> onKeep_;
    CheckBox* checkBox_ = nullptr;
    PixelMeter* meter_ = nullptr;
    ClickTracker clicks_;
};

// Shows the file manager with `path` selected.
void revealInFinder(const std::filesystem::path& path);

} // namespace Spacewren
