/*
 * Checks how reason codes of the removal log become sentences for the user. A code is a bare word,
 * or a word and a colon followed by a detail that goes into the sentence; an unknown code gives no
 * text. For a running owner the detail can be a bundle identifier, which a lookup passed in by the
 * caller turns into the application's path and so its name.
 */
#include "Spacewren/Model/RemovalReasonText.h"

#include <gtest/gtest.h>

using namespace Spacewren;

TEST(RemovalReasonText, EveryCodeOfTheLog) {
    struct Case {
        std::string code;
        std::optional<std::string> text;
    };
    // An error without detail still gives its sentence, with nothing after the colon. Codes are
    // case-sensitive: "kept" has a text, "Kept" has none.
    const Case cases[] = {
        {"error:Permission denied", "Couldn't remove: Permission denied"},
        {"error:", "Couldn't remove: "},
        {"ownerRunning:Xcode", "Skipped: Xcode is running"},
        {"outsideRoots", "Skipped: outside the folders Spacewren cleans"},
        {"denylisted", "Skipped: protected"},
        {"kept", "Skipped: in your Always keep list"},
        {"fileOpen", "Skipped: open in another app"},
        {"notFound", "Skipped: already gone"},
        {"changed", "Skipped: changed since the scan"},
        {"safetyUnavailable", "Skipped: safety check couldn't run"},
        {"otherUser", "Skipped: belongs to another user"},
        {"Kept", std::nullopt},
        {"", std::nullopt},
        {"somethingNew", std::nullopt},
    };
    for (const auto& c : cases) {
        auto text = removalReasonText(c.code);
        // Stops here on a mismatch, so that both optionals hold a value when they are dereferenced
        // below.
        ASSERT_EQ(text.has_value(), c.text.has_value()) << c.code;
        if (text) {
            EXPECT_EQ(text->toStdString(), *c.text) << c.code;
        }
    }
}

TEST(RemovalReasonText, BundleIdentifiersShowTheApplicationsNameWithoutTheExtension) {
    int lookups = 0;
    // Counts its calls to reveal caching. The shown name is the path's last part without ".app".
    ApplicationLookup lookup = [&](const std::string& id) -> std::optional<std::filesystem::path> {
        ++lookups;
        if (id == "com.example.editor") {
            return std::filesystem::path("/Applications/Example Editor.app");
        }
        return std::nullopt;
    };
    EXPECT_EQ(removalReasonText("ownerRunning:com.example.editor", lookup)->toStdString(),
              "Skipped: Example Editor is running");
    // Unknown identifiers and plain tool names are shown as they are.
    EXPECT_EQ(removalReasonText("ownerRunning:com.example.gone", lookup)->toStdString(),
              "Skipped: com.example.gone is running");
    EXPECT_EQ(removalReasonText("ownerRunning:node", lookup)->toStdString(), "Skipped: node is running");
    // Answers are kept: asking again does not look again.
    const int before = lookups;
    removalReasonText("ownerRunning:com.example.editor", lookup);
    EXPECT_EQ(lookups, before);
}

TEST(RemovalReasonText, StandingRefusals) {
    // These texts stand alone, without the "Skipped: " that the log sentences carry.
    EXPECT_EQ(standingRefusalText("otherUser").toStdString(), "Belongs to another user");
    EXPECT_EQ(standingRefusalText("outsideRoots").toStdString(), "Outside the folders Spacewren cleans");
    EXPECT_EQ(standingRefusalText("kept").toStdString(), "In your Always keep list");
}
