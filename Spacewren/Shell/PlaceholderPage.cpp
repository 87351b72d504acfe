/*
 * Builds a fallback page: the usual section scaffold around an empty state that carries the
 * section's own icon and colour.
 */
#include "Spacewren/Shell/PlaceholderPage.h"

#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"

#include <QCoreApplication>

#include <string>

namespace Spacewren {

QWidget* makePlaceholderPage(AppSection section, QWidget* parent) {
    // A free function has no tr() of its own, so the translation context is named here in full.
    auto* empty =
        new SectionEmptyState(std::string(icon(section)), sectionHex(section),
                              QCoreApplication::translate("Spacewren::PlaceholderPage",
                                                          "This page is not available in this build."),
                              false);
    return new SectionScaffold(section, std::nullopt, 0, std::nullopt, false, 0, empty, nullptr, parent);
}

} // namespace Spacewren
