#pragma once

class QCoreApplication;

namespace Spacewren {

// Installs the application's English translation, which gives the texts with a count their singular and
// plural forms (without it every count reads as a plural) and puts every text in this system's words.
// Returns false when the table cannot be loaded; the words apply even then.
bool installTranslations(QCoreApplication& app);

} // namespace Spacewren
