#include "Spacewren/Desktop/AppTranslations.h"

#include "Spacewren/Desktop/PlatformWords.h"

#include <QCoreApplication>
#include <QTranslator>

namespace Spacewren {

namespace {

// The English table, whose only work is the singular of each counted text, with every text then put in
// this system's words.
class AppTranslator : public QTranslator {
  public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (source == nullptr) {
            return {};
        }
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (text.isNull()) {
            text = QString::fromUtf8(source);
        }
        return PlatformWords::apply(text);
    }

    bool isEmpty() const override { return false; }
};

} // namespace

bool installTranslations(QCoreApplication& app) {
    // English is the only language shipped, so it applies whatever the system's locale: the source texts
    // are English already.
    auto* translator = new AppTranslator(&app);
    const bool loaded = translator->load(QStringLiteral(":/i18n/spacewren_en.qm"));
    QCoreApplication::installTranslator(translator);
    return loaded;
}

} // namespace Spacewren
