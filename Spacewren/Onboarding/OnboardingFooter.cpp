/*
 * Builds an onboarding page's bottom row in one pass, all in the constructor: indicator, stretch,
 * then the buttons at the right. The two optional buttons exist only when their callbacks are set,
 * and the accessors then read what was stored here.
 */
#include "Spacewren/Onboarding/OnboardingFooter.h"

#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Onboarding/StepIndicator.h"

#include <QHBoxLayout>

namespace Spacewren {

namespace {

QAbstractButton* quietButton(const QString& title, double size, std::function<void()> action) {
    auto* button = new QuietButton(title);
    button->setFont(systemFont(size));
    // The button is also the context object, so the connection and the moved callback end with it.
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
    return button;
}

} // namespace

OnboardingFooter::OnboardingFooter(StepIndicator* indicator, std::function<void()> back,
                                   std::function<void()> skip, std::vector<QAbstractButton*> primary,
                                   QAbstractButton* defaultButton, QWidget* parent)
    : QWidget(parent), indicator_(indicator), default_(defaultButton), primary_(std::move(primary)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(indicator_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // An empty callback makes no button and leaves skip_ null, so callers of skipButton() must
    // test it; back_ works alike.
    if (skip) {
        skip_ = quietButton(tr("Skip intro"), 13, std::move(skip));
        layout->addWidget(skip_, 0, Qt::AlignVCenter);
    }
    if (back) {
        back_ = quietButton(tr("Back"), 14, std::move(back));
        layout->addWidget(back_, 0, Qt::AlignVCenter);
    }
    // Reads the member, since the parameter was moved from.
    for (QAbstractButton* button : primary_) {
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
}

} // namespace Spacewren
