/*
 * Runs the onboarding card: it holds a list of steps, builds a page for the current one and slides
 * between pages. The buttons, Return and Escape lead to advanceStep(), goBack(), skipIntro() or
 * finishFlow(). A change of step goes through setStep(), which keeps the old page as leaving_
 * while the new page_ comes in. At most one old page is kept, so a further change first ends the
 * running transition and retires that page.
 */
#include "Spacewren/Onboarding/OnboardingFlow.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/FadeEffect.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/Transition.h"

#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Onboarding/AccessStep.h"
#include "Spacewren/Onboarding/OnboardingFooter.h"
#include "Spacewren/Onboarding/PrimaryButton.h"
#include "Spacewren/Onboarding/ReadyStep.h"
#include "Spacewren/Onboarding/SafetyStep.h"
#include "Spacewren/Onboarding/StepIndicator.h"
#include "Spacewren/Onboarding/WelcomeStep.h"
#include "Spacewren/Services/AppSettings.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace Spacewren {

namespace {

// How far a page travels, in pixels.
constexpr double slide = 40;

void setOpacity(QWidget* widget, double opacity) {
    // An opacity effect already on the widget is used again, so a running fade does not build a
    // new one on each frame.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (effect == nullptr) {
        effect = new FadeEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

// Takes the pointer by reference and clears it, so later null checks see that the page is gone.
// Deletion waits for the event loop, because a button on the page may still be handling its click.
void OnboardingFlow::retire(QWidget*& page) {
    if (page != nullptr) {
        page->hide();
        page->deleteLater();
        page = nullptr;
    }
}

OnboardingFlow::OnboardingFlow(AppSettings& settings, std::vector<Step> steps, std::function<void()> onFinish,
                               Step start, QWidget* parent)
    : QWidget(parent), settings_(settings), steps_(std::move(steps)), onFinish_(std::move(onFinish)),
      step_(start) {
    // The card is all the window shows while it is there: its keys hold in the whole window, also when a
    // page's footer was made anew under the focus (the access step's, once access is seen).
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return and the keypad's Enter are separate keys in Qt, so each needs a shortcut.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &OnboardingFlow::pressDefault);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &OnboardingFlow::pressBack);
    // The flow itself is no stop of the Tab order: the keyboard starts on the page's default button.
    page_ = makePage();
    page_->setGeometry(rect());
    focusDefault();
}

void OnboardingFlow::focusDefault() {
    if (QAbstractButton* button = page_->footer()->defaultButton()) {
        button->setFocus(Qt::OtherFocusReason);
    }
}

std::vector<OnboardingFlow::Step> OnboardingFlow::stepsFor(Onboarding variant) {
    if (variant == Onboarding::accessOnly) {
        return {Step::access};
    }
    return {Step::welcome, Step::safety, Step::access, Step::ready};
}

QSize OnboardingFlow::cardSize(Onboarding variant) {
    return variant == Onboarding::accessOnly ? QSize(820, 470) : QSize(820, 560);
}

std::optional<OnboardingFlow::Step> OnboardingFlow::stepNamed(const QString& name) {
    static const std::pair<const char*, Step> names[] = {{"welcome", Step::welcome},
                                                         {"safety", Step::safety},
                                                         {"access", Step::access},
                                                         {"ready", Step::ready}};
    for (const auto& [text, step] : names) {
        if (name == QLatin1String(text)) {
            return step;
        }
    }
    return std::nullopt;
}

std::optional<OnboardingFlow::Step> OnboardingFlow::stepFromArguments(const QStringList& arguments) {
    const QString prefix = QStringLiteral("--onboarding-step=");
    for (const QString& argument : arguments) {
        // The first argument with the prefix decides, even when its name is unknown:
        // "--onboarding-step=safety" gives the safety step, and an unknown name gives no step
        // without looking further.
        if (argument.startsWith(prefix)) {
            return stepNamed(argument.mid(prefix.size()));
        }
    }
    return std::nullopt;
}

int OnboardingFlow::position(Step step) const {
    auto found = std::find(steps_.begin(), steps_.end(), step);
    // A step outside the list counts as the first, so the result can be used as an index as long
    // as the list is not empty.
    return found == steps_.end() ? 0 : static_cast<int>(found - steps_.begin());
}

void OnboardingFlow::advanceStep() {
    const int next = position(step_) + 1;
    // With the four steps of the full flow, "ready" is at 3 and next is 4, so the flow finishes.
    // With the access step alone this happens at once.
    if (next >= static_cast<int>(steps_.size())) {
        finishFlow();
        return;
    }
    forward_ = true;
    setStep(steps_[static_cast<std::size_t>(next)]);
}

void OnboardingFlow::goBack() {
    auto found = std::find(steps_.begin(), steps_.end(), step_);
    if (found == steps_.end() || found == steps_.begin()) {
        return;
    }
    forward_ = false;
    setStep(*(found - 1));
}

void OnboardingFlow::skipIntro() {
    forward_ = true;
    setStep(Step::access);
}

void OnboardingFlow::finishFlow() {
    // Saved before the callback, so code run from there already finds the onboarding completed.
    settings_.setOnboardingCompleted(true);
    if (onFinish_) {
        onFinish_();
    }
}

StepLayout* OnboardingFlow::makePage() {
    const int count = static_cast<int>(steps_.size());
    const int current = position(step_);
    std::function<void()> back;
    // The first step gets an empty function, which leaves its footer with nowhere to go back to.
    if (current > 0) {
        back = [this] { goBack(); };
    }
    // Captures the locals by reference, which holds because it is called just within makePage().
    // The actions passed in outlive that call and therefore capture the flow itself.
    auto footer = [&](const QString& title, bool accent, std::function<void()> action,
                      std::function<void()> skip) {
        QAbstractButton* primary = makePrimaryButton(title, accent, std::move(action));
        return new OnboardingFooter(new StepIndicator(count, current), back, std::move(skip), {primary},
                                    primary);
    };
    switch (step_) {
    case Step::welcome:
        return new WelcomeStep(footer(
                                   tr("Continue"), false, [this] { advanceStep(); }, [this] { skipIntro(); }),
                               this);
    case Step::safety:
        return new SafetyStep(footer(tr("Continue"), false, [this] { advanceStep(); }, {}), this);
    case Step::access:
        // This step gets the parts and not a finished footer, because it replaces its footer when
        // the access answer changes.
        return new AccessStep(
            settings_, back, count, current, [this] { advanceStep(); }, this);
    case Step::ready:
        return new ReadyStep(footer(tr("Scan my Mac"), true, [this] { finishFlow(); }, {}), this);
    }
    return nullptr;
}

void OnboardingFlow::setStep(Step step) {
    // The transition's callbacks work on whatever page_ and leaving_ point to, so an old one left
    // running would move the new pair.
    if (transition_ != nullptr) {
        transition_->set(1);
        transition_->deleteLater();
        transition_ = nullptr;
    }
    // The old page may be the sender of the click that got here: it goes only once control is back.
    retire(leaving_);
    leaving_ = page_;
    // The old page stays visible while it fades. Without this a second click on its button would
    // change the step again.
    leaving_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Read before step_ changes, as the indicator animates from the old position. makePage() in
    // turn reads the new step_.
    const int previous = position(step_);
    step_ = step;
    page_ = makePage();
    if (auto* dots = page_->findChild<StepIndicator*>()) {
        dots->animateFrom(previous);
    }
    page_->setGeometry(rect());
    page_->show();
    focusDefault();
    // A reader hears the step that appeared, after the button the keyboard landed on.
    QTimer::singleShot(0, page_, [page = page_] { announceNotice(page); });

    // The new page is already in place and opaque, so removing the old one completes the change.
    if (Motion::animationsSuppressed(this)) {
        retire(leaving_);
        return;
    }
    // Reduced motion keeps the fade and drops the slide.
    const double distance = Motion::reduceMotion(this) ? 0 : slide;
    // Going forward, at t = 0.25 the new page is 30 pixels to the right with opacity 0.25, the old
    // one 10 pixels to the left with 0.75. Going back mirrors the sides.
    const double direction = forward_ ? 1 : -1;
    transition_ = new Transition(this, 0, [this, distance, direction](double t) {
        page_->move(static_cast<int>(direction * distance * (1 - t)), 0);
        setOpacity(page_, std::min(t, 1.0));
        if (leaving_ != nullptr) {
            leaving_->move(static_cast<int>(-direction * distance * t), 0);
            setOpacity(leaving_, std::max(0.0, 1 - t));
        }
    });
    connect(transition_, &Transition::finished, this, [this] {
        page_->move(0, 0);
        // Dropping the effect lets the settled page paint directly again.
        page_->setGraphicsEffect(nullptr);
        retire(leaving_);
        transition_->deleteLater();
        transition_ = nullptr;
    });
    // The page was shown above at full opacity. Setting it to zero before control returns to the
    // event loop avoids a flash of the finished page.
    setOpacity(page_, 0);
    // A critically damped spring, measured over the width the pages slide.
    transition_->animate(1, Timing::spring(0.35, 1, std::max(distance, 100.0)));
}

void OnboardingFlow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A focus given before the card was shown does not hold: the window then starts at its first control.
    if (!event->spontaneous()) {
        // A spontaneous show comes from the window system, such as a restored window, and there
        // the user's focus is kept.
        focusDefault();
    }
}

void OnboardingFlow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (page_ != nullptr) {
        // Changes the size and not the position, so a slide in progress keeps its offset.
        page_->resize(size());
    }
    if (leaving_ != nullptr) {
        leaving_->resize(size());
    }
}

void OnboardingFlow::pressDefault() {
    // A button the keyboard has moved to ("Back", "Skip intro") is the one Return presses.
    auto* focused = qobject_cast<QAbstractButton*>(window()->focusWidget());
    // The focused button counts if it belongs to the current page, can be used and the focus ring
    // is shown. Otherwise Return goes to the page's default button.
    if (focused != nullptr && page_->isAncestorOf(focused) && focused->isEnabled() &&
        focused->isVisibleTo(page_) && FocusRing::isShown(this)) {
        focused->click();
        return;
    }
    if (QAbstractButton* button = page_->footer()->defaultButton()) {
        button->click();
    }
}

void OnboardingFlow::pressBack() {
    // Escape clicks the page's own back button, so it does what a click would do, and nothing
    // where the footer has none.
    if (QAbstractButton* button = page_->footer()->backButton()) {
        button->click();
    }
}

} // namespace Spacewren
