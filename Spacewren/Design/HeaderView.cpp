/*
 * Shows how full a disk is, with a status line below and one button that either stops the work
 * under way or measures again. The constructor builds the widgets once, and the setters then store
 * their value and pass it on: `setVolume` writes the size texts, `setStatus` and `setNotice` go
 * through `refreshStatus`, and the busy flags and stop callback go through `rebuildButton`. A
 * status puts the busy line in front of the idle one, which holds the free space and the notice.
 * The text getters answer for the line in front, mostly with an empty string for the other.
 */
#include "Spacewren/Design/HeaderView.h"

#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Transition.h"

#include "Spacewren/Design/AbbreviatedPath.h"
#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FadeIn.h"
#include "Spacewren/Design/Spinner.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"

#include "Spacewren/Services/ByteText.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QTextLayout>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace Spacewren {

namespace {

// Rounded to whole pixels, since it is used for widget positions and margins, which are integers.
int ascent(const QFont& font) {
    return static_cast<int>(std::lround(QFontMetricsF(font).ascent()));
}

// Three runs of the headline on one baseline: the used size large, the rest small. A reader hears the one
// sentence, not its runs (an empty one among them).
class Headline : public QWidget, public PaintedText {
  public:
    // Takes over the labels as children, while the caller keeps its pointers and goes on setting
    // their texts. They are in no layout, so `relayout` has to follow every change of text.
    Headline(ElidedLabel* prefix, ElidedLabel* used, ElidedLabel* suffix) : runs_{prefix, used, suffix} {
        for (ElidedLabel* run : runs_) {
            run->setParent(this);
            run->setIdealSize(true);
            hideFromAccessibility(run);
        }
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QString accessibleText() const override {
        QString text;
        for (const ElidedLabel* run : runs_) {
            text += run->text();
        }
        // Trims the ends and folds repeated blanks, so an empty prefix leaves no leading space in
        // what is read out.
        return text.simplified();
    }

    // The middle run is the large one, so its ascent sets the baseline for all three.
    int baseline() const { return ascent(runs_[1]->font()); }

    // Has to add up the same widths as `relayout`, empty runs counting as 0, because the fixed
    // size policy makes this the widget's actual size.
    QSize sizeHint() const override {
        int width = 0;
        for (ElidedLabel* run : runs_) {
            width += run->text().isEmpty() ? 0 : run->sizeHint().width();
        }
        const int descent = static_cast<int>(std::ceil(QFontMetricsF(runs_[1]->font()).descent()));
        return {width, baseline() + descent};
    }

    // Places the runs edge to edge and lowers each by the difference in ascent: if the large
    // font's ascent were 33 and the small one's 15, the small runs would start at y 18. The final
    // `updateGeometry` lets the surrounding row take up the new width.
    void relayout() {
        int x = 0;
        for (ElidedLabel* run : runs_) {
            const QSize size = run->text().isEmpty() ? QSize(0, 0) : run->sizeHint();
            run->setGeometry(x, baseline() - ascent(run->font()), size.width(), size.height());
            x += size.width();
        }
        updateGeometry();
    }

  protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }

  private:
    std::array<ElidedLabel*, 3> runs_;
};

} // namespace

// The notice after the free space: it runs on from the free space text as a paragraph does, its second line
// using the whole width, and ends in an ellipsis when two lines do not hold it.
class NoticeLabel : public QWidget, public PaintedText {
  public:
    NoticeLabel() {
        setFont(systemFont(14));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setText(const QString& text) {
        // `refreshStatus` sets the text on each call, so without this check an unchanged notice
        // would be announced again and again.
        if (text == text_) {
            return;
        }
        text_ = text;
        announceTextChange(this);
        updateGeometry();
        update();
    }

    QString accessibleText() const override { return text_; }

    // Where the first line starts: after the free space text it shares the line with.
    void setIndent(double indent) {
        if (indent != indent_) {
            indent_ = indent;
            update();
        }
    }

    // Breaks the text into at most two lines, for `paintEvent` and for `HeaderView::shownNotice`.
    // With a width of 300 and an indent of 120, the first line gets 180 and the second the full
    // 300.
    QStringList lines(double width) const {
        QStringList result;
        const QFontMetricsF metrics(font());
        QTextLayout layout(text_, font());
        layout.beginLayout();
        for (int index = 0; index < 2; ++index) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            // The free space text can be wider than the widget; the first line's width then stops
            // at 0 instead of going negative.
            line.setLineWidth(index == 0 ? std::max(0.0, width - indent_) : width);
            if (index == 1) {
                // Takes all the text from the second line's start, not just the part that fits on
                // it: only then does `elidedText` see that something is left over and end in an
                // ellipsis.
                result << metrics.elidedText(text_.mid(line.textStart()), Qt::ElideRight, width);
            } else {
                result << text_.mid(line.textStart(), line.textLength());
            }
        }
        layout.endLayout();
        return result;
    }

    // The width is that of the whole text on one line after the indent. The height is two lines
    // whatever the text, so a notice that wraps does not change the layout.
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return {static_cast<int>(std::ceil(indent_ + metrics.horizontalAdvance(text_))) + 1,
                static_cast<int>(std::ceil(2 * metrics.lineSpacing()))};
    }
    QSize minimumSizeHint() const override { return {20, sizeHint().height()}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(Theme::textSecondary());
        const QFontMetricsF metrics(font());
        // `drawText` with a point takes the baseline, not the top, so the first line starts one
        // ascent down.
        double y = metrics.ascent();
        double x = indent_;
        for (const QString& line : lines(width())) {
            painter.drawText(QPointF(x, y), line);
            y += metrics.lineSpacing();
            // Only the first line is indented; the second runs back under the free space text.
            x = 0;
        }
    }

  private:
    QString text_;
    double indent_ = 0;
};

HeaderView::HeaderView(Wrenbase::VolumeUsage volume, std::optional<Busy> status, bool isScanning,
                       bool isWorking, std::function<void()> onRescan, std::function<void()> onStop,
                       std::optional<QString> notice, QWidget* parent)
    : QWidget(parent), volume_(volume), status_(std::move(status)), isScanning_(isScanning),
      isWorking_(isWorking), onRescan_(std::move(onRescan)), onStop_(std::move(onStop)),
      notice_(std::move(notice)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);

    // Headline row.
    const QFont small = systemFont(15);
    const QFont large = systemFont(34, QFont::DemiBold);
    prefix_ = new ElidedLabel(QString(), small, Theme::textTertiary());
    used_ = new ElidedLabel(QString(), large, Theme::text());
    used_->setNumericTransition(true);
    suffix_ = new ElidedLabel(QString(), small, Theme::textTertiary());
    suffix_->setNumericTransition(true);
    auto* headline = new Headline(prefix_, used_, suffix_);
    headline_ = headline;
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(headline_, 0, Qt::AlignTop);
    row->addSpacing(16);
    row->addStretch(1);
    buttonBox_ = new QWidget;
    buttonRow_ = new QHBoxLayout(buttonBox_);
    buttonRow_->setSpacing(6);
    // The button's text sits on the headline's baseline.
    buttonRow_->setContentsMargins(0, headline->baseline() - ascent(systemFont(14)), 0, 0);
    row->addWidget(buttonBox_, 0, Qt::AlignTop);
    column->addLayout(row);

    // Status line: one of two, in a frame that keeps the header's height.
    auto* frame = new QWidget;
    frame->setFixedHeight(36);
    lines_ = new QStackedLayout(frame);
    busyLine_ = new QWidget;
    auto* busyColumn = new QVBoxLayout(busyLine_);
    busyColumn->setContentsMargins(0, 0, 0, 0);
    auto* busy = new QHBoxLayout;
    busy->setSpacing(8);
    busyColumn->addLayout(busy);
    busyColumn->addStretch(1);
    busyTitle_ = styledLabel(QString(), systemFont(14, QFont::Medium), Theme::text());
    busyTitle_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    busyPath_ = new ElidedLabel(QString(), monospacedSystemFont(13), Theme::textTertiary(), Qt::ElideMiddle);
    // The path's own width is ignored in the layout: a long one is elided in the middle and cannot
    // widen the header.
    busyPath_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    busy->addWidget(busyTitle_, 0, Qt::AlignVCenter);
    busy->addWidget(busyPath_, 1, Qt::AlignVCenter);
    idleLine_ = new QWidget;
    // The free space and the notice share one cell: the notice's first line starts after the free space
    // text, its second runs under it.
    auto* idle = new QGridLayout(idleLine_);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->setSpacing(0);
    available_ = new ElidedLabel(QString(), systemFont(14), Theme::textTertiary());
    available_->setNumericTransition(true);
    available_->setIdealSize(true);
    notice_label_ = new NoticeLabel;
    idle->addWidget(available_, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    idle->addWidget(notice_label_, 0, 0, Qt::AlignTop);
    idle->setColumnStretch(0, 1);
    // The first widget added becomes the current one, so the busy line is in front until
    // `refreshStatus` chooses below.
    lines_->addWidget(busyLine_);
    lines_->addWidget(idleLine_);
    column->addWidget(frame);

    // These three come last, as they write into the labels and layouts made above.
    setVolume(volume_);
    rebuildButton();
    refreshStatus();
}

// Splits the translated sentence around `%1`, so that the used size can be a large run of its own.
// The English pattern gives an empty prefix and the suffix " of %2 used".
void HeaderView::setVolume(Wrenbase::VolumeUsage volume) {
    volume_ = volume;
    const QString pattern = tr("%1 of %2 used", "Disk header: first placeholder is the used size (large), "
                                                "second the disk size");
    const qsizetype at = pattern.indexOf(QStringLiteral("%1"));
    const QString total = formatBytes(volume_.totalBytes);
    // A translation may name the disk size before or after the used size, so either part can hold
    // `%2`. `arg` is called only where it does, since Qt warns about an argument without a place
    // marker.
    auto fill = [&total](QString part) {
        return part.contains(QStringLiteral("%2")) ? part.arg(total) : part;
    };
    prefix_->setText(fill(at < 0 ? QString() : pattern.left(at)));
    used_->setText(formatBytes(volume_.usedBytes()));
    // The 2 skips the characters of `%1`. If a translation lacks it, the whole pattern follows the
    // used size.
    suffix_->setText(fill(at < 0 ? pattern : pattern.mid(at + 2)));
    // Needs all three texts in place. The cast holds because the constructor stores a `Headline`
    // in `headline_`.
    static_cast<Headline*>(headline_)->relayout();
    announceTextChange(headline_);
    // Linux: the space the file system holds back is named, or used and available would not add up.
    available_->setText(
        volume_.reservedBytes > 0
            ? tr("%1 available, %2 held back by the file system")
                  .arg(formatBytes(volume_.availableBytes), formatBytes(volume_.reservedBytes))
            : tr("%1 available").arg(formatBytes(volume_.availableBytes)));
    // Comes after the new free space text is set, as the notice's first line starts where that
    // text ends.
    notice_label_->setIndent(available_->sizeHint().width());
}

void HeaderView::setStatus(std::optional<Busy> status) {
    if (status == status_) {
        return;
    }
    status_ = std::move(status);
    refreshStatus();
}

// The stop callback is copied into the call, so `setBusy` can move it back into the member.
void HeaderView::setBusyFlags(bool isScanning, bool isWorking) {
    setBusy(isScanning, isWorking, onStop_);
}

// An empty function turns the button back into Rescan.
void HeaderView::setOnStop(std::function<void()> onStop) {
    setBusy(isScanning_, isWorking_, std::move(onStop));
}

void HeaderView::setBusy(bool isScanning, bool isWorking, std::function<void()> onStop) {
    isScanning_ = isScanning;
    isWorking_ = isWorking;
    onStop_ = std::move(onStop);
    rebuildButton();
}

// A notice that goes away fades out, one that arrives fades in, and one that replaces another
// changes in place. While the busy line is in front the label is not visible, so a notice leaving
// then goes without a fade.
void HeaderView::setNotice(std::optional<QString> notice) {
    const bool arrives = notice && !notice_;
    const bool leaves = !notice && notice_;
    notice_ = std::move(notice);
    if (leaves && notice_label_->isVisible() && !Motion::animationsSuppressed(this)) {
        // The notice fades out with its text still in place, then the line closes up.
        auto* effect = new QGraphicsOpacityEffect(notice_label_);
        notice_label_->setGraphicsEffect(effect);
        auto* fade = new Transition(notice_label_, 1, [effect](double shown) { effect->setOpacity(shown); });
        noticeFade_ = fade;
        // The transition is still emitting its signal here, hence `deleteLater`. Removing the
        // effect also deletes it, and `refreshStatus` then clears and hides the label.
        connect(fade, &Transition::finished, this, [this, fade] {
            fade->deleteLater();
            notice_label_->setGraphicsEffect(nullptr);
            refreshStatus();
        });
        fade->animate(0, Timing::easeInOut(0.25));
        // Runs after `animate`, so that it finds the fade running and leaves the old text in
        // place.
        refreshStatus();
        return;
    }
    // A fade still under way is cut short, or its end would act on the new notice. The transition
    // goes before the effect, because its callback writes to that effect.
    if (noticeFade_) {
        delete noticeFade_;
        notice_label_->setGraphicsEffect(nullptr);
    }
    refreshStatus();
    if (arrives) {
        fadeIn(notice_label_, 0.25);
    }
}

// Brings the line in front and the notice label into step with `status_` and `notice_`. A status
// wins over a notice, but the notice label is kept up to date behind it, ready for when the status
// ends.
void HeaderView::refreshStatus() {
    QWidget* before = lines_->currentWidget();
    const QWidget* after = status_ ? busyLine_ : idleLine_;
    if (after != before) {
        // The line that goes fades out while the new one fades in.
        fadeOut(before, 0.2);
    }
    if (status_) {
        busyTitle_->setText(status_->title);
        busyPath_->setText(QString::fromStdString(abbreviatedPath(status_->path.toStdString())));
        lines_->setCurrentWidget(busyLine_);
    } else {
        lines_->setCurrentWidget(idleLine_);
    }
    // A notice fading out keeps its text until it is gone.
    const bool fading = noticeFade_ && noticeFade_->isRunning();
    notice_label_->setVisible(notice_.has_value() || fading);
    if (!fading) {
        notice_label_->setText(notice_ ? QStringLiteral("  ·  ") + *notice_ : QString());
        notice_label_->setToolTip(notice_.value_or(QString()));
    }
    if (lines_->currentWidget() != before) {
        fadeIn(lines_->currentWidget(), 0.2);
    }
}

// The stop callback decides first: with one, the button reads Stop, spins and stays enabled even
// while scanning. Without one it reads Rescan: scanning disables it and adds a spinner, other work
// only disables it, and otherwise it can be clicked.
void HeaderView::rebuildButton() {
    // Status updates arrive many times a second during a scan: the button is only rebuilt when its look
    // changes, so that it is never a freshly made widget still waiting to be shown.
    const ButtonLook look{static_cast<bool>(onStop_), isScanning_, isWorking_};
    if (button_ != nullptr && look == builtLook_) {
        return;
    }
    builtLook_ = look;
    // The old button goes once the new one holds its place in the Tab order (and the focus it had).
    std::vector<std::unique_ptr<QLayoutItem>> previous;
    // `takeAt` hands over the layout item but not the widget in it, so the old button and spinner
    // stay alive until they are deleted at the end.
    while (QLayoutItem* item = buttonRow_->takeAt(0)) {
        previous.emplace_back(item);
    }
    QWidget* oldButton = button_;
    spinner_ = nullptr;
    const bool stop = static_cast<bool>(onStop_);
    button_ =
        new QuietButton(stop ? tr("Stop", "Button: stop the scan or the cleanup in progress") : tr("Rescan"));
    button_->setFont(systemFont(14));
    if (stop || isScanning_) {
        spinner_ = new Spinner(12);
        buttonRow_->addWidget(spinner_, 0, Qt::AlignVCenter);
    }
    if (stop) {
        button_->setSymbol("stop.fill");
        button_->setToolTip(tr("Stop (⌘.)"));
        // Reads the member at the time of the click: `builtLook_` records only whether there is a
        // callback, so another one can take its place without a new button.
        connect(button_, &QAbstractButton::clicked, this, [this] {
            if (onStop_) {
                onStop_();
            }
        });
    } else {
        // During a scan the spinner stands in for the arrow.
        if (!isScanning_) {
            button_->setSymbol("arrow.clockwise");
        }
        button_->setToolTip(tr("Measure the disk again"));
        button_->setEnabled(!isScanning_ && !isWorking_);
        connect(button_, &QAbstractButton::clicked, this, [this] {
            if (onRescan_) {
                onRescan_();
            }
        });
    }
    if (spinner_ != nullptr) {
        spinner_->setEnabled(button_->isEnabled());
        // Shown only after the layout has given it a parent; a widget without one would open as a
        // window.
        spinner_->show();
    }
    buttonRow_->addWidget(button_, 0, Qt::AlignVCenter);
    button_->show();
    if (oldButton != nullptr) {
        // Puts the new button right after the old one, which leaves it in that place once the old
        // one is deleted. Focus has to move before then too, or it would be lost with the old
        // button.
        QWidget::setTabOrder(oldButton, button_);
        if (oldButton->hasFocus()) {
            button_->setFocus(Qt::OtherFocusReason);
        }
    }
    // `previous` frees only the layout items; their widgets have to be deleted here.
    for (const auto& item : previous) {
        delete item->widget();
    }
}

QString HeaderView::headlineText() const {
    return prefix_->text() + used_->text() + suffix_->text();
}

QString HeaderView::usedText() const {
    return used_->text();
}

bool HeaderView::showsBusyLine() const {
    return lines_->currentWidget() == busyLine_;
}

QString HeaderView::busyTitle() const {
    return showsBusyLine() ? busyTitle_->text() : QString();
}

QString HeaderView::busyPath() const {
    return showsBusyLine() ? busyPath_->text() : QString();
}

// Asks the label for the text as shown, where `busyPath` gives the abbreviated path that was set.
QString HeaderView::shownBusyPath() const {
    return showsBusyLine() ? busyPath_->shownText() : QString();
}

QString HeaderView::availableText() const {
    return showsBusyLine() ? QString() : available_->text();
}

// Reads `notice_`, not the label, so it is empty as soon as a notice is withdrawn, while
// `shownNotice` still gives the old text until the fade ends.
QString HeaderView::noticeText() const {
    return showsBusyLine() || !notice_ ? QString() : QStringLiteral("  ·  ") + *notice_;
}

QString HeaderView::noticeToolTip() const {
    return notice_label_->toolTip();
}

// Breaks the lines at the label's present width, just as painting does, so the answer changes with
// a resize.
QString HeaderView::shownNotice() const {
    return notice_label_->lines(notice_label_->width()).join(QLatin1Char('\n'));
}

bool HeaderView::showsStop() const {
    return static_cast<bool>(onStop_);
}

bool HeaderView::buttonEnabled() const {
    return button_->isEnabled();
}

// `rebuildButton` clears the spinner and makes one only when needed, so the pointer itself is the
// answer.
bool HeaderView::buttonSpins() const {
    return spinner_ != nullptr;
}

QString HeaderView::buttonToolTip() const {
    return button_->toolTip();
}

} // namespace Spacewren
