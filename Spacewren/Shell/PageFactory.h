#pragma once

#include "Spacewren/Services/AppSection.h"

class QWidget;

namespace Spacewren {

class AppModel;

// Builds the page of a section anew, over the one model; the caller owns it.
QWidget* makePage(AppSection section, AppModel& model, QWidget* parent = nullptr);

} // namespace Spacewren
