#include "Spacewren/Design/ApplicationIcon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace Spacewren;

// The icon drawn at build time, and drawn on demand at other sizes, is the SVG as Qt's own SVG icon engine
// draws it: at the sizes a window's icon is made of, at the brand's sizes, and in the style's other modes.
TEST(ApplicationIcon, DrawsTheSvgPixelForPixelAtEverySize) {
    const QIcon icon = applicationIcon();
    const QIcon svg(QStringLiteral(":/spacewren/app.spacewren.Spacewren.svg"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), svg.availableSizes());
    for (const int side : {16, 20, 26, 32, 52, 64, 128, 256}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
            SCOPED_TRACE(testing::Message() << side << " px, mode " << mode);
            const QSize size(side, side);
            EXPECT_EQ(icon.actualSize(size, mode), svg.actualSize(size, mode));
            const QImage drawn = icon.pixmap(size, 1.0, mode).toImage();
            const QImage expected = svg.pixmap(size, 1.0, mode).toImage();
            ASSERT_FALSE(expected.isNull());
            ASSERT_EQ(drawn.size(), expected.size());
            EXPECT_TRUE(drawn == expected);
        }
    }
}
