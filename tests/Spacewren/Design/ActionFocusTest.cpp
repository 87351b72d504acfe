/*
 * Checks which row gets the keyboard after an action has changed a list, given the keys before,
 * the key acted on and the rows left. Each case lists the keys that remain, and the row returned
 * is compared by address with the widget of the expected key.
 */
#include "Spacewren/Design/ActionFocus.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Spacewren;

TEST(ActionFocus, TheKeyboardGoesOnAtTheRowActedOnWhileItStaysElseTheNextElseTheOneAbove) {
    std::map<std::string, QWidget> widgets;
    for (const char* key : {"a", "b", "c", "d"}) {
        // Indexing builds the widget inside the map, as a QWidget can't be copied. Map entries
        // never move, so the pointers handed out below stay valid when "e" is added later.
        widgets[key];
    }
    struct Case {
        const char* name;
        std::vector<std::string> after;
        std::string acted;
        const char* lands; // null: nowhere
    };
    const std::vector<std::string> before{"a", "b", "c", "d"};
    for (const Case& c :
         {Case{"the row stays", {"a", "b", "c", "d"}, "b", "b"},
          Case{"the next takes its place", {"a", "c", "d"}, "b", "c"},
          Case{"several went with it", {"a", "d"}, "b", "d"},
          Case{"the last went", {"a", "b", "c"}, "d", "c"}, Case{"it and all after it went", {"a"}, "b", "a"},
          Case{"nothing is left", {}, "b", nullptr}, Case{"no row was acted on", {"b", "c"}, "", "b"},
          Case{"only new rows are left", {"e"}, "b", nullptr}}) {
        SCOPED_TRACE(c.name);
        ActionFocus::Rows after;
        for (const std::string& key : c.after) {
            after.emplace_back(key, &widgets[key]);
        }
        QWidget* landed = ActionFocus::rowAfterAction(before, c.acted, after);
        EXPECT_EQ(landed, c.lands == nullptr ? nullptr : &widgets[c.lands]);
    }
}
