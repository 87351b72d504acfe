/*
 * Builds the onboarding page about folder access and keeps it in step with the answer of
 * hasFullDiskAccess(). Probes come from a timer, from the application becoming active and from a
 * fresh start of the watch, and they all run through recheckAccess() into setGranted(). A changed
 * answer rebuilds the status line and the footer, whose buttons depend on it. Leaving without
 * access stores the time of the decline, and a newly seen permission deletes it. The rest draws
 * the numbered instructions and an icon tile that can be dragged.
 */
#include "Spacewren/Onboarding/AccessStep.h"

#include "Spacewren/Design/AccessibleRows.h"

#include "Spacewren/Design/FadeEffect.h"
#include "Spacewren/Design/FadeIn.h"
#include "Spacewren/Design/Transition.h"

#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/PrivacySettings.h"
#include "Spacewren/Design/SymbolLabel.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Design/WrappingLabel.h"
#include "Spacewren/Desktop/Workspace.h"
#include "Spacewren/Onboarding/FullDiskAccess.h"
#include "Spacewren/Onboarding/OnboardingFooter.h"
#include "Spacewren/Onboarding/PrimaryButton.h"
#include "Spacewren/Onboarding/StepIndicator.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/SettingsTable.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>

namespace Spacewren {

namespace {

// Seconds since 00:00:00 UTC on 1 January 2001, the epoch of the decline record.
double secondsSinceReferenceDate() {
    using namespace std::chrono;
    // The system clock counts from 1970. Up to 2001 lie 31 years with 8 leap days: 31 × 365 + 8 =
    // 11,323 days, times 86,400 gives 978,307,200 seconds.
    constexpr double referenceOffset = 978307200.0;
    return duration<double>(system_clock::now().time_since_epoch()).count() - referenceOffset;
}

class NumberBadge : public QLabel {
  public:
    explicit NumberBadge(int number) {
        // Formatted by the locale, so the digits follow the user's number system.
        setText(QLocale().toString(number));
        setFont(systemFont(12, QFont::Bold));
        setAlignment(Qt::AlignCenter);
        setFixedSize(22, 22);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Theme::text());
        setPalette(palette);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, Theme::control());
        // The label opens its own painter on this widget, so this one must be closed first. The
        // order also puts the number on top of the filled square.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The application's icon on a dashed outline; dragging it carries the application's file.
class IconTile : public QWidget {
  public:
    IconTile() {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 14, 18, 14);
        layout->setSpacing(8);
        auto* icon = new QLabel;
        // The tile carries an accessible name of its own, so the picture is not read out as a
        // second item.
        hideFromAccessibility(icon);
        icon->setPixmap(Workspace::shared().applicationIcon().pixmap(QSize(64, 64)));
        icon->setFixedSize(64, 64);
        icon->setScaledContents(true);
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        // This system keeps no list of apps allowed to read folders: the tile says so instead of asking for
        // a drag.
        layout->addWidget(
            styledLabel(AccessStep::tr("No list to add me to"), systemFont(11.5), Theme::textSecondary()), 0,
            Qt::AlignHCenter);
        setAccessibleName(AccessStep::tr("Spacewren app icon. There is no access list to add it to."));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(255, 255, 255, 36), 1);
        pen.setDashPattern({4, 4});
        painter.setPen(pen);
        // The half-pixel inset centres the one-pixel line on whole pixels and keeps it inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    // Remembers where the press began, as mouseMoveEvent() measures the drag distance from there.
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Small movements during a click start no drag: the left button must be down and the
        // pointer must have travelled the platform's drag distance, counted as horizontal plus
        // vertical pixels.
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - pressedAt_).manhattanLength() <
                QApplication::startDragDistance()) {
            return;
        }
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(QCoreApplication::applicationFilePath())});
        // The drag takes ownership of the mime data, so it is not deleted here.
        drag->setMimeData(mime);
        drag->setPixmap(Workspace::shared().applicationIcon().pixmap(QSize(64, 64)));
        // Does not return until the drag has ended by a drop or a cancel.
        drag->exec(Qt::CopyAction);
    }

  private:
    QPoint pressedAt_;
};

QWidget* instruction(int number, const QString& text) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new NumberBadge(number), 0, Qt::AlignTop);
    auto* label = new WrappingLabel(text, systemFont(13.5), Theme::textSecondary());
    // Moves the text down 3 pixels, so that its first line sits beside the number in the 22-pixel
    // badge and not at its upper edge.
    label->setContentsMargins(0, 3, 0, 0);
    layout->addWidget(label, 1, Qt::AlignTop);
    return row;
}

} // namespace

AccessStep::AccessStep(AppSettings& settings, std::function<void()> footerBack, int stepCount, int stepIndex,
                       std::function<void()> onDone, QWidget* parent)
    : StepLayout(
          tr("Access"), tr("Nothing to turn on."),
          // Linux has no such gate: the step says what is true here.
          tr("Linux hides no folder of yours from the apps you run: Spacewren sees what your user account "
             "can read. Spacewren reads sizes; nothing leaves your Mac."),
          nullptr, nullptr, parent),
      settings_(settings), footerBack_(std::move(footerBack)), stepCount_(stepCount), stepIndex_(stepIndex),
      onDone_(std::move(onDone)), openSettings_([] { openPrivacySettings(false); }) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(28);

    auto* left = new QWidget;
    left->setMaximumWidth(420);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        instruction(1, tr("Linux has no Full Disk Access switch and no list of allowed apps.")));
    column->addWidget(instruction(2, tr("Spacewren reads every folder your user account can read.")));
    column->addWidget(
        instruction(3, tr("Folders your account can't read stay closed, and their sizes show as unknown.")));
    status_ = new QWidget;
    status_->setContentsMargins(0, 8, 0, 0);
    new QHBoxLayout(status_);
    status_->layout()->setContentsMargins(0, 0, 0, 0);
    status_->layout()->setSpacing(10);
    column->addWidget(status_);
    left->setFixedWidth(420);
    row->addWidget(left, 0, Qt::AlignTop | Qt::AlignLeft);

    tile_ = new IconTile;
    // The effect must be a kind of QGraphicsOpacityEffect, because rebuildStatus() casts it to
    // that type without a check.
    tile_->setGraphicsEffect(new FadeEffect(tile_));
    row->addWidget(tile_, 0, Qt::AlignTop);
    row->addStretch(1);
    setContent(content);

    poll_.setInterval(pollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &AccessStep::recheckAccess);
    // Coming back from another program probes at once, without waiting for the next tick of up to
    // 1.5 seconds. Having this step as context ends the connection when the step is destroyed.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            recheckAccess();
        }
    });

    // The order matters: rebuildStatus() uses status_ and tile_, so both are built by now. The
    // first status and footer show the state without access. The watch comes last because its
    // first probe may already replace both.
    rebuildStatus();
    setFooter(makeFooter());
    watchAccess();
}

void AccessStep::recheckAccess() {
    const bool access = hasFullDiskAccess();
    // Tests for the change from missing to present, so it has to run before setGranted() updates
    // granted_. Afterwards the two values would agree and the decline record would stay.
    if (access && !granted_) {
        auto defaults = settings_.defaults();
        defaults.remove(Settings::fullDiskAccessDeclinedAt.key);
    }
    setGranted(access);
}

// Probes at once, then every period until the permission is seen.
void AccessStep::watchAccess() {
    recheckAccess();
    if (granted_) {
        // A running timer is left alone, because starting it again would begin its period anew.
        poll_.stop();
    } else if (!poll_.isActive()) {
        poll_.start();
    }
}

void AccessStep::setGranted(bool granted) {
    // Most ticks bring the same answer. Returning here keeps them from rebuilding the footer,
    // which would take the keyboard focus from its buttons every 1.5 seconds.
    if (granted_ == granted) {
        return;
    }
    granted_ = granted;
    poll_.stop();
    rebuildStatus();
    // The new line comes in with a critically damped spring.
    if (status_->isVisible()) {
        fadeIn(status_, Timing::spring(0.5, 1));
    }
    setFooter(makeFooter());
    // A change restarts the watch, which probes once more at once.
    QTimer::singleShot(0, this, &AccessStep::watchAccess);
}

void AccessStep::declineAccess() {
    auto defaults = settings_.defaults();
    // Stored before onDone_ runs, since that callback moves on to another page or ends the flow.
    defaults.set(Settings::fullDiskAccessDeclinedAt.key, secondsSinceReferenceDate());
    if (onDone_) {
        onDone_();
    }
}

void AccessStep::openAccessSettings() {
    // Set before the rebuild, which chooses the "Waiting" text by it. Nothing here sets it back,
    // so the step goes on saying so until access is seen.
    openedSettings_ = true;
    rebuildStatus();
    if (openSettings_) {
        openSettings_();
    }
}

void AccessStep::rebuildStatus() {
    auto* layout = static_cast<QHBoxLayout*>(status_->layout());
    // takeAt() hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are deleted here. For the stretch widget() is null, which delete accepts.
    // The old statusText_ goes with them, and both branches below set it anew.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont font = systemFont(13, QFont::Medium);
    QString text;
    if (granted_) {
        text = tr("Access is on.");
        layout->addWidget(symbolLabel("checkmark.circle.fill", 13, Theme::success()), 0, Qt::AlignVCenter);
        statusText_ = styledLabel(text, font, Theme::success());
    } else {
        text = openedSettings_ ? tr("Waiting for the switch in System Settings…") : tr("Not turned on yet.");
        layout->addWidget(new PixelDots(hexColor(0x4F8FE8)), 0, Qt::AlignVCenter);
        statusText_ = styledLabel(text, font, Theme::textTertiary());
    }
    layout->addWidget(statusText_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // The row is named with the same words it shows, so a screen reader follows each change of
    // state.
    status_->setAccessibleName(text);
    // Never dimmed: with nothing to turn on the tile marks no finished task, and at a third of its opacity
    // its caption could not be read.
    static_cast<QGraphicsOpacityEffect*>(tile_->graphicsEffect())->setOpacity(1);
}

// Makes a new footer for the present state: one button to go on once access is seen, otherwise a
// quiet way past the step and a primary button for the settings. The last argument names the
// default button, so Return opens the settings and does not record a decline. The indicator is
// made anew too, as the old one belongs to the old footer.
OnboardingFooter* AccessStep::makeFooter() {
    auto* indicator = new StepIndicator(stepCount_, stepIndex_);
    if (granted_) {
        QAbstractButton* next = makePrimaryButton(tr("Continue"), false, [this] {
            if (onDone_) {
                onDone_();
            }
        });
        return new OnboardingFooter(indicator, footerBack_, {}, {next}, next);
    }
    auto* without = new QuietButton(tr("Continue without"));
    without->setFont(systemFont(14));
    without->setToolTip(
        tr("Spacewren still works, but sees less and macOS asks about each protected folder."));
    connect(without, &QAbstractButton::clicked, this, &AccessStep::declineAccess);
    QAbstractButton* open =
        makePrimaryButton(tr("Open System Settings"), false, [this] { openAccessSettings(); });
    return new OnboardingFooter(indicator, footerBack_, {}, {without, open}, open);
}

} // namespace Spacewren
