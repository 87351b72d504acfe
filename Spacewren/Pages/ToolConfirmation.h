#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace Spacewren {

// A question before a tool page acts: `actionTitle` (destructive) runs `action`, "Cancel" only closes. The
// dialog is window-modal, does not block, and deletes itself when closed.
QMessageBox* openToolConfirmation(QWidget* parent, const QString& title, const QString& message,
                                  const QString& actionTitle, std::function<void()> action);

// Presses the destructive button of an open confirmation, as the user would (tests and previews).
void acceptToolConfirmation(QMessageBox* box);

} // namespace Spacewren
