#pragma once

#include "Spacewren/Design/RowBackground.h"

#include "Wrenbase/Removal/DeletionLogEntry.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QAbstractButton;
class QMenu;

namespace Spacewren {

class ElidedLabel;

// One deletion-log entry as a line: status symbol, file name, status and folder, "Put back" when the page
// offers it, the time and the size. Its context menu copies the logged path.
class HistoryRow : public RowBackground {
    Q_OBJECT

  public:
    // `onPutBack` empty: the row offers no "Put back".
    explicit HistoryRow(Wrenbase::DeletionLogEntry entry, std::function<void()> onPutBack = {},
                        QWidget* parent = nullptr);
    ~HistoryRow() override;

    const Wrenbase::DeletionLogEntry& entry() const { return entry_; }

    // The status symbol and its colour.
    static std::string symbol(const Wrenbase::DeletionLogEntry& entry);
    static QColor tint(const Wrenbase::DeletionLogEntry& entry);
    // The status word ("Deleted", "Left alone" …).
    static QString statusText(const Wrenbase::DeletionLogEntry& entry);
    // "Emptied the Trash" or the item's file name.
    static QString titleText(const Wrenbase::DeletionLogEntry& entry);
    // The folder line: the abbreviated path, after the status (or the reason's text) unless it was trashed.
    static QString detailText(const Wrenbase::DeletionLogEntry& entry);
    static QString detailToolTip(const Wrenbase::DeletionLogEntry& entry);
    // The time of day of the entry in the current locale.
    static QString timeText(const Wrenbase::DeletionLogEntry& entry);

    // Absent without a put-back action.
    QAbstractButton* putBackButton() const { return putBack_; }
    ElidedLabel* titleLabel() const { return title_; }
    ElidedLabel* detailLabel() const { return detail_; }
    std::unique_ptr<QMenu> makeContextMenu();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    Wrenbase::DeletionLogEntry entry_;
    std::function<void()> onPutBack_;
    QAbstractButton* putBack_ = nullptr;
    ElidedLabel* title_ = nullptr;
    ElidedLabel* detail_ = nullptr;
};

} // namespace Spacewren
