/*
 * Checks the surroundings the tests run in: a Qt application exists, a widget can be drawn, and
 * XDG_CONFIG_HOME is not ~/.config.
 */
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

TEST(QtTestMain, RunsInsideAnOffscreenApplication) {
    ASSERT_NE(qApp, nullptr);
    QWidget widget;
    widget.resize(40, 30);
    EXPECT_EQ(widget.grab().size(), QSize(40, 30));
}

TEST(QtTestMain, SettingsGoToAPrivateFolder) {
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    EXPECT_NE(config, qgetenv("HOME") + "/.config");
}
