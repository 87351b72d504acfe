/*
 * Stacks a settings section as one column: a header label, a painted panel holding the rows, and a
 * footer label. The panel's own layout is the list of rows, so painting reads their geometry back
 * from it to place the dividers. Rows come in through addRow, which sets their spacing;
 * addLabelledRow first builds one with the free function and then takes the same path. Header and
 * footer stay hidden while their text is empty.
 */
#include "Spacewren/Pages/FormSection.h"

#include "Spacewren/Design/PanelPainting.h"
#include "Spacewren/Design/SettingRow.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/WrappingLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Spacewren {

namespace {

// Needs a QVBoxLayout set on it before the first paint, because paintEvent casts layout() to that
// type to walk the rows.
class Group : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPanel(painter, rect(), 10, Theme::card(), Theme::cardStroke());
        // Hairlines between rows.
        const auto* box = static_cast<QVBoxLayout*>(layout());
        painter.setPen(QPen(Theme::divider(), 1));
        // Starting at 1 leaves the top row without a line above it. The half pixel centres the
        // 1-pixel pen on a pixel row: a row whose top is 40 gets its line at 39.5.
        for (int index = 1; index < box->count(); ++index) {
            if (QWidget* row = box->itemAt(index)->widget(); row != nullptr && row->isVisible()) {
                const double y = row->geometry().top() - 0.5;
                painter.drawLine(QPointF(12, y), QPointF(width() - 12, y));
            }
        }
    }
};

} // namespace

QWidget* labelledRow(const QString& label, QWidget* control, const QString& secondary) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new WrappingLabel(label, systemFont(13.5), Theme::text()));
    if (!secondary.isEmpty()) {
        texts->addWidget(new WrappingLabel(secondary, systemFont(12), Theme::textTertiary()));
    }
    layout->addLayout(texts, 1);
    if (control != nullptr) {
        nameForSetting(control, label);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    return row;
}

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    header_ = styledLabel(header, systemFont(13, QFont::DemiBold), Theme::textSecondary());
    header_->setContentsMargins(4, 0, 0, 0);
    header_->setVisible(!header.isEmpty());
    layout->addWidget(header_);

    group_ = new Group;
    rows_ = new QVBoxLayout(group_);
    rows_->setContentsMargins(12, 0, 12, 0);
    rows_->setSpacing(0);
    layout->addWidget(group_);

    footer_ = new WrappingLabel(QString(), systemFont(12), Theme::textTertiary());
    footer_->setContentsMargins(4, 0, 4, 0);
    footer_->hide();
    layout->addWidget(footer_);
}

void FormSection::addRow(QWidget* row) {
    // These margins belong to the row widget and add to those of its layout: content 30 high makes
    // a row of 48, while content 16 high gives 34 and is raised to 40.
    row->setContentsMargins(0, 9, 0, 9);
    row->setMinimumHeight(40);
    rows_->addWidget(row);
}

QWidget* FormSection::addLabelledRow(const QString& label, QWidget* control, const QString& secondary) {
    QWidget* row = labelledRow(label, control, secondary);
    addRow(row);
    return row;
}

void FormSection::setFooter(const QString& text) {
    footer_->setText(text);
    // The member is declared as a plain QLabel; the cast holds because the constructor puts a
    // WrappingLabel there.
    static_cast<WrappingLabel*>(footer_)->fitHeight();
    footer_->setVisible(!text.isEmpty());
}

} // namespace Spacewren
