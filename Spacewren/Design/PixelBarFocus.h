#pragma once

#include "Wrenbase/Scan/Category.h"

namespace Spacewren {

// What the usage bar is pointing at: a category's segment or the free area.
struct PixelBarFocus {
    enum class Kind { category, free };

    Kind kind = Kind::free;
    Wrenbase::Category category = Wrenbase::Category::apps; // meaningful for `Kind::category` only

    static PixelBarFocus of(Wrenbase::Category category) { return {Kind::category, category}; }
    static PixelBarFocus freeArea() { return {Kind::free, Wrenbase::Category::apps}; }

    bool isFree() const { return kind == Kind::free; }
    bool is(Wrenbase::Category other) const { return kind == Kind::category && category == other; }

    bool operator==(const PixelBarFocus& other) const {
        return kind == other.kind && (kind == Kind::free || category == other.category);
    }
};

} // namespace Spacewren
