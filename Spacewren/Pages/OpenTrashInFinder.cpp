/*
 * Asks the engine to open the Trash and leaves a notice on the model only when that returns false.
 */
#include "Spacewren/Pages/OpenTrashInFinder.h"

#include "Spacewren/Model/AppModel.h"

#include <QCoreApplication>

namespace Spacewren {

void openTrashInFinder(AppModel& model) {
    if (!model.engine().openTrash()) {
        model.setLastNotice(
            QCoreApplication::translate("Spacewren::OpenTrashInFinder", "Finder couldn't open the Trash."));
    }
}

} // namespace Spacewren
