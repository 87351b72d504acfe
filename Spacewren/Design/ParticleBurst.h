#pragma once

#include "Wrenbase/Scan/Category.h"

#include <QPointF>

#include <vector>

namespace Spacewren {

// The particles a shrinking segment of the usage bar throws off.
struct ParticleBurst {
    struct Particle {
        QPointF origin;   // from the segment's first column and the first row
        QPointF velocity; // points per second
        double lifetime = 0;
        double whiteness = 0; // above 0 draws the particle white
    };

    Wrenbase::Category category = Wrenbase::Category::apps;
    double start = 0;   // seconds since 2001-01-01 UTC
    double xOffset = 0; // x of the first column of the segment that shed it
    std::vector<Particle> particles;
};

} // namespace Spacewren
