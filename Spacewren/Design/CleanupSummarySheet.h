#pragma once

#include "Spacewren/Design/CleanupReport.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace Spacewren {

class CleanupItemList;
class PixelGlyph;

// The report that closes a cleanup: the space freed on disk with the free space before and after (or, when
// nothing came free, how many items were left alone), what went to the Trash, every item's outcome, a
// milestone plaque when the lifetime total has just crossed one, and Done.
class CleanupSummarySheet : public QWidget {
    Q_OBJECT

  public:
    CleanupSummarySheet(CleanupReport summary, std::int64_t total, std::function<void()> onDone,
                        QWidget* parent = nullptr);

    bool isFreedForm() const { return summary_.freed >= 1; }
    PixelGlyph* glyph() const { return glyph_; }
    // Absent without items.
    CleanupItemList* itemList() const { return itemList_; }
    // Absent without a milestone.
    QWidget* milestonePlaque() const { return plaque_; }
    QAbstractButton* doneButton() const { return done_; }
    // Every label text the sheet holds, list rows included.
    QStringList texts() const;

  private:
    CleanupReport summary_;
    PixelGlyph* glyph_ = nullptr;
    CleanupItemList* itemList_ = nullptr;
    QWidget* plaque_ = nullptr;
    QAbstractButton* done_ = nullptr;
};

} // namespace Spacewren
