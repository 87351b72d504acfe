#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace Spacewren {

// One section of a settings form: a header above a rounded group of rows divided by hairlines, and an
// optional footer text below it that wraps and is never cut.
class FormSection : public QWidget {
    Q_OBJECT

  public:
    explicit FormSection(const QString& header, QWidget* parent = nullptr);

    // Appends a row to the group.
    void addRow(QWidget* row);
    // A row with `label` on the left (and `secondary` below it when given) and `control` on the right.
    QWidget* addLabelledRow(const QString& label, QWidget* control, const QString& secondary = {});
    // Sets or replaces the footer text; empty hides it.
    void setFooter(const QString& text);

    QLabel* headerLabel() const { return header_; }
    QLabel* footerLabel() const { return footer_; }
    QWidget* group() const { return group_; }

  private:
    QLabel* header_;
    QWidget* group_;
    QVBoxLayout* rows_;
    QLabel* footer_;
};

// The label-and-control row the sections use, on its own.
QWidget* labelledRow(const QString& label, QWidget* control, const QString& secondary = {});

} // namespace Spacewren
