#include "Spacewren/Shell/MainView.h"
#include "Spacewren/Design/EmptyTrashPrompt.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/ActionFocus.h"
#include "Spacewren/Design/CleanupSummarySheet.h"
#include "Spacewren/Design/DividerLine.h"
#include "Spacewren/Design/DropShadow.h"
#include "Spacewren/Design/FadeIn.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelDissolve.h"
#include "Spacewren/Design/Reveal.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Design/Transition.h"
#include "Spacewren/Desktop/DesktopReduceMotion.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Onboarding/OnboardingFlow.h"
#include "Spacewren/Services/FirstFrame.h"
#include "Spacewren/Shell/EmptyTrashDialog.h"
#include "Spacewren/Shell/FirstFrameWatch.h"
#include "Spacewren/Shell/MenuBarView.h"
#include "Spacewren/Shell/PageFactory.h"
#include "Spacewren/Shell/SidebarView.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Spacewren {

namespace {

// Removes a view at once and deletes it once control is back in the event loop.
void discard(QWidget* view) {
    if (view) {
        view->hide();
        view->deleteLater();
    }
}

constexpr std::uint32_t burnHex = 0x4F8FE8;
constexpr double pageCell = 9;
constexpr double burnCell = 10;
// Between the toast and what it rests on: the page's bar strip, else the page's bottom edge.
constexpr int toastGap = 14;
// How far the toast rises as it comes in.
constexpr int toastRise = 16;
// Kept clear on each side of the toast: the page's own padding, so that the toast never leaves the page.
constexpr int toastSide = 32;

void paintPanel(QWidget* widget, double radius) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::overlayStroke(), 1));
    painter.setBrush(Theme::raised());
    painter.drawRoundedRect(outline, radius, radius);
}

// A floating panel's shadow that can also fade the panel with it: one widget takes only one effect.
class FadingShadow : public QGraphicsDropShadowEffect {
  public:
    using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;

    double opacity() const { return opacity_; }
    void setOpacity(double opacity) {
        opacity_ = opacity;
        update();
    }

  protected:
    void draw(QPainter* painter) override {
        painter->save();
        painter->setOpacity(painter->opacity() * std::clamp(opacity_, 0.0, 1.0));
        QGraphicsDropShadowEffect::draw(painter);
        painter->restore();
    }

  private:
    double opacity_ = 1;
};

FadingShadow* shadow(double opacity, double radius, double down, QWidget* owner) {
    auto* effect = new FadingShadow(owner);
    effect->setColor(QColor(0, 0, 0, static_cast<int>(opacity * 255)));
    effect->setBlurRadius(radius * 2);
    effect->setOffset(0, down);
    return effect;
}

// The notice line over the page, with the notice's button when it has one. It has no life of its own: it
// stays until the model clears or replaces its notice, which the tray panel and the overview show too.
class NoticeToast : public QWidget {
  public:
    NoticeToast(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
        setObjectName(QStringLiteral("noticeToast"));
        // A reader hears the notice as it appears, read by its text.
        makeNoticeAccessible(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 8, 14, 8);
        row->setSpacing(10);
        text_ = styledLabel({}, systemFont(12.5, QFont::Medium), Theme::textSecondary());
        row->addWidget(text_, 0, Qt::AlignVCenter);
        button_ = new PillButton(QString());
        button_->setFont(systemFont(12, QFont::Medium));
        row->addWidget(button_, 0, Qt::AlignVCenter);
        connect(button_, &QAbstractButton::clicked, this, [this] {
            if (model_.noticeAction() && model_.noticeAction()->run) {
                // Copied: the action may replace the notice and its action.
                const auto run = model_.noticeAction()->run;
                run();
            }
        });
        setGraphicsEffect(shadow(0.35, 12, 4, this));
        connect(&model_, &AppModel::lastNoticeChanged, this, &NoticeToast::refresh);
        connect(&model_, &AppModel::noticeActionChanged, this, &NoticeToast::refresh);
        connect(&model_, &AppModel::isWorkingChanged, this,
                [this] { button_->setEnabled(!model_.isWorking()); });
        refresh();
    }

    QLabel* text() const { return text_; }
    QAbstractButton* button() const { return button_; }

    // On its way out: it follows the model no more.
    void retire() {
        disconnect(&model_, nullptr, this, nullptr);
        onResized = nullptr;
    }

    // How far it has come in: 0 out of sight, 1 at rest.
    double shown = 0;

    // Sizes the toast to fit inside its page area (the text wraps, the button stays whole).
    void fit() {
        QWidget* area = parentWidget();
        if (area == nullptr) {
            return;
        }
        const QMargins margins = layout()->contentsMargins();
        const int room = std::max(0, area->width() - 2 * toastSide);
        const int buttonRoom =
            button_->isVisibleTo(this) ? button_->sizeHint().width() + layout()->spacing() : 0;
        const int textRoom = std::max(120, room - margins.left() - margins.right() - buttonRoom);
        const int natural = text_->fontMetrics().horizontalAdvance(text_->text()) + 1;
        text_->setWordWrap(natural > textRoom);
        text_->setFixedWidth(std::min(natural, textRoom));
        text_->setFixedHeight(text_->heightForWidth(text_->width()) > 0
                                  ? text_->heightForWidth(text_->width())
                                  : text_->sizeHint().height());
        adjustSize();
    }

  protected:
    void paintEvent(QPaintEvent*) override { paintPanel(this, 8); }

  private:
    void refresh() {
        text_->setText(model_.lastNotice().value_or(QString()));
        const auto& action = model_.noticeAction();
        button_->setVisible(action.has_value());
        if (action) {
            button_->setText(action->title);
        }
        button_->setEnabled(!model_.isWorking());
        fit();
        if (onResized) {
            onResized();
        }
    }

    AppModel& model_;
    QLabel* text_;
    QAbstractButton* button_;

  public:
    // Called after the toast changed its size, so that its owner can place it anew.
    std::function<void()> onResized;
    // Puts the keyboard into the page when the button under it is disabled (its action runs) or hidden (the
    // notice that replaced its own has none).
    std::function<void()> keepFocus;

  protected:
    bool focusNextPrevChild(bool next) override {
        if (button_->hasFocus() && (!button_->isEnabled() || button_->isHidden()) && keepFocus) {
            keepFocus();
            return true;
        }
        return QWidget::focusNextPrevChild(next);
    }
};

// The raised, rounded panel the onboarding flow sits on. Its shadow is a view of its own beneath it: the
// welcome step's glyph animates inside the card, and a shadow effect on the card would draw the whole card
// anew and blur it again at every frame.
class OnboardingCard : public QWidget {
  public:
    explicit OnboardingCard(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("onboardingCard"));
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        // A small part well inside the rounded edge (a glyph's frame) is plain fill: no path to flatten.
        if (rect().adjusted(inner, inner, -inner, -inner).contains(event->rect())) {
            QPainter(this).fillRect(event->rect(), Theme::raised());
            return;
        }
        paintPanel(this, radius);
    }

  private:
    static constexpr double radius = 14;
    static constexpr int inner = 16;
};

// The page's place: the page fills it, the toast floats at its top.
class PageArea : public QWidget {
  public:
    using QWidget::QWidget;
    std::function<void()> onResize;

  protected:
    void resizeEvent(QResizeEvent*) override {
        if (onResize) {
            onResize();
        }
    }
};

// Takes the dialog out of `slot`, so that its closing tells `owner` nothing more, and deletes it later.
template <typename Dialog> Dialog* release(QPointer<Dialog>& slot, QObject* owner) {
    Dialog* dialog = slot;
    slot = nullptr;
    if (dialog) {
        dialog->disconnect(owner);
        dialog->deleteLater();
    }
    return dialog;
}

CleanupReport report(const CleanupSummary& summary) {
    CleanupReport report{summary.freed,
                         summary.freeBefore,
                         summary.freeAfter,
                         summary.capacity,
                         summary.trashed,
                         summary.milestone,
                         {},
                         summary.heading};
    for (const ItemReport& item : summary.items) {
        CleanupReport::Item::Outcome outcome = CleanupReport::Item::Outcome::left;
        if (item.outcome == ItemReport::Outcome::deleted) {
            outcome = CleanupReport::Item::Outcome::deleted;
        } else if (item.outcome == ItemReport::Outcome::trashed) {
            outcome = CleanupReport::Item::Outcome::trashed;
        }
        report.items.push_back({item.id, item.path, item.bytes, outcome, item.reason});
    }
    return report;
}

} // namespace

MainView::MainView(AppModel& model, LaunchArguments arguments, QWidget* parent)
    : QWidget(parent), model_(model), arguments_(std::move(arguments)),
      emptyTrash_(new EmptyTrashDialog(model, true, true, this)) {
    setMinimumSize(minimumWidth, minimumHeight);
    // At the size it is shown at: the content below is laid out as it is built, and then only once.
    resize(defaultWidth, defaultHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::window());
    palette.setColor(QPalette::WindowText, Theme::text());
    setPalette(palette);

    connect(&model_, &AppModel::onboardingChanged, this, &MainView::onboardingChanged);
    connect(&model_, &AppModel::sectionChanged, this, &MainView::showSection);
    connect(&model_, &AppModel::sectionChanged, this, &MainView::refreshToast);
    connect(&model_, &AppModel::lastNoticeChanged, this, &MainView::refreshToast);
    // Qt's last resort when the focused part of a page goes (a stacked page showing its empty state) is a
    // view that takes no focus, where a reader hears nothing: the keyboard goes on in the page.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && page_ && page_->isAncestorOf(now) && now->focusPolicy() == Qt::NoFocus) {
            QTimer::singleShot(0, this, [this] {
                if (page_ && !holdsFocus(page_) && page_->isAncestorOf(window()->focusWidget())) {
                    focusIntoPage(page_);
                }
            });
        }
    });
    connect(&model_, &AppModel::lastNoticeChanged, this, [this] {
        toastToTell_ = model_.lastNotice().has_value();
        QTimer::singleShot(0, this, &MainView::tellToast);
    });
    connect(&model_, &AppModel::permanentDeletionChanged, this, &MainView::refreshAlert);
    connect(&model_, &AppModel::cleanupSummaryChanged, this, &MainView::refreshSheet);
    connect(&model_, &AppModel::isWorkingChanged, this, [this] {
        if (model_.isWorking()) {
            // An action of the page's: its button may be disabled or its rows go while it runs, and Qt then
            // hands the focus on to whatever comes next in the window, the sidebar. The toast's button acts
            // for the page too.
            settleFocus_ = settleFocus_ || holdsFocus(page_) || holdsFocus(toast_);
        } else {
            // Once the page has taken the outcome in.
            QTimer::singleShot(0, this, &MainView::settleFocus);
        }
    });
    connect(&model_.settings(), &AppSettings::animationsEnabledChanged, this, &MainView::applyMotion);
    connect(&DesktopReduceMotion::shared(), &DesktopReduceMotion::reduceMotionChanged, this,
            &MainView::applyMotion);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            model_.refreshAccess();
        }
    });
    applyMotion();
    onboardingChanged();
    refreshAlert();
    refreshSheet();
}

MainView::~MainView() {
    // A question still open is answered no: the removal waiting on it must not hang.
    if (alert_) {
        alert_->disconnect(this);
        delete alert_;
        model_.answerPermanentDeletion(false);
    }
    if (sheet_) {
        sheet_->disconnect(this);
    }
}

void MainView::applyMotion() {
    const MotionPreference motion{.enabled = model_.settings().animationsEnabled(),
                                  .systemReduceMotion = DesktopReduceMotion::shared().reduceMotion()};
    motion.apply(this);
    if (sheet_) {
        motion.apply(sheet_);
    }
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown by the application (first time, or reopened after a close), not restored by the window system.
    if (!event->spontaneous()) {
        // At once, before the first frame: a first scan shows its scanning state from the start. Its walk
        // waits until the window system has that frame, so that the window comes up before the scan takes the
        // cores and the disk.
        FirstFrame::hold();
        watchFirstFrameTaken(window(), [] { FirstFrame::drawn(); });
        runStartTask();
    }
}

void MainView::runStartTask() {
    model_.startMonitors();
    if (!model_.onboarding() && model_.categories().empty()) {
        model_.startScan();
    }
}

void MainView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_) {
        content_->setGeometry(rect());
    }
    layoutOverlays();
}

void MainView::rebuildContent() {
    const bool wantsPages = !arguments_.menuPreview && !model_.onboarding();
    if (content_ && (arguments_.menuPreview || wantsPages == showsPages())) {
        return;
    }
    // Later: the change may come from a click inside the content being replaced.
    discard(content_);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    content_->setGeometry(rect());
    pageArea_ = nullptr;
    page_ = nullptr;
    pageSection_.reset();
    toast_ = nullptr;
    if (arguments_.menuPreview) {
        auto* layout = new QVBoxLayout(content_);
        auto* preview = new MenuBarView(model_, [] {});
        preview->ensurePolished();
        preview->adjustSize();
        QPainterPath corners;
        corners.addRoundedRect(QRectF(preview->rect()), 12, 12);
        preview->setMask(QRegion(corners.toFillPolygon().toPolygon()));
        layout->addWidget(preview, 0, Qt::AlignCenter);
    } else if (wantsPages) {
        buildPages(content_);
    }
    content_->show();
    if (wantsPages) {
        fadeIn(content_, Timing::spring(0.32, 1));
    }
    if (card_) {
        card_->raise();
    }
    if (cardDissolve_) {
        cardDissolve_->raise();
    }
}

void MainView::buildPages(QWidget* content) {
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new SidebarView(model_));
    row->addWidget(dividerLine(Qt::Vertical));
    auto* area = new PageArea;
    area->setObjectName(QStringLiteral("pageArea"));
    area->onResize = [this] { layoutOverlays(); };
    row->addWidget(area, 1);
    pageArea_ = area;
    content->layout()->activate();
    showSection();
    refreshToast();
}

void MainView::showSection() {
    if (!pageArea_ || pageSection_ == model_.section()) {
        return;
    }
    const AppSection section = model_.section();
    const bool switching = page_ != nullptr;
    if (page_) {
        QPointer<QWidget> leaving = page_;
        PixelDissolve::remove(leaving, pageCell, sectionHex(*pageSection_), pageSeconds,
                              [leaving] { discard(leaving); });
    }
    QWidget* page = makePage(section, model_, pageArea_);
    page->setObjectName(QStringLiteral("page-") + QString::fromLatin1(toRaw(section)));
    page->setGeometry(pageArea_->rect());
    page->show();
    page_ = page;
    pageSection_ = section;
    if (toast_) {
        toast_->raise();
        // The new page may have a bar strip where the old one had none.
        placeToast(toast_);
    }
    if (switching && pageArea_->isVisible()) {
        PixelDissolve::insert(page, pageCell, sectionHex(section), pageSeconds);
    }
}

QWidget* MainView::noticeToast() const {
    return toast_;
}

void MainView::refreshToast() {
    const bool wanted = pageArea_ && model_.section() != AppSection::overview && model_.lastNotice();
    if (wanted && !toast_) {
        auto* toast = new NoticeToast(model_, pageArea_);
        toast->fit();
        toast->shown = 0;
        toast_ = toast;
        placeToast(toast);
        toast->onResized = [this, toast] { placeToast(toast); };
        toast->keepFocus = [this] { focusIntoPage(page_); };
        toast->show();
        toast->raise();
        slideToast(toast, true);
    } else if (!wanted && toast_) {
        auto* toast = static_cast<NoticeToast*>(toast_.data());
        // Its button had the keyboard: the keyboard goes on in the page rather than the sidebar.
        const bool heldFocus = holdsFocus(toast);
        toast_ = nullptr;
        if (heldFocus && page_) {
            focusIntoPage(page_);
        }
        toast->retire();
        slideToast(toast, false);
    }
}

int MainView::toastFloor() const {
    // Above the page's bar strip when it has one: the bar holds the page's figures and buttons. The strip
    // (fixed in height, under a hairline) ends the page, which fills the area; a page just made may not be
    // laid out yet, so its place is not asked.
    if (page_) {
        for (const auto* scaffold : page_->findChildren<SectionScaffold*>()) {
            if (const QWidget* bar = scaffold->barStrip(); bar && !bar->isHidden()) {
                return pageArea_->height() - bar->height() - 1;
            }
        }
    }
    return pageArea_->height();
}

void MainView::placeToast(QWidget* toast) {
    // Low on the page, centred, clear of the header's figures; it rises into place as it comes in.
    auto* notice = static_cast<NoticeToast*>(toast);
    QWidget* area = toast->parentWidget();
    if (area == nullptr || area != pageArea_) {
        return;
    }
    const int rest = toastFloor() - toastGap - toast->height();
    const int y = rest + static_cast<int>(std::lround(toastRise * (1 - notice->shown)));
    toast->move(std::max(0, (area->width() - toast->width()) / 2), y);
}

void MainView::slideToast(QWidget* toast, bool in) {
    // The toast rises into place as it fades in, and sinks back fading out.
    auto* effect = static_cast<FadingShadow*>(toast->graphicsEffect());
    auto* notice = static_cast<NoticeToast*>(toast);
    auto* slide = new Transition(toast, in ? 0 : 1, [this, notice, effect](double shown) {
        effect->setOpacity(shown);
        notice->shown = shown;
        placeToast(notice);
    });
    slide->setObjectName(QStringLiteral("toastSlide"));
    if (in) {
        effect->setOpacity(0);
    } else {
        connect(slide, &Transition::finished, toast, &QObject::deleteLater);
    }
    slide->animate(in ? 1 : 0, Timing::easeInOut(noticeSeconds));
    if (!in && !slide->isRunning()) {
        toast->deleteLater();
    }
}

void MainView::layoutOverlays() {
    if (pageArea_) {
        if (page_) {
            page_->setGeometry(pageArea_->rect());
        }
        if (toast_) {
            static_cast<NoticeToast*>(toast_.data())->fit();
            placeToast(toast_);
        }
    }
    if (card_) {
        const int height = shownOnboarding_ == Onboarding::accessOnly ? 470 : 560;
        const QSize size(std::min(820, width()), std::min(height, this->height()));
        const QRect frame(QPoint((width() - size.width()) / 2, (this->height() - size.height()) / 2), size);
        card_->setGeometry(frame);
        if (cardDissolve_) {
            cardDissolve_->setGeometry(frame);
        }
    }
}

void MainView::onboardingChanged() {
    const auto onboarding = model_.onboarding();
    if (onboarding && !arguments_.menuPreview) {
        // A card burning away is replaced by an intact one.
        delete burnAnimation_;
        delete cardDissolve_;
        burn_ = 0;
        shownOnboarding_ = onboarding;
        buildCard(*onboarding);
    }
    const bool ended = !onboarding && shownOnboarding_;
    if (ended) {
        burnCard();
    }
    rebuildContent();
    if (ended && showsPages() && !content_->isAncestorOf(window()->focusWidget())) {
        // The card that held the focus is gone: the keyboard goes on in the page.
        focusIntoPage(page_);
    }
}

void MainView::settleFocus() {
    if (settleFocus_ && !model_.isWorking() && !sheet_ && !alert_) {
        settleFocus_ = false;
        if (page_ && !holdsFocus(page_) && !holdsFocus(toast_)) {
            focusIntoPage(page_);
        }
    }
    tellToast();
}

void MainView::tellToast() {
    if (!toastToTell_ || settleFocus_ || model_.isWorking() || sheet_ || alert_) {
        return;
    }
    toastToTell_ = false;
    if (toast_) {
        announceNotice(toast_);
    }
}

void MainView::buildCard(Onboarding onboarding) {
    discard(card_);
    card_ = nullptr;
    using Step = OnboardingFlow::Step;
    std::vector<Step> steps = onboarding == Onboarding::accessOnly
                                  ? std::vector<Step>{Step::access}
                                  : std::vector<Step>{Step::welcome, Step::safety, Step::access, Step::ready};
    const Step start = arguments_.onboardingStep.value_or(steps.front());
    auto* card = new OnboardingCard(this);
    auto* cast = new DropShadow(card, QColor(0, 0, 0, static_cast<int>(0.4 * 255)), 30, 14, QPointF(0, 10));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    AppModel* model = &model_;
    layout->addWidget(new OnboardingFlow(
        model_.settings(), std::move(steps), [model] { model->finishOnboarding(); }, start));
    card_ = card;
    layoutOverlays();
    card->show();
    card->raise();
    // The card fades in through an opacity effect that goes once it is opaque; its shadow fades beside it.
    const Timing timing = Timing::spring(0.32, 1);
    fadeIn(card, timing);
    if (card->graphicsEffect() == nullptr) {
        return;
    }
    auto* fade = new Transition(cast, 0, [cast](double shown) { cast->setOpacity(shown); });
    cast->setOpacity(0);
    connect(fade, &Transition::finished, fade, &QObject::deleteLater);
    fade->animate(1, timing);
}

void MainView::burnCard() {
    if (!card_ || burnAnimation_) {
        return;
    }
    const int duration = Motion::duration(this, burnSeconds);
    if (duration <= 0 || Motion::reduceMotion(this)) {
        dropCard();
        return;
    }
    // The card stops taking clicks at once; what burns is a picture of it.
    auto* dissolve = new PixelDissolve(card_->grab(), burnCell, burnHex, this);
    dissolve->setObjectName(QStringLiteral("onboardingBurn"));
    dissolve->setAttribute(Qt::WA_TransparentForMouseEvents);
    dissolve->setGeometry(card_->geometry());
    dissolve->show();
    dissolve->raise();
    card_->hide();
    cardDissolve_ = dissolve;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(burn_);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        burn_ = value.toDouble();
        if (cardDissolve_) {
            cardDissolve_->setProgress(burn_);
        }
    });
    connect(animation, &QVariantAnimation::finished, this, [this] {
        if (!model_.onboarding()) {
            dropCard();
        }
    });
    burnAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainView::dropCard() {
    delete burnAnimation_;
    delete cardDissolve_;
    // Later: the flow's own button ends the onboarding.
    discard(card_);
    card_ = nullptr;
    burn_ = 1;
    shownOnboarding_.reset();
}

QString MainView::permanentDeletionTitle() const {
    const auto& pending = model_.permanentDeletion();
    if (!pending) {
        return {};
    }
    return tr("Delete %n items (%1) for good?",
              "Full mode confirmation; plural variants by item count, then a byte size",
              static_cast<int>(pending->count))
        .arg(formatBytes(pending->bytes));
}

void MainView::refreshAlert() {
    if (!model_.permanentDeletion()) {
        // Answered elsewhere: the alert has nothing left to ask.
        if (QMessageBox* box = release(alert_, this)) {
            box->close();
        }
        return;
    }
    if (!alert_) {
        // The styled question of the empty-Trash request; the answer is read when it closes.
        QMessageBox* box =
            confirmationDialog(
                permanentDeletionTitle(),
                tr("Full mode skips the Trash, and these don't rebuild on their own. This can't be undone."),
                {{tr("Delete permanently"), DialogButton::Role::destructive, [] {}},
                 {tr("Cancel"), DialogButton::Role::cancel, [] {}}},
                this)
                .release();
        box->setObjectName(QStringLiteral("permanentDeletionAlert"));
        box->setWindowModality(Qt::WindowModal);
        for (QAbstractButton* button : box->buttons()) {
            if (button->property("destructive").toBool()) {
                button->setObjectName(QStringLiteral("deletePermanently"));
            }
        }
        connect(box, &QMessageBox::finished, this, &MainView::alertClosed);
        alert_ = box;
        box->open();
    }
    alert_->setText(permanentDeletionTitle());
}

void MainView::alertClosed() {
    QMessageBox* box = release(alert_, this);
    if (!box) {
        return;
    }
    const bool confirmed =
        box->clickedButton() && box->clickedButton()->objectName() == QLatin1String("deletePermanently");
    // Every way of closing but the destructive button answers no.
    model_.answerPermanentDeletion(confirmed);
}

void MainView::refreshSheet() {
    const auto& summary = model_.cleanupSummary();
    if (!summary) {
        if (QDialog* sheet = release(sheet_, this)) {
            sheet->close();
            // Once the window has its focus back from the report.
            QTimer::singleShot(0, this, &MainView::settleFocus);
        }
        return;
    }
    if (!sheet_) {
        auto* sheet = new QDialog(this);
        sheet->setObjectName(QStringLiteral("cleanupReportSheet"));
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setAutoFillBackground(true);
        QPalette palette = sheet->palette();
        palette.setColor(QPalette::Window, Theme::window());
        sheet->setPalette(palette);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        // Closed any other way (Escape, the window's close button): the report is done with, and the keyboard
        // goes back into the page as it does after "Done".
        connect(sheet, &QDialog::finished, this, [this] {
            if (release(sheet_, this)) {
                model_.setCleanupSummary(std::nullopt);
                QTimer::singleShot(0, this, &MainView::settleFocus);
            }
        });
        // The report takes the keyboard from the page; once it closes, the page has it back.
        settleFocus_ = settleFocus_ || holdsFocus(page_);
        sheet_ = sheet;
    }
    // A new report replaces the one shown.
    const auto* before = sheet_->findChild<CleanupSummarySheet*>();
    const bool plaqueBefore = before == nullptr || before->milestonePlaque() != nullptr;
    for (QWidget* old : sheet_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete old;
    }
    AppModel* model = &model_;
    auto* content = new CleanupSummarySheet(report(*summary), model_.settings().freedTotal().bytes,
                                            [model] { model->setCleanupSummary(std::nullopt); });
    sheet_->layout()->addWidget(content);
    MotionPreference{.enabled = model_.settings().animationsEnabled(),
                     .systemReduceMotion = DesktopReduceMotion::shared().reduceMotion()}
        .apply(sheet_);
    // A milestone reached while the report is open comes in with a fade and a slight grow.
    if (!plaqueBefore && content->milestonePlaque() != nullptr) {
        fadeScaleIn(content->milestonePlaque(), 0.96, Timing::spring(0.3, 1));
    }
    sheet_->adjustSize();
    if (!sheet_->isVisible()) {
        sheet_->open();
    }
}

} // namespace Spacewren
