#pragma once

#include <QImage>

namespace Spacewren {

// Blurs `image` in place as a Gaussian of standard deviation `radius` would (three box passes each way).
// Converts it to premultiplied ARGB32 first if needed. The glows of the design system all go through here.
void blurImage(QImage& image, double radius);

} // namespace Spacewren
