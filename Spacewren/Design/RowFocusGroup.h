#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace Spacewren {

// The rows of a list built of widgets as one stop of the Tab order, as a painted list is: Tab into the rows
// lands on the current row and Tab from it leaves them; the arrows, Home, End and the page keys move between
// the rows shown; Space and Return act on the current row.
class RowFocusGroup : public QObject {
  public:
    explicit RowFocusGroup(std::function<void(QWidget*)> activate, QObject* parent = nullptr);

    // The rows, top to bottom; hidden ones are passed over.
    void setRows(std::vector<QWidget*> rows);
    // Makes `row` the one Tab reaches (a hidden or unknown row: the first one shown).
    void setCurrent(QWidget* row);
    // The row Tab reaches now; none while no row is shown.
    QWidget* current() const;
    // Gives the focus to the current row, scrolled into sight; false without one.
    bool focusCurrent();
    // Takes the rows shown or hidden since into account.
    void rowsShownChanged() { setCurrent(current_); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<QWidget*> shownRows() const;
    QWidget* firstRow() const;
    QWidget* lastRow() const;
    void move(QWidget* row);
    // Gives the focus to the first control past the rows, after `from` or (backwards) before it.
    void leave(QWidget* from, bool forward);

    std::function<void(QWidget*)> activate_;
    std::vector<QPointer<QWidget>> rows_;
    QPointer<QWidget> current_;
};

} // namespace Spacewren
