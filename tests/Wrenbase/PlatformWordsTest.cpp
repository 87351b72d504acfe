#include "Wrenbase/PlatformWords.h"
#include "Wrenbase/Localized.h"

#include <gtest/gtest.h>

using Wrenbase::platformWords;

TEST(PlatformWordsMapping, NamesThisSystemsFacilitiesAndKeepsEveryOtherWord) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Reveal in Finder", "Reveal in File Manager"},
        {"Show in Finder", "Show in File Manager"},
        {"Finder couldn't open the Trash.", "File Manager couldn't open the Trash."},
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
        {"Mac, Mac and Finder", "computer, computer and File Manager"},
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
        EXPECT_EQ(platformWords(test.text), test.expected) << test.text;
    }
}

TEST(PlatformWordsMapping, TheCoresOwnTextsComeInThisSystemsWords) {
    EXPECT_EQ(Wrenbase::localized("Your Mac looks tidy.", ""), "Your computer looks tidy.");
}
