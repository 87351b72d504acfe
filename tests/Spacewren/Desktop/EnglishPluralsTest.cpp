// The English table through the translator the application installs: every text with a count reads as a
// singular for one and as a plural for none and for several.
#include "Spacewren/Desktop/PlatformWords.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// One text with a count, as the lookup key of its translation and the English expected for a count
// of one. The pointers refer to string literals, so a row owns nothing.
struct CountedText {
    // Context, source and comment form the key together. The same source under two contexts, such
    // as "%n more items · %1" in FolderTreemap and MoreRowsNote, is therefore two entries and
    // needs two rows.
    const char* context;
    // Written in the plural, so it serves twice: as part of the key and as the text expected for
    // each count other than one.
    const char* source;
    // The disambiguation given along with the source text, or null where there is none. It is part
    // of the key, so it has to repeat the wording used with the text, punctuation included.
    const char* comment;
    // The whole sentence rather than the noun alone, because verbs and pronouns change with the
    // count too: "they are in use" becomes "it is in use". Where English makes no difference, as
    // in "%n removed", it equals the source.
    const char* singular;
};

// A new text with a count needs a row here to be checked; both tests walk the whole table.
// Literals split over several lines are joined by the compiler, so the pieces must add up to the
// exact source text, with the spaces at the seams.
const CountedText countedTexts[] = {
    {"KindTexts", "Used %n days ago", "Last used; plural variants by day count", "Used %n day ago"},
    {"RelativeDate", "%n years ago", nullptr, "%n year ago"},
    {"RelativeDate", "in %n years", nullptr, "in %n year"},
    {"RelativeDate", "%n months ago", nullptr, "%n month ago"},
    {"RelativeDate", "in %n months", nullptr, "in %n month"},
    {"RelativeDate", "%n weeks ago", nullptr, "%n week ago"},
    {"RelativeDate", "in %n weeks", nullptr, "in %n week"},
    {"RelativeDate", "%n days ago", nullptr, "%n day ago"},
    {"RelativeDate", "in %n days", nullptr, "in %n day"},
    {"RelativeDate", "%n hours ago", nullptr, "%n hour ago"},
    {"RelativeDate", "in %n hours", nullptr, "in %n hour"},
    {"RelativeDate", "%n minutes ago", nullptr, "%n minute ago"},
    {"RelativeDate", "in %n minutes", nullptr, "in %n minute"},
    {"Spacewren::AdvancedSettings", "%n protections off", "Plural variants by count of disabled protections",
     "%n protection off"},
    {"Spacewren::AppModel", "%n items were left alone because they are in use or protected.", nullptr,
     "%n item was left alone because it is in use or protected."},
    {"Spacewren::AppModel", "%n items were not removed because you stopped the cleanup.",
     "Notice after the user stopped a cleanup; an item count",
     "%n item was not removed because you stopped the cleanup."},
    {"Spacewren::AppModel", "%n log entries could not be written.", nullptr,
     "%n log entry could not be written."},
    {"Spacewren::AppModel", "Moved %1 to the Trash. Spacewren deletes it for good after %n days.",
     "Notice; first placeholder is a byte size, second a number of days (plural variants)",
     "Moved %1 to the Trash. Spacewren deletes it for good after %n day."},
    {"Spacewren::CandidatesPage", "%n items · nothing selected", "Plural variants by item count",
     "%n item · nothing selected"},
    {"Spacewren::CandidatesPage", "%n items · %1 selected",
     "Plural variants by item count; second placeholder is a byte size", "%n item · %1 selected"},
    {"Spacewren::CleanupItemList", "%n removed", "Cleanup report toggle; an item count", "%n removed"},
    {"Spacewren::CleanupItemList", "%n left alone", "Cleanup report toggle; an item count", "%n left alone"},
    {"Spacewren::CleanupSummarySheet", "%n items were left alone",
     "Cleanup report title; plural variants by item count", "%n item was left alone"},
    {"Spacewren::CloudPage", "%n backups", nullptr, "%n backup"},
    {"Spacewren::CloudPage", "%n iCloud downloads", nullptr, "%n iCloud download"},
    {"Spacewren::CloudPage", "%n attachments", nullptr, "%n attachment"},
    {"Spacewren::CloudPage", "Move %n device backups to the Trash?", nullptr,
     "Move %n device backup to the Trash?"},
    {"Spacewren::CloudPage", "%n items were left alone because they are in use or protected.", nullptr,
     "%n item was left alone because it is in use or protected."},
    {"Spacewren::DuplicateCard", "%n copies · %1 each",
     "Plural variants by copy count; second placeholder is a byte size", "%n copy · %1 each"},
    {"Spacewren::DuplicatesPage", "%n more sets · %1",
     "Plural variants by set count; second placeholder is a byte size", "%n more set · %1"},
    {"Spacewren::DuplicatesPage", "%n sets of copies · %1 selected",
     "Plural variants by set count; second placeholder is a byte size", "%n set of copies · %1 selected"},
    {"Spacewren::DuplicatesPage", "Move %n copies to Trash", "Plural variants by copy count",
     "Move %n copy to Trash"},
    {"Spacewren::FolderTreemap", "%n more items · %1",
     "Plural variants by item count; second placeholder is a byte size", "%n more item · %1"},
    {"Spacewren::FoldersPage", "%n items are locked by macOS privacy protection, so their size is unknown.",
     "Plural variants by item count",
     "%n item is locked by macOS privacy protection, so its size is unknown."},
    {"Spacewren::HistoryPage", "%n moved", "History summary; plural variants for both counts", "%n moved"},
    {"Spacewren::HistoryPage", "%n entries in total", "History summary; plural variants for both counts",
     "%n entry in total"},
    {"Spacewren::LargeFilesPage", "%n files · nothing selected", "Plural variants by file count",
     "%n file · nothing selected"},
    {"Spacewren::LargeFilesPage", "%n files · %1 selected",
     "Plural variants by file count; second placeholder is a byte size", "%n file · %1 selected"},
    {"Spacewren::MainView", "Delete %n items (%1) for good?",
     "Full mode confirmation; plural variants by item count, then a byte size",
     "Delete %n item (%1) for good?"},
    {"Spacewren::MilestoneBadge", "%n bytes", nullptr, "%n byte"},
    {"Spacewren::MoreRowsNote", "%n more items · %1",
     "Plural variants by item count; second placeholder is a byte size", "%n more item · %1"},
    {"Spacewren::SettingsPage", "After %n days", "Trash keep period; plural variants by day count",
     "After %n day"},
    {"Spacewren::SimulatorsPage", "Freed %1; %n items were refused by simctl.",
     "Byte size, then plural variants by failure count", "Freed %1; %n item was refused by simctl."},
    {"Spacewren::SimulatorsPage",
     "%n items were refused by simctl. The simulators could not be listed again, so the space freed is "
     "unknown.",
     nullptr,
     "%n item was refused by simctl. The simulators could not be listed again, so the space freed is "
     "unknown."},
    {"Spacewren::SimulatorsPage", "%n devices",
     "Plural variants for device and runtime counts; last placeholder is a byte size", "%n device"},
    {"Spacewren::SimulatorsPage", "%n runtimes",
     "Plural variants for device and runtime counts; last placeholder is a byte size", "%n runtime"},
    {"Spacewren::SimulatorsPage", "%n of them are still in use. ",
     "Plural variants by count; ends with a space before the next sentence", "%n of them is still in use. "},
    {"Spacewren::SystemDataPage", "%n local snapshots. macOS deletes them on its own when space runs low.",
     nullptr, "%n local snapshot. macOS deletes it on its own when space runs low."},
    {"SoftwareUpdater",
     "The download stalled: the update server sent nothing for %n seconds, so it was stopped.",
     "Update download error; the count is the seconds of silence",
     "The download stalled: the update server sent nothing for %n second, so it was stopped."},
    {"Spacewren::SystemDataPage", "Deleted %n snapshots, %1 freed.", nullptr,
     "Deleted %n snapshot, %1 freed."},
    {"Spacewren::SystemDataPage", "%n snapshots couldn't be deleted.", nullptr,
     "%n snapshot couldn't be deleted."},
    {"Spacewren::SystemDataPage", "%n simulators are still running.", nullptr,
     "%n simulator is still running."},
    {"Spacewren::SystemDataPage", "Delete %n Time Machine snapshots?", nullptr,
     "Delete %n Time Machine snapshot?"},
    {"Spacewren::UninstallPage", "%n apps", "Plural variants by app count", "%n app"},
    {"Spacewren::UninstallPage", "%n related files", "Uninstaller app row, read aloud: the app's leftovers",
     "%n related file"},
    {"Spacewren::UninstallPage", "Move app and %n items (%1) to Trash",
     "Button; plural variants by item count, then a byte size", "Move app and %n item (%1) to Trash"},
    {"Spacewren::UninstallPage", "Move %1 and %n leftovers to the Trash?",
     "App name, then plural variants by leftover count", "Move %1 and %n leftover to the Trash?"},
    {"Spacewren::UninstallPage", "Uninstall app and move %n items (%1) to Trash",
     "Button; plural variants by item count, then a byte size. The app is removed for good, its files go to "
     "the "
     "Trash",
     "Uninstall app and move %n item (%1) to Trash"},
    {"Spacewren::UninstallPage", "Uninstall %1 and move %n leftovers to the Trash?",
     "App name, then plural variants by leftover count. The app is removed for good",
     "Uninstall %1 and move %n leftover to the Trash?"},
};

// Builds the expected text from a table entry: first the same word replacement that the installed
// translator is expected to make, then the number in place of %n. With "%n backup" and 1, and no
// word replaced, it gives "1 backup". A %1 stays as it is, because translate() fills in only the
// count and leaves other placeholders to its caller.
QString shown(const char* text, int n) {
    return Spacewren::PlatformWords::apply(QString::fromUtf8(text))
        .replace(QStringLiteral("%n"), QString::number(n));
}

} // namespace

// Takes "%n backups" through the counts: "0 backups", "1 backup", "2 backups", "31 backups". The
// translator must already be installed when this runs. Without an entry translate() gives back the
// source with the number filled in, so a text left out of the table shows itself at one, as "1
// backups".
TEST(EnglishPlurals, EveryCountedTextHasItsSingularForOneAndItsPluralOtherwise) {
    for (const CountedText& text : countedTexts) {
        // Zero takes the plural in English. 31 ends in one, which some languages treat like one,
        // so it shows that the rule in use is the English one, where only exactly one is singular.
        for (int n : {0, 1, 2, 31}) {
            // The count chooses the plural form and also replaces %n in the result.
            const QString translated =
                QCoreApplication::translate(text.context, text.source, text.comment, n);
            const QString expected = shown(n == 1 ? text.singular : text.source, n);
            // The context is printed with the source because the source alone can belong to more
            // than one row.
            EXPECT_EQ(translated.toStdString(), expected.toStdString()) << text.context << " " << text.source;
        }
    }
}

// Looks at the translation itself and not at the `singular` column. A plural typed by mistake into
// both the column and the translation would satisfy the comparison above, but is caught here.
TEST(EnglishPlurals, OneNeverReadsAsAPlural) {
    for (const CountedText& text : countedTexts) {
        const QString one = QCoreApplication::translate(text.context, text.source, text.comment, 1);
        // Each entry is a plural noun standing directly after the count; a text with a word in
        // between, such as "%n local snapshots", is compared as a whole in the test above. A %1
        // still in the text ends in a 1 as well, so a word that follows %1 must not be added: "1
        // selected" would match "%1 selected".
        for (const char* plural :
             {"1 items", "1 days", "1 files", "1 copies", "1 apps", "1 entries", "1 sets", "1 bytes",
              "1 snapshots", "1 devices", "1 runtimes", "1 leftovers", "1 protections", "1 backups",
              "1 attachments", "1 simulators", "1 seconds"}) {
            EXPECT_FALSE(one.contains(QLatin1String(plural))) << one.toStdString();
        }
    }
}
