/*
 * Keeps the list of gallery pictures, which static Registration objects in the drawing files fill
 * as they are constructed.
 */
#include "Spacewren/Gallery/Gallery.h"

namespace Spacewren::Gallery {

std::vector<Entry>& entries() {
    // Created on first call, so a Registration in any source file finds it ready whatever the
    // order of static initialization.
    static std::vector<Entry> all;
    return all;
}

Registration::Registration(std::string name, std::function<std::unique_ptr<QWidget>()> build,
                           std::function<void(QWidget&)> setup) {
    entries().push_back({std::move(name), std::move(build), std::move(setup)});
}

} // namespace Spacewren::Gallery
