#include "Spacewren/Shell/DeferredIconStyle.h"

#include <QIcon>
#include <QImage>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

using namespace Spacewren;

// The menu bar's overflow arrow, read when first drawn, is the one the base style gives; other icons come
// straight from the base style.
TEST(DeferredIconStyle, GivesTheBaseStylesIcons) {
    DeferredIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::StandardPixmap name :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_TitleBarCloseButton}) {
        SCOPED_TRACE(static_cast<int>(name));
        const QIcon icon = style.standardIcon(name);
        const QIcon expected = fusion->standardIcon(name);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
        for (const int side : {8, 16, 32}) {
            const QSize size(side, side);
            EXPECT_EQ(icon.actualSize(size), expected.actualSize(size));
            EXPECT_TRUE(icon.pixmap(size, 1.0).toImage() == expected.pixmap(size, 1.0).toImage());
        }
    }
}
