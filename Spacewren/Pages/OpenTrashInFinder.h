#pragma once

namespace Spacewren {

class AppModel;

// Opens the Trash folder in the file manager through the engine; says so in the notice when it cannot.
void openTrashInFinder(AppModel& model);

} // namespace Spacewren
