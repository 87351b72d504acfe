/*
 * Builds confirmation dialogs from a list of buttons, each with its own action, and supplies the
 * one asked before the Trash is emptied. `emptyTrashDialog` joins the fixed message and the two
 * buttons and hands them to the general `confirmationDialog`, which styles the box and connects
 * the actions. Nothing is shown here: the caller gets the box and opens it.
 */
#include "Spacewren/Design/EmptyTrashPrompt.h"

#include "Spacewren/Design/Theme.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace Spacewren {

// Free functions have no `tr`, so the translation context is spelled out; it has to match the one
// in the translation files. Cancel gets a lambda that does nothing, so its click still has
// something to call.
std::vector<DialogButton> emptyTrashActions(std::function<void()> action) {
    return {
        {QCoreApplication::translate("Spacewren::EmptyTrashPrompt", "Empty Trash"),
         DialogButton::Role::destructive, std::move(action)},
        {QCoreApplication::translate("Spacewren::EmptyTrashPrompt", "Cancel"), DialogButton::Role::cancel,
         [] {}},
    };
}

QString emptyTrashMessage() {
    return QCoreApplication::translate("Spacewren::EmptyTrashPrompt",
                                       "Everything in the Trash is deleted for good. This can't be undone.");
}

// The caller owns the box even when `parent` is given, and must release it before the parent is
// destroyed, since a Qt parent deletes its children.
std::unique_ptr<QMessageBox> confirmationDialog(const QString& title, const QString& message,
                                                std::vector<DialogButton> buttons, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    // Drawn as the application's own sheets are: its panel colours, no system icon, a line wide enough for
    // the message, and the destructive button in the danger colour.
    box->setIcon(QMessageBox::NoIcon);
    // Markup characters in the title are shown literally.
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    // The two label selectors are the object names Qt gives the labels inside a message box. The
    // control colours are written with their alpha, which a plain `name()` would drop.
    box->setStyleSheet(
        QStringLiteral(
            "QMessageBox { background: %1; }"
            "QLabel#qt_msgbox_label { color: %2; font-size: 15px; font-weight: 600; min-width: 400px; }"
            "QLabel#qt_msgbox_informativelabel { color: %3; font-size: 13px; min-width: 400px; }"
            "QPushButton { color: %2; background: %4; border: none; border-radius: 6px;"
            " padding: 6px 16px; font-size: 13px; }"
            "QPushButton:hover { background: %5; }"
            "QPushButton[destructive=\"true\"] { background: %6; font-weight: 600; }"
            "QPushButton[destructive=\"true\"]:hover { background: %7; }")
            .arg(Theme::raised().name(), Theme::text().name(), Theme::textSecondary().name(),
                 Theme::control().name(QColor::HexArgb), Theme::controlHover().name(QColor::HexArgb),
                 Theme::danger().name(), Theme::danger().lighter(115).name()));
    for (DialogButton& button : buttons) {
        const bool cancel = button.role == DialogButton::Role::cancel;
        QPushButton* pushButton =
            box->addButton(button.title, cancel ? QMessageBox::RejectRole : QMessageBox::DestructiveRole);
        // The style sheet selects on this property, so it is set before the box is first shown; Qt
        // does not restyle a widget when a property changes later.
        pushButton->setProperty("destructive", !cancel);
        QObject::connect(pushButton, &QPushButton::clicked, pushButton, std::move(button.action));
        if (cancel) {
            // Return and Escape both lead to the harmless answer.
            box->setDefaultButton(pushButton);
            box->setEscapeButton(pushButton);
        }
    }
    return box;
}

std::unique_ptr<QMessageBox> emptyTrashDialog(const QString& title, std::function<void()> action,
                                              QWidget* parent) {
    return confirmationDialog(title, emptyTrashMessage(), emptyTrashActions(std::move(action)), parent);
}

} // namespace Spacewren
