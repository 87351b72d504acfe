#pragma once

#include <QString>

class QMessageBox;

namespace Spacewren {

// Where the application would open the system's Automation list (true) or Full Disk Access list (false).
// Linux keeps neither list, so a small dialog says so instead; nothing fails silently. Returns the dialog,
// which deletes itself when closed.
QMessageBox* openPrivacySettings(bool automation);

// What that dialog explains.
QString privacySettingsExplanation(bool automation);

} // namespace Spacewren
