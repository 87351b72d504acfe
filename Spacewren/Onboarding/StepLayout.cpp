#include "Spacewren/Onboarding/StepLayout.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/WrappingLabel.h"
#include "Spacewren/Onboarding/OnboardingFooter.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Spacewren {

namespace {

constexpr int textWidth = 560;

QLabel* wrapped(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new WrappingLabel(text, font, color);
    label->setMaximumWidth(textWidth);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

} // namespace

StepLayout::StepLayout(const QString& eyebrow, const QString& title, const QString& message,
                       OnboardingFooter* footer, QWidget* content, QWidget* parent)
    : QWidget(parent), footer_(footer) {
    // A step that appears is read whole by a reader, not only the button the keyboard lands on.
    makeNoticeAccessible(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 44, 48, 30);
    layout->setSpacing(0);

    QFont eyebrowFont = systemFont(11, QFont::DemiBold);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    layout->addWidget(styledLabel(eyebrow.toUpper(), eyebrowFont, Theme::textTertiary()));
    layout->addSpacing(8);

    title_ = wrapped(title, systemFont(26, QFont::DemiBold), Theme::text());
    title_->setAccessibleDescription(QStringLiteral("heading"));
    layout->addWidget(title_);
    layout->addSpacing(10);

    QLabel* body = wrapped(QString(), systemFont(14.5), Theme::textSecondary());
    // Rich text carries the 3-point line spacing; the message itself is plain.
    body->setTextFormat(Qt::RichText);
    body->setText(QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
                      .arg(static_cast<int>(14.5 * 1.2 + 3))
                      .arg(message.toHtmlEscaped()));
    body->setAccessibleName(message);
    layout->addWidget(body);
    layout->addSpacing(26);

    contentSlot_ = new QVBoxLayout;
    contentSlot_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(contentSlot_);
    setContent(content);
    // At least 20 points above the footer where the card has room; the system font here is larger than the
    // one the card was measured with, so the gap gives way before any text is cut.
    layout->addItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    footerSlot_ = new QVBoxLayout;
    footerSlot_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(footerSlot_);
    if (footer_ != nullptr) {
        footerSlot_->addWidget(footer_);
    }
}

void StepLayout::setFooter(OnboardingFooter* footer) {
    if (footer_ != nullptr) {
        footerSlot_->removeWidget(footer_);
        footer_->hide();
        footer_->deleteLater();
    }
    footer_ = footer;
    footerSlot_->addWidget(footer_);
}

void StepLayout::setContent(QWidget* content) {
    if (content != nullptr) {
        contentSlot_->addWidget(content);
    }
}

} // namespace Spacewren
