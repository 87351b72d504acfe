#include "Spacewren/Design/SectionScaffold.h"

#include "Spacewren/Design/ActionFocus.h"
#include "Spacewren/Design/DividerLine.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace Spacewren {

namespace {

QWidget* hairline() {
    return dividerLine(Qt::Horizontal);
}

// The strip under the content: as wide as what it holds, on a faint dark ground.
class BarStrip : public QWidget {
  public:
    explicit BarStrip(QWidget* bar) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(28, 0, 28, 0);
        layout->setSpacing(12);
        layout->addWidget(bar, 0, Qt::AlignVCenter);
        setFixedHeight(64);
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 31)); }
};

} // namespace

SectionScaffold::SectionScaffold(AppSection section, std::optional<QString> headline, double headlineValue,
                                 std::optional<QString> detail, bool scanning, int burst, QWidget* content,
                                 QWidget* bar, QWidget* parent)
    : QWidget(parent), section_(section), headlineValue_(headlineValue), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(32, 46 - Theme::hiddenTitleBarHeight, 32, 24);
    header->setSpacing(26);
    glyph_ =
        new PixelGlyph(std::string(icon(section)), sectionHex(section), 18, 4, 1.4, scanning, burst, true);
    header->addWidget(glyph_, 0, Qt::AlignVCenter);

    auto* column = new QWidget;
    column->setMaximumWidth(560);
    auto* texts = new QVBoxLayout(column);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(5);
    QFont small = systemFont(11, QFont::DemiBold);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    small.setCapitalization(QFont::AllUppercase);
    smallTitle_ = styledLabel(title(section), small, hexColor(sectionHex(section)));
    texts->addWidget(smallTitle_);
    bigText_ = new ElidedLabel(title(section), systemFont(26, QFont::DemiBold), Theme::text());
    bigText_->setNumericTransition(true);
    bigText_->setRollSpring(0.4, 0.85);
    texts->addWidget(bigText_);
    description_ = styledLabel(subtitle(section), systemFont(13), Theme::textTertiary());
    description_->setWordWrap(true);
    texts->addWidget(description_);
    // Its digits roll upward when the count changes.
    detail_ = new ElidedLabel(QString(), systemFont(12, QFont::Medium), Theme::textSecondary());
    detail_->setNumericTransition(true);
    texts->addSpacing(2);
    texts->addWidget(detail_);
    // The text column stays beside the glyph at every width, as wide as it may be; the flexible space is on
    // the right (a column narrower than its cell would otherwise be centred in it).
    header->addWidget(column, 1, Qt::AlignVCenter);
    header->addStretch(0);
    layout->addLayout(header);

    layout->addWidget(hairline());
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(content_, 1);
    if (bar) {
        layout->addWidget(hairline());
        barStrip_ = new BarStrip(bar);
        // A bar with a flexible space in it spans the page; any other is as wide as it asks, centred.
        const bool spans = bar->sizePolicy().expandingDirections() & Qt::Horizontal;
        layout->addWidget(barStrip_, 0, spans ? Qt::Alignment() : Qt::AlignHCenter);
    }
    setHeadline(std::move(headline), headlineValue);
    setDetail(std::move(detail));
}

void SectionScaffold::setHeadline(std::optional<QString> headline, double headlineValue) {
    headlineValue_ = headlineValue;
    smallTitle_->setVisible(headline.has_value());
    bigText_->setNumericTransition(headline.has_value());
    // The headline is larger than the title it replaces.
    bigText_->setFont(systemFont(headline ? 32 : 26, QFont::DemiBold));
    bigText_->setText(headline.value_or(title(section_)));
    bigText_->updateGeometry();
}

void SectionScaffold::setDetail(std::optional<QString> detail) {
    detail_->setVisible(detail.has_value());
    detail_->setText(detail.value_or(QString()));
}

bool SectionScaffold::focusHeading() {
    if (!bigText_->isVisibleTo(this)) {
        return false;
    }
    // Focusable, so that a reader is told it holds the focus; not by Tab.
    bigText_->setFocusPolicy(Qt::ClickFocus);
    bigText_->setFocus(Qt::OtherFocusReason);
    return true;
}

bool SectionScaffold::focusNextPrevChild(bool next) {
    const QWidget* focus = window()->focusWidget();
    if (focus != nullptr && isAncestorOf(focus) && !focus->isEnabled()) {
        if (const std::vector<QWidget*> stops = tabStops(this); !stops.empty()) {
            stops.front()->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (focusHeading()) {
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void SectionScaffold::setScanning(bool scanning) {
    glyph_->setScanning(scanning);
}

void SectionScaffold::setBurst(int burst) {
    glyph_->setBurst(burst);
}

BarNote::BarNote(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setFont(systemFont(12.5));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::textTertiary());
    setPalette(palette);
    // Two lines tall whatever it shows, so a changing note never moves the bar's buttons.
    setFixedHeight(fontMetrics().lineSpacing() * maximumLines);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QStringList BarNote::lines(const QString& text, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    QStringList shown;
    if (text.isEmpty() || width <= 0) {
        return shown;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const bool last = shown.size() + 1 == maximumLines;
        // A word wider than the line overflows it: elide it rather than cut it.
        const bool overflows = line.naturalTextWidth() > width;
        if (last || overflows) {
            const QString rest = text.mid(line.textStart()).simplified();
            shown.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        shown.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return shown;
}

QSize BarNote::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int oneLine = fontMetrics().horizontalAdvance(text()) + 1;
    return {oneLine + margins.left() + margins.right(), height()};
}

QSize BarNote::minimumSizeHint() const {
    // Room for a few words; the buttons beside it keep their whole width.
    const QMargins margins = contentsMargins();
    const int least = std::min(fontMetrics().horizontalAdvance(text()) + 1, 80);
    return {least + margins.left() + margins.right(), height()};
}

void BarNote::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    const QStringList shown = lines(text(), font(), area.width());
    const int lineHeight = fontMetrics().lineSpacing();
    // The lines sit in the middle of the note's height, as the buttons beside it do.
    int y = area.top() + (area.height() - lineHeight * int(shown.size())) / 2;
    for (const QString& line : shown) {
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += lineHeight;
    }
}

void BarNote::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        setFixedHeight(fontMetrics().lineSpacing() * maximumLines);
    }
}

bool BarNote::isElided() const {
    const QStringList shown = shownLines();
    return !shown.isEmpty() && shown.last().endsWith(QChar(0x2026));
}

bool BarNote::event(QEvent* event) {
    // A shortened note shows whole under the pointer.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (isElided()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QLabel::event(event);
}

void SectionScaffold::keepBarLast() {
    if (barStrip_ == nullptr || content_ == nullptr) {
        return;
    }
    QWidget* top = window();
    std::vector<QWidget*> barControls;
    QWidget* lastContent = nullptr;
    QWidget* widget = top;
    // Only widgets that take the focus can be ordered.
    do {
        if (widget->focusPolicy() == Qt::NoFocus) {
        } else if (barStrip_->isAncestorOf(widget)) {
            barControls.push_back(widget);
        } else if (content_->isAncestorOf(widget)) {
            lastContent = widget;
        }
        widget = widget->nextInFocusChain();
    } while (widget != nullptr && widget != top);
    QWidget* previous = lastContent;
    for (QWidget* control : barControls) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
}

} // namespace Spacewren
