// Alt keys of menus: each title and item gets a letter of its own, and an "&" in a text shows as written.
#include "Spacewren/Design/Mnemonic.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace Spacewren;

// withKey() both reads and extends the letters in taken. For "Find space" with "f" taken, the
// first word start is not free, so the next one, "s", gets the key and taken becomes "fs".
TEST(Mnemonic, AKeyIsTheFirstFreeWordStartThenAnyFreeLetterAndAnAmpersandStaysText) {
    struct Case {
        const char* text;
        const char* taken;
        const char* expected;
        const char* takenAfter;
    };
    // "Stop" has no other word start, so it falls back to its next letter. In "iCloud & backups"
    // with "ib" taken both starts are gone and "C" is used. "AB" has no free letter left and stays
    // without a key.
    const Case cases[] = {
        {"File", "", "&File", "f"},
        {"Find space", "f", "Find &space", "fs"},
        {"Stop", "s", "S&top", "st"},
        {"iCloud & backups", "i", "iCloud && &backups", "ib"},
        {"iCloud & backups", "ib", "i&Cloud && backups", "ibc"},
        {"AB", "ab", "AB", "ab"},
        {"A & B", "ab", "A && B", "ab"},
    };
    for (const Case& c : cases) {
        QString taken = QString::fromUtf8(c.taken);
        EXPECT_EQ(Mnemonic::withKey(QString::fromUtf8(c.text), taken), QString::fromUtf8(c.expected))
            << c.text;
        EXPECT_EQ(taken, QString::fromUtf8(c.takenAfter)) << c.text;
        // plain() undoes both changes: it drops the key's marker and turns a doubled "&" back into
        // one.
        EXPECT_EQ(Mnemonic::plain(QString::fromUtf8(c.expected)), QString::fromUtf8(c.text)) << c.text;
    }
    EXPECT_EQ(Mnemonic::escaped(QStringLiteral("A & B && C")), QStringLiteral("A && B &&&& C"));
}

// "File" comes with a key, which is kept, so the later "Find" moves on to "i". Each menu counts
// its letters apart from the bar, so "iCloud" can use "i" as well, and "Installers" then gets "n".
TEST(Mnemonic, EveryTitleAndItemOfABarGetsAKeyOfItsOwnAndKeepsAKeyItHas) {
    QMenuBar bar;
    QMenu* go = bar.addMenu(QStringLiteral("Go"));
    QMenu* file = bar.addMenu(QStringLiteral("&File"));
    bar.addMenu(QStringLiteral("Find"));
    go->addAction(Mnemonic::escaped(QStringLiteral("iCloud & backups")));
    go->addAction(QStringLiteral("Installers"));
    go->addSeparator();
    go->addAction(QStringLiteral("History"));
    file->addAction(QStringLiteral("Rescan"));
    Mnemonic::assign(bar);

    QStringList titles;
    for (QAction* action : bar.actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles, (QStringList{"&Go", "&File", "F&ind"}));
    const QList<QAction*> items = go->actions();
    EXPECT_EQ(items[0]->text(), QStringLiteral("&iCloud && backups"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("I&nstallers"));
    // The separator gets no key but still holds its place in the list, so History is at index 3.
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("&History"));
    EXPECT_EQ(file->actions()[0]->text(), QStringLiteral("&Rescan"));
    // What the menu shows and what assistive technology reads: the text as written.
    EXPECT_EQ(Mnemonic::plain(items[0]->text()), QStringLiteral("iCloud & backups"));
}
