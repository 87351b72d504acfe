#pragma once

#include "Spacewren/Services/AppSection.h"

#include <QWidget>

namespace Spacewren {

// The frame of a section whose page this build does not have yet.
QWidget* makePlaceholderPage(AppSection section, QWidget* parent = nullptr);

} // namespace Spacewren
