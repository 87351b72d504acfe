#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMessageBox;
class QWidget;

namespace Spacewren {

// One button of a confirmation dialog.
struct DialogButton {
    enum class Role { destructive, cancel };
    QString title;
    Role role;
    std::function<void()> action;
};

// The buttons of the question before emptying the Trash: "Empty Trash", which calls `action`, then "Cancel".
std::vector<DialogButton> emptyTrashActions(std::function<void()> action);
// The question's message.
QString emptyTrashMessage();
// A question drawn as the application's own sheets are: `title` over `message`, no system image, the buttons
// in order (a destructive one in the danger colour, marked by its "destructive" property); each runs its
// action when pressed, and the cancel one is the default and Escape.
std::unique_ptr<QMessageBox> confirmationDialog(const QString& title, const QString& message,
                                                std::vector<DialogButton> buttons, QWidget* parent = nullptr);
// The question as a dialog: each button runs its action when pressed. Cancel is the default and Escape.
std::unique_ptr<QMessageBox> emptyTrashDialog(const QString& title, std::function<void()> action,
                                              QWidget* parent = nullptr);

} // namespace Spacewren
