#include "Spacewren/Design/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Spacewren {

namespace {

constexpr double settleDistance = 0.5; // points
constexpr double step = 0.001;         // seconds between the samples of the settling search
constexpr double longest = 10.0;       // seconds: no spring the pages use rings longer

} // namespace

double Spring::fraction(double seconds) const {
    if (seconds <= 0) {
        return 0;
    }
    if (!(response > 0)) {
        return 1;
    }
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(dampingFraction, 0.0);
    const double t = seconds;
    if (zeta < 1) {
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * omega * t) *
                       (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
    }
    if (zeta == 1) {
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    }
    // Overdamped: two real decay rates.
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double slow = zeta * omega - root;
    const double fast = zeta * omega + root;
    return 1 - (fast * std::exp(-slow * t) - slow * std::exp(-fast * t)) / (fast - slow);
}

double Spring::settlingTime(double points) const {
    points = std::abs(points);
    if (points <= settleDistance || !(response > 0)) {
        return 0;
    }
    const double limit = settleDistance / points;
    const double zeta = std::max(dampingFraction, 0.0);
    // Past the time the envelope of the ringing is inside the limit nothing can leave it again.
    double envelopeEnd = longest;
    if (zeta > 0 && zeta < 1) {
        const double omega = 2 * std::numbers::pi / response;
        const double amplitude = 1 / std::sqrt(1 - zeta * zeta);
        envelopeEnd = std::min(longest, std::log(amplitude / limit) / (zeta * omega));
    }
    double lastOutside = 0;
    for (double t = 0; t <= envelopeEnd; t += step) {
        if (std::abs(1 - fraction(t)) >= limit) {
            lastOutside = t;
        } else if (zeta >= 1) {
            break; // without overshoot the distance only shrinks
        }
    }
    return lastOutside + step;
}

} // namespace Spacewren
