#pragma once

#include <utility>

namespace Spacewren {

// Sets an observed field and tells its observers through `changed`, only when the value really differs.
// True when it changed.
template <typename Object, typename T, typename U>
bool assignObserved(Object* object, T& field, U&& value, void (Object::*changed)()) {
    if (field == value) {
        return false;
    }
    field = std::forward<U>(value);
    emit(object->*changed)();
    return true;
}

} // namespace Spacewren
