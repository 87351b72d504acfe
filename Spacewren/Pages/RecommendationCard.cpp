/*
 * Turns the app model's scan state into one card. look() maps the flags and the suggestion to
 * texts, accent, symbol and trailing slot without touching a widget, and refresh() applies the
 * result. The constructor builds the widgets once, connects the model's signals to refresh() and
 * calls it for the first state. refresh() compares the new look with look_ to keep an unchanged
 * button and to start the accent wash, then stores it for the next comparison and for
 * paintEvent(). A click on the button goes back to the model or to grantAccessAction().
 */
#include "Spacewren/Pages/RecommendationCard.h"

#include "Spacewren/Design/FadeIn.h"

#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/GrantAccessAction.h"

#include "Wrenbase/Locale.h"
#include "Wrenbase/Scan/ByteFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace Spacewren {

// A stopped scan returns early; otherwise symbol, headline, detail and slot are each chosen by
// their own chain. Scanning comes first in the last three, so a suggestion kept from an earlier
// scan doesn't set them while a new one runs.
RecommendationCard::Look RecommendationCard::look(bool isScanning, bool isWorking, bool hasScanned,
                                                  bool scanStopped,
                                                  const std::optional<Wrenbase::Suggestion>& suggestion,
                                                  bool anyUnreadable) {
    Look look;
    // A rescan under way skips this branch, so the card shows progress although the last scan
    // stopped.
    if (scanStopped && !isScanning) {
        // Sizes from part of the disk: a suggestion made from them would be a verdict on what was not seen.
        look.accentSection = AppSection::junk;
        look.accent = sectionHex(look.accentSection);
        look.glyphSymbol = "arrow.clockwise";
        look.eyebrow = tr("Scan stopped", "Card eyebrow after a scan that did not finish");
        look.headline = tr("The scan stopped before it finished.", "Empty state after a failed scan");
        look.detail =
            tr("A recommendation needs the full scan.", "Card detail after a scan that did not finish");
        look.slot = isWorking ? Slot::dots : Slot::rescan;
        if (!isWorking) {
            look.buttonTitle = tr("Rescan", "Button: start the scan again");
        }
        return look;
    }
    const bool actionable = suggestion && suggestion->actionTitle;
    // A suggestion without an action title is a verdict, and counts as one only after a scan and
    // while none runs.
    look.isInformational = !isScanning && hasScanned && suggestion && !suggestion->actionTitle;
    look.accentSection = actionable ? section(suggestion->kind) : AppSection::junk;
    // Any unreadable folder rules out the all-clear: the same suggestion then gets the lock symbol
    // and, unless work is under way, the access button.
    const bool allClear = look.isInformational && !anyUnreadable;
    look.accent = allClear ? 0x5BDB75 : sectionHex(look.accentSection);
    if (allClear) {
        look.glyphSymbol = "checkmark.seal.fill";
    } else if (look.isInformational) {
        look.glyphSymbol = "lock.fill";
    } else {
        look.glyphSymbol = std::string(icon(look.accentSection));
    }
    look.eyebrow = allClear ? tr("All clear") : tr("Recommended");

    if (isScanning) {
        look.headline = tr("Looking for things you can clear");
    } else if (!suggestion) {
        look.headline = tr("Ready");
    } else if (look.isInformational && anyUnreadable) {
        look.headline = tr("Some folders were closed");
    } else if (actionable) {
        look.headline = tr("%1 can go")
                            .arg(QString::fromStdString(Wrenbase::ByteFormat::format(
                                suggestion->bytes, Wrenbase::Locale::current())));
    } else if (look.isInformational) {
        look.headline = tr("Your Mac looks tidy");
    } else {
        // Reached when the suggestion has no action title and hasScanned is false.
        look.headline = tr("Ready");
    }

    if (isScanning) {
        look.detail = tr("Measuring every folder in your home. This takes about a minute.");
    } else if (suggestion) {
        look.detail = QString::fromStdString(suggestion->message);
        // The all-clear message is the headline again: said once is enough.
        QString sentence = look.detail;
        // Compared without its full stop: "Your Mac looks tidy." loses the dot, equals the
        // headline and is dropped, while a longer message stays.
        if (sentence.endsWith(QLatin1Char('.'))) {
            sentence.chop(1);
        }
        if (sentence == look.headline) {
            look.detail.clear();
        }
    }

    // Dots win over a button, so the card offers no action while a scan or other work runs. An
    // all-clear card matches no branch and keeps Slot::none.
    if (isScanning || isWorking) {
        look.slot = Slot::dots;
    } else if (actionable) {
        look.slot = Slot::perform;
        look.buttonTitle = QString::fromStdString(*suggestion->actionTitle);
    } else if (look.isInformational && anyUnreadable) {
        look.slot = Slot::grantAccess;
        look.buttonTitle = tr("Turn On Full Disk Access");
    }
    return look;
}

RecommendationCard::RecommendationCard(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 18, 22, 18);
    row->setSpacing(22);
    glyph_ = new PixelGlyph("sparkles", sectionHex(AppSection::junk), 15, 3.4, 1.2, false,
                            static_cast<int>(model_.cleanTick()), true);
    row->addWidget(glyph_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    QFont eyebrowFont = systemFont(10.5, QFont::DemiBold);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    eyebrowFont.setCapitalization(QFont::AllUppercase);
    eyebrow_ = styledLabel(QString(), eyebrowFont, Theme::text());
    texts->addWidget(eyebrow_);
    headline_ = new ElidedLabel(QString(), systemFont(20, QFont::DemiBold), Theme::text());
    headline_->setNumericTransition(true);
    texts->addWidget(headline_);
    detail_ = styledLabel(QString(), systemFont(13), Theme::textTertiary());
    detail_->setWordWrap(true);
    // Two lines at most.
    detail_->setMaximumHeight(detail_->fontMetrics().lineSpacing() * 2);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    row->addSpacing(16);

    slotRow_ = new QHBoxLayout;
    slotRow_->setContentsMargins(0, 0, 0, 0);
    dots_ = new PixelDots(Theme::text());
    dotsBox_ = new QWidget;
    auto* dotsRow = new QHBoxLayout(dotsBox_);
    dotsRow->setContentsMargins(0, 0, 8, 0);
    dotsRow->addWidget(dots_, 0, Qt::AlignVCenter);
    slotRow_->addWidget(dotsBox_, 0, Qt::AlignVCenter);
    row->addLayout(slotRow_);

    // The list needs signals of one type to compile. Each of them makes refresh() read the whole
    // state again, so the order in which they arrive doesn't matter.
    for (auto signal :
         {&AppModel::isScanningChanged, &AppModel::isWorkingChanged, &AppModel::hasScannedChanged,
          &AppModel::suggestionChanged, &AppModel::unreadableChanged, &AppModel::lastScanDateChanged}) {
        connect(&model_, signal, this, &RecommendationCard::refresh);
    }
    // The tick feeds the glyph alone, so it needs no full refresh.
    connect(&model_, &AppModel::cleanTickChanged, this,
            [this] { glyph_->setBurst(static_cast<int>(model_.cleanTick())); });
    refresh();
}

void RecommendationCard::refresh() {
    const Look next = look(model_.isScanning(), model_.isWorking(), model_.hasScanned(), model_.scanStopped(),
                           model_.suggestion(), !model_.unreadable().empty());
    const QColor accent = hexColor(next.accent);
    glyph_->setSymbol(next.glyphSymbol);
    glyph_->setHex(next.accent);
    glyph_->setScanning(model_.isScanning());
    QPalette palette = eyebrow_->palette();
    palette.setColor(QPalette::WindowText, accent);
    eyebrow_->setPalette(palette);
    // Changed texts come in over the card's 0.3 s ease-in-out.
    const Timing change = Timing::easeInOut(0.3);
    // Fades and the wash are for a card on screen; the first refresh, run from the constructor,
    // applies its look without them.
    const bool shown = isVisible();
    headline_->setText(next.headline); // its digits roll
    for (auto [label, text] : {std::pair{eyebrow_, next.eyebrow}, std::pair{detail_, next.detail}}) {
        // Unchanged text is left alone, or every refresh of a visible card would fade both labels
        // in again.
        if (label->text() != text) {
            label->setText(text);
            if (shown) {
                fadeIn(label, change);
            }
        }
    }
    detail_->setVisible(!next.detail.isEmpty());
    dots_->setColor(accent);
    dotsBox_->setVisible(next.slot == Slot::dots);

    const bool wantsButton =
        next.slot == Slot::perform || next.slot == Slot::grantAccess || next.slot == Slot::rescan;
    // A button is kept only if slot, accent and title all match; a new title in the same slot
    // already makes a new button.
    const bool sameButton = button_ != nullptr && wantsButton && look_.slot == next.slot &&
                            look_.accent == next.accent && look_.buttonTitle == next.buttonTitle;
    if (!sameButton) {
        // The old button may be the one whose click led here: it goes once its signal has returned.
        if (button_ != nullptr) {
            slotRow_->removeWidget(button_);
            button_->hide();
            button_->deleteLater();
            button_ = nullptr;
        }
        if (wantsButton) {
            button_ = new AccentButton(next.buttonTitle, next.accent);
            // The click handler keeps the slot the button was made for, and a change of slot
            // replaces the button, so the two can't drift apart.
            const Slot slot = next.slot;
            connect(button_, &QAbstractButton::clicked, this, [this, slot] {
                if (slot == Slot::perform) {
                    model_.performSuggestion();
                } else if (slot == Slot::rescan) {
                    model_.startScan();
                } else {
                    grantAccessAction(model_);
                }
            });
            // Goes before the dots box, which is hidden whenever a button is wanted.
            slotRow_->insertWidget(0, button_, 0, Qt::AlignVCenter);
        }
        emit buttonChanged();
    }
    if (next.accent != look_.accent && shown) {
        // The blend starts from the accent shown so far. wash_ rests at 1, so without the step
        // back to 0 it would have no way to go.
        washFrom_ = look_.accent;
        wash_.set(0);
        wash_.animate(1, change);
    }
    // Stored only now, since the button and accent checks above compare against the old look.
    look_ = next;
    update();
}

void RecommendationCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outer, 14, 14);
    painter.fillPath(shape, Theme::card());
    // The accent wash, from the leading edge to nothing.
    QLinearGradient wash(outer.topLeft(), outer.topRight());
    // At rest wash_ is 1, so the current accent is used as it is and the initial washFrom_ of 0 is
    // never painted.
    const double t = std::clamp(wash_.value(), 0.0, 1.0);
    const QColor from = hexColor(washFrom_);
    const QColor to = hexColor(look_.accent);
    // Halfway, a channel going from 0.2 to 0.8 stands at 0.5.
    const QColor accent =
        t >= 1 ? to
               : QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                                  static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                                  static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t));
    wash.setColorAt(0, withOpacity(accent, 0.13));
    wash.setColorAt(1, Qt::transparent);
    painter.fillPath(shape, wash);
    painter.setPen(QPen(Theme::cardStroke(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace Spacewren
