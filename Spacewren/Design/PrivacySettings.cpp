#include "Spacewren/Design/PrivacySettings.h"

#include "Spacewren/Design/Workspace.h"

#include <QString>
#include <QUrl>

namespace Spacewren {

void openPrivacySettings(bool automation) {
    const QString anchor =
        automation ? QStringLiteral("Privacy_Automation") : QStringLiteral("Privacy_AllFiles");
    for (const char* pane :
         {"com.apple.settings.PrivacySecurity.extension", "com.apple.preference.security"}) {
        const QUrl url(QStringLiteral("x-apple.systempreferences:") + QLatin1String(pane) + QLatin1Char('?') +
                           anchor,
                       QUrl::StrictMode);
        if (url.isValid() && Workspace::shared().openURL(url)) {
            return;
        }
    }
}

} // namespace Spacewren
