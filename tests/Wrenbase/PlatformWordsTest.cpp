/*
 * Pins down how texts written for a Mac are reworded for this system. One table feeds whole
 * phrases and sentences to `platformWords` and compares the complete result, so a rule that
 * reaches too far shows up as clearly as one that is missing. A second test goes through
 * `localized`, which proves that the mapping is also applied to texts fetched by that route and
 * not only when called directly.
 */
#include "Wrenbase/PlatformWords.h"
#include "Wrenbase/Localized.h"

#include <gtest/gtest.h>

using Wrenbase::platformWords;

// Every case goes through the same call, so the rows constrain each other: a new or widened rule
// must leave all the other rows as they are, including those whose two texts are equal.
TEST(PlatformWordsMapping, NamesThisSystemsFacilitiesAndKeepsEveryOtherWord) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Longer phrases must win over the words inside them: "menu bar item" becomes "tray icon",
    // where the "menu bar" rule alone would leave "tray item". Matching respects case and word
    // limits, so "iMac", "Macintosh" and a lower-case "finder" stay. An article already present is
    // not doubled: "in the Finder" gives "in the file manager". Placeholders such as `%1` and `%n`
    // must survive, since they are filled in by others, and a word may be kept in one phrase yet
    // replaced in another, as "iCloud" shows.
    const Case cases[] = {
        {"Reveal in Finder", "Reveal in File Manager"},
        {"Show in Finder", "Show in File Manager"},
        {"Open in Finder", "Open in File Manager"},
        // In running text the file manager is a thing, not a product name.
        {"Finder couldn't open the Trash.", "The file manager couldn't open the Trash."},
        {"Empty the Trash in Finder.", "Empty the Trash in the file manager."},
        {"Reveal it in the Finder.", "Reveal it in the file manager."},
        {"Open the Trash in Finder to see what's inside.",
         "Open the Trash in the file manager to see what's inside."},
        {"Spacewren also sits in the menu bar, so", "Spacewren also sits in the tray, so"},
        {"Works while Spacewren or its menu bar item is running.",
         "Works while Spacewren or its tray icon is running."},
        {"macOS, keychains and keys", "The system, keyrings and keys"},
        {"iCloud Drive and cloud folders", "Cloud folders"},
        // Protected folders name the places they guard here.
        {"macOS system folders", "System folders"},
        {"Font, Spotlight and iCloud caches", "Desktop search index"},
        {"macOS needs them for fonts, search and iCloud sync; they don't rebuild cleanly.",
         "The desktop search needs its index; it doesn't rebuild cleanly."},
        {"Instruments and effects for Logic, GarageBand and other music apps.",
         "Instruments and effects for Ardour, LMMS, Bitwig and other music apps."},
        {"Tools installed into Caches", "Tools installed into ~/.cache"},
        {"Cypress and Playwright keep their browsers in Caches; removing them breaks test runs.",
         "Cypress and Playwright keep their browsers in ~/.cache; removing them breaks test runs."},
        {"Environments and models kept in Caches", "Environments and models kept in ~/.cache"},
        {"Files synced with iCloud, Dropbox, Google Drive or OneDrive. Removing one here removes it "
         "everywhere.",
         "Files synced with Dropbox, Nextcloud, ownCloud, OneDrive, pCloud or MEGA. Removing one here "
         "removes it "
         "everywhere."},
        {"Docker, OrbStack and Colima disks", "Docker and Podman storage"},
        {"Images and volumes live in one disk file. Clean them from the tool itself.",
         "Images, containers and volumes of Docker and Podman. Clean them from the tool itself."},
        {"Hard links and APFS clones aren't counted twice",
         "Hard links and file clones aren't counted twice"},
        {"Label on a partial APFS clone", "Label on a partial file clone"},
        {"The system itself, Spotlight indexes, files", "The system itself, the search index, files"},
        {"Your Mac looks tidy", "Your computer looks tidy"},
        {"Remove %1 of iCloud downloads from this Mac?", "Remove %1 of iCloud downloads from this computer?"},
        {"Open System Settings", "Open Settings"},
        {"Measure the disk again (⌘R)", "Measure the disk again (Ctrl+R)"},
        {"Stop (⌘.)", "Stop (Ctrl+.)"},
        // The running system: a capital at the start of a sentence, lower case inside one.
        {"macOS didn't let Spacewren open this folder.", "The system didn't let Spacewren open this folder."},
        {"Nothing here, or macOS keeps this folder closed.",
         "Nothing here, or the system keeps this folder closed."},
        {"Swap shrinks. macOS reuses the memory.", "Swap shrinks. The system reuses the memory."},
        {"%n items are locked by macOS privacy protection, so their size is unknown.",
         "%n items are locked by the system's privacy protection, so their size is unknown."},
        {"Mac, Mac and Finder", "computer, computer and the file manager"},
        // What exists only on the other system keeps its name, and so do words that merely hold the letters.
        {"macOS update files", "macOS update files"},
        {"A downloaded macOS update is waiting.", "A downloaded macOS update is waiting."},
        {"Delete %n Time Machine snapshots?", "Delete %n Time Machine snapshots?"},
        {"Macintosh HD", "Macintosh HD"},
        {"iMac and MacBook", "iMac and MacBook"},
        {"iCloud Drive files", "iCloud Drive files"},
        {"Simulators come with Xcode", "Simulators come with Xcode"},
        {"Large files finder", "Large files finder"},
        {"", ""},
    };
    for (const Case& test : cases) {
        // Prints the source text on a mismatch, because the rows have no names; EXPECT lets the
        // remaining rows run, so one run shows every row a rule change disturbs.
        EXPECT_EQ(platformWords(test.text), test.expected) << test.text;
    }
}

// The table holds this phrase without its full stop; here the sentence goes through `localized`
// with an empty comment, so both the lookup and the rewording must let the punctuation through.
TEST(PlatformWordsMapping, TheCoresOwnTextsComeInThisSystemsWords) {
    EXPECT_EQ(Wrenbase::localized("Your Mac looks tidy.", ""), "Your computer looks tidy.");
}
