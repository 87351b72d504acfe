/*
 * Tests how the uninstaller finds application bundles, reads their Info.plist and turns them into
 * the list shown to the user. findApps() walks a root to a limited depth, bundleInfo() classifies
 * a bundle as an application, one without an identifier or unreadable, and allApps() pairs paths
 * with those results. installedApps() is stricter: it covers the application roots only, drops
 * bundles without a usable identifier, and adds names, sizes and sorting. The tests build their
 * trees in temporary folders, apart from those for name rules, default roots and name ordering,
 * which work on plain values.
 */
#include "WrenbaseDirect/Uninstaller.h"
#include "Support/TempDir.h"
#include "WrenbaseDirect/BundleFixtures.h"
#include "WrenbaseDirect/LocalizedStandardCompare.h"

#include <gtest/gtest.h>

#include <stop_token>

using namespace TestSupport;
using WrenbaseDirect::InstalledApp;
using WrenbaseDirect::Uninstaller;
using BundleInfo = WrenbaseDirect::Uninstaller::BundleInfo;
namespace fs = std::filesystem;

TEST(Uninstaller, ReadsInfoPlistInEitherFormatAndRefusesWhatIsNotOne) {
    TempDir dir;
    struct Case {
        const char* bundle;
        BundleInfo expected;
    };
    writeApp(dir / "Xml.app", "com.example.Xml", "Xml Editor");
    writeApp(dir / "Binary.app", "com.example.Binary", "Binary Editor", true);
    writeApp(dir / "Nameless.app", "com.example.Nameless");
    // This plist and the next two can be read but give no usable identifier: it is missing, empty
    // or a number. They must come out as noID(), which is kept apart from unreadable().
    writeStringPlist(dir / "NoID.app/Contents/Info.plist", {{"CFBundleName", "NoID"}});
    writeStringPlist(dir / "EmptyID.app/Contents/Info.plist", {{"CFBundleIdentifier", ""}});
    writeFile(dir / "NumberID.app/Contents/Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><integer>7"
              "</integer></dict></plist>");
    // A name of the wrong type is dropped while the valid identifier stands, so the bundle still
    // counts as an application, just without a name.
    writeFile(dir / "NumberName.app/Contents/Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>a.b.c"
              "</string><key>CFBundleName</key><true/></dict></plist>");
    writeFile(dir / "Broken.app/Contents/Info.plist", "<?xml version=\"1.0\"?><plist><dict><key>CFBundle");
    // This is a well-formed property list, but its top level is an array. Without a dictionary
    // there are no keys to look up, so it counts as unreadable.
    writeFile(dir / "Array.app/Contents/Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>");
    fs::create_directories(dir / "Missing.app/Contents");
    fs::create_directories(dir / "Folder.app/Contents/Info.plist");
    // A link is never read through: not even to an endless device.
    fs::create_directories(dir / "Zero.app/Contents");
    fs::create_symlink("/dev/zero", dir / "Zero.app/Contents/Info.plist");
    // The plist behind the link is valid, so Linked.app is refused because of the link itself and
    // not because of what it points to.
    writeApp(dir / "Target.app", "com.example.Target");
    fs::create_directories(dir / "Linked.app/Contents");
    fs::create_symlink(dir / "Target.app/Contents/Info.plist", dir / "Linked.app/Contents/Info.plist");
    // A wrapped iOS application: the first "*.app" inside "Wrapper" holds the plist.
    writeStringPlist(dir / "Wrapped.app/Wrapper/B.app/Info.plist",
                     {{"CFBundleIdentifier", "com.example.wrapped"}, {"CFBundleName", "Wrapped Game"}});
    // C.app is a second candidate that must lose to B.app, and A.txt sorts before both but isn't a
    // bundle. Taking simply the first entry of "Wrapper" would fail here.
    writeStringPlist(dir / "Wrapped.app/Wrapper/C.app/Info.plist", {{"CFBundleIdentifier", "com.example.c"}});
    writeFile(dir / "Wrapped.app/Wrapper/A.txt", "");
    fs::create_directories(dir / "EmptyWrapper.app/Wrapper/NotAnApp");

    // "Absent.app" is never created: a path that doesn't exist gives the same result as a damaged
    // bundle.
    const Case cases[] = {
        {"Xml.app", BundleInfo::app("com.example.Xml", "Xml Editor")},
        {"Binary.app", BundleInfo::app("com.example.Binary", "Binary Editor")},
        {"Nameless.app", BundleInfo::app("com.example.Nameless", std::nullopt)},
        {"NoID.app", BundleInfo::noID()},
        {"EmptyID.app", BundleInfo::noID()},
        {"NumberID.app", BundleInfo::noID()},
        {"NumberName.app", BundleInfo::app("a.b.c", std::nullopt)},
        {"Broken.app", BundleInfo::unreadable()},
        {"Array.app", BundleInfo::unreadable()},
        {"Missing.app", BundleInfo::unreadable()},
        {"Folder.app", BundleInfo::unreadable()},
        {"Zero.app", BundleInfo::unreadable()},
        {"Linked.app", BundleInfo::unreadable()},
        {"Wrapped.app", BundleInfo::app("com.example.wrapped", "Wrapped Game")},
        {"EmptyWrapper.app", BundleInfo::unreadable()},
        {"Absent.app", BundleInfo::unreadable()},
    };
    for (const Case& c : cases) {
        BundleInfo info = Uninstaller::bundleInfo(dir / c.bundle);
        EXPECT_EQ(info, c.expected) << c.bundle << ": " << static_cast<int>(info.kind) << " "
                                    << info.bundleID;
    }
}

TEST(Uninstaller, SafetyRulesForNamesFromDisk) {
    // An identifier is accepted with 1 to 255 ASCII letters, digits, hyphens and dots, and no
    // empty part between dots. The strings of 255 and 256 letters sit on either side of the limit.
    // Underscores, spaces, slashes and accented letters are refused.
    const std::pair<std::string, bool> identifiers[] = {
        {"com.example.App-2", true},
        {"a", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {"com..example", false},
        {"com.example.my_app", false},
        {"com.example.my app", false},
        {"com.exämple.app", false},
        {"com/example", false},
    };
    for (const auto& [text, safe] : identifiers) {
        EXPECT_EQ(Uninstaller::isSafeBundleID(text), safe) << text;
    }
    const std::string decomposedE = "e\xCC\x81"; // one character of two code points
    std::string longDecomposed;
    for (int i = 0; i < 255; ++i) {
        longDecomposed += decomposedE;
    }
    // Length is counted in characters, not bytes. The decomposed string takes 255 × 3 = 765 bytes
    // but has 255 characters, so it passes, and one more "x" makes 256 and fails. "." and ".." are
    // refused only as whole names, which is why "..app" is allowed. The explicit length 3 keeps
    // the zero byte in the last entry; without it the string would end after "A".
    const std::pair<std::string, bool> components[] = {
        {"Photo Editor", true},
        {"..app", true},
        {std::string(255, 'x'), true},
        {std::string(256, 'x'), false},
        {longDecomposed, true},
        {longDecomposed + "x", false},
        {"", false},
        {".", false},
        {"..", false},
        {"A/B", false},
        {"A:B", false},
        {std::string("A\0B", 3), false},
    };
    for (const auto& [text, safe] : components) {
        EXPECT_EQ(Uninstaller::isSafePathComponent(text), safe) << text;
    }
}

TEST(Uninstaller, FindsBundlesToTheGivenDepthWithoutEnteringThem) {
    TempDir dir;
    const fs::path root = dir / "Applications";
    writeApp(root / "Top.app", "com.example.top");
    writeApp(root / "Utilities/Tool.app", "com.example.tool");
    writeApp(root / "Vendor/Suite/Deep.app", "com.example.deep");
    // This bundle sits inside another one. The search must not descend into Top.app, so it stays
    // out of the results even at depth 3.
    writeApp(root / "Top.app/Contents/Helpers/Inner.app", "com.example.inner");
    // The extension is matched with its letter case, so ".App" doesn't count as a bundle.
    writeApp(root / "Cased.App", "com.example.cased");
    writeFile(root / "File.app", "not a folder");
    writeApp(dir / "elsewhere/Linked.app", "com.example.linked");
    // Links to folders are followed, both to a bundle and to a folder of bundles, and the results
    // keep the path through the link. Tool.app is therefore found twice, once through each name of
    // its folder.
    fs::create_directory_symlink(dir / "elsewhere/Linked.app", root / "Linked.app");
    fs::create_directory_symlink(root / "Utilities", root / "Utilities Link");
    fs::create_symlink(dir / "missing", root / "Dangling.app");

    // Depth 1 covers the root's own entries, depth 2 also those of its subfolders. The order comes
    // from sorting each folder's children by name: "Utilities" precedes "Utilities Link". Sorting
    // whole path strings would swap the two, as a space comes before a slash.
    EXPECT_EQ(Uninstaller::findApps(root, 2),
              (std::vector<fs::path>{root / "Linked.app", root / "Top.app", root / "Utilities/Tool.app",
                                     root / "Utilities Link/Tool.app"}));
    EXPECT_EQ(Uninstaller::findApps(root, 1), (std::vector<fs::path>{root / "Linked.app", root / "Top.app"}));
    // Depth 3 adds just Vendor/Suite/Deep.app to the four bundles found at depth 2.
    EXPECT_EQ(Uninstaller::findApps(root, 3).size(), 5u);
    // A root that doesn't exist yields an empty list, not an error, so roots may be configured
    // without checking that they are there.
    EXPECT_TRUE(Uninstaller::findApps(dir / "missing", 3).empty());
    // Hidden entries are listed, in plain byte order.
    fs::create_directories(dir / "sorted/b");
    fs::create_directories(dir / "sorted/B");
    fs::create_directories(dir / "sorted/.hidden");
    EXPECT_EQ(Uninstaller::sortedChildren(dir / "sorted"),
              (std::vector<fs::path>{dir / "sorted/.hidden", dir / "sorted/B", dir / "sorted/b"}));
}

TEST(Uninstaller, InstalledAppsListsTheApplicationRootsOnly) {
    TempDir dir;
    const fs::path home = dir / "home";
    const fs::path system = dir / "Applications";
    // "/" isn't allowed in a path component, so this name is discarded and the bundle's file name,
    // "Photo Editor", is used. "Mine:Own" further down falls back to "Mine" for its colon.
    writeApp(system / "Photo Editor.app", "com.example.photo", "Photo/Editor");
    writeApp(system / "Utilities/Console.app", "com.apple.Console", "Console");
    // The Apple prefix is compared with its letter case. The loop below expects this application
    // to be listed as not Apple's.
    writeApp(system / "Shouting.app", "COM.APPLE.shout", "Shouting");
    writeApp(system / "App 10.app", "com.example.ten", "App 10", true);
    writeApp(system / "App 2.app", "com.example.two", "App 2");
    writeApp(system / "Twin B.app", "com.example.b", "Twin");
    writeApp(system / "Twin A.app", "com.example.a", "Twin");
    writeApp(system / "apple.app", "com.example.lower", "apple");
    // None of the next three bundles may be listed: the underscore makes this identifier unsafe,
    // the second has no identifier, and the third can't be parsed.
    writeApp(system / "Underscore.app", "com.example.my_app");
    writeStringPlist(system / "NoID.app/Contents/Info.plist", {{"CFBundleName", "No ID"}});
    writeFile(system / "Broken.app/Contents/Info.plist", "garbage");
    writeApp(home / "Applications/Mine.app", "com.example.mine", "Mine:Own");
    // Caskroom is passed as an identifier root below. Such roots are left out of the installed
    // list, so this bundle must not appear.
    writeApp(dir / "Caskroom/tool/1.0/Casked.app", "com.example.casked");

    // The home's applications are also searched through an overlapping root: each bundle is listed once.
    Uninstaller subject =
        uninstaller(home, {system, home / "Applications", home / "./Applications"}, {dir / "Caskroom"});
    auto apps = subject.installedApps();

    std::vector<std::string> names;
    for (const InstalledApp& app : apps) {
        names.push_back(app.name);
    }
    // Numbers sort by value, putting "App 2" before "App 10", and letter case doesn't push "apple"
    // behind the capitalized names.
    EXPECT_EQ(names, (std::vector<std::string>{"App 2", "App 10", "apple", "Console", "Mine", "Photo Editor",
                                               "Shouting", "Twin", "Twin"}));
    ASSERT_EQ(apps.size(), 9u);
    // The two applications named "Twin" tie on name, so a further rule must fix their order. Twin
    // A.app comes first although it was written second.
    EXPECT_EQ(apps[7].bundleID, "com.example.a");
    EXPECT_EQ(apps[8].bundleID, "com.example.b");
    for (const InstalledApp& app : apps) {
        SCOPED_TRACE(app.name);
        EXPECT_EQ(app.isApple, app.bundleID == "com.apple.Console");
        // The size is the disk space allocated to the bundle's two files; space taken by the
        // folders themselves isn't counted.
        EXPECT_EQ(app.bytes,
                  allocated(app.url / "Contents/MacOS/app") + allocated(app.url / "Contents/Info.plist"));
        EXPECT_TRUE(app.lastUsed.has_value());
    }
    EXPECT_EQ(apps[3].url, system / "Utilities/Console.app");
    EXPECT_EQ(apps[4].url, home / "Applications/Mine.app");
}

TEST(Uninstaller, StoppedSizingListsEveryAppWithZeroBytes) {
    TempDir dir;
    writeApp(dir / "Applications/One.app", "com.example.one");
    writeApp(dir / "Applications/Two.app", "com.example.two");
    std::stop_source stop;
    // The stop is requested before the listing starts, so no bundle gets measured. Stopping
    // affects the sizes only: the applications are still found, and their bytes stay 0.
    stop.request_stop();
    auto apps = uninstaller(dir / "home", {dir / "Applications"}).installedApps(stop.get_token());
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].bytes, 0);
    EXPECT_EQ(apps[1].bytes, 0);
}

TEST(Uninstaller, AllAppsCoversBothKindsOfRootsInOrder) {
    TempDir dir;
    writeApp(dir / "Applications/Utilities/One.app", "com.example.one");
    writeApp(dir / "Caskroom/cask/1.2/Two.app", "com.example.two");
    // Two.app lies three levels below Caskroom and is found. This one lies four levels down, past
    // the search depth, and must be missing from the result.
    writeApp(dir / "Caskroom/cask/1.2/deeper/Three.app", "com.example.three");
    writeFile(dir / "System/Broken.app/Contents/Info.plist", "garbage");
    auto all =
        uninstaller(dir / "home", {dir / "Applications"}, {dir / "System", dir / "Caskroom"}).allApps();
    // Application roots come first, then identifier roots in the order given, so System precedes
    // Caskroom. Unlike installedApps(), this list keeps the broken bundle and marks it unreadable.
    EXPECT_EQ(all,
              (Uninstaller::Bundles{
                  {dir / "Applications/Utilities/One.app", BundleInfo::app("com.example.one", std::nullopt)},
                  {dir / "System/Broken.app", BundleInfo::unreadable()},
                  {dir / "Caskroom/cask/1.2/Two.app", BundleInfo::app("com.example.two", std::nullopt)},
              }));
}

TEST(Uninstaller, DefaultRoots) {
    // Passing nullopt for both root lists selects the defaults, whereas an empty list would be a
    // value of its own. The entries under the user's folder are built from the home path in the
    // first argument.
    Uninstaller subject("/Users/me", std::nullopt, std::nullopt, {}, WrenbaseDirect::AppRegistry::inert(),
                        60);
    EXPECT_EQ(subject.appRoots, (std::vector<fs::path>{"/Applications", "/Users/me/Applications"}));
    EXPECT_EQ(subject.idRoots,
              (std::vector<fs::path>{"/System/Applications", "/opt/homebrew/Caskroom", "/usr/local/Caskroom",
                                     "/Users/me/Library/Application Support/Setapp/Applications"}));
}

TEST(LocalizedStandardCompare, OrdersNamesAsTheFinderDoes) {
    // Each name sorts before the next.
    const std::vector<std::string> ordered = {
        "App",   "app",   "App 02", "App 2", "App 10", "App 10a", "Banana", "echo",
        "Émile", "émile", "Emilie", "Frank", "Zebra",  "zz9",     "zz10",
    };
    // Neighbours are compared in both directions, since a comparison that is right one way could
    // still return the wrong sign the other way. Among the pairs, "App 02" and "App 2" have equal
    // numbers and are separated by the leading zero, while "zz9" comes before "zz10" because 9 is
    // less than 10.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(WrenbaseDirect::localizedStandardCompare(ordered[i], ordered[i + 1]), 0)
            << ordered[i] << " < " << ordered[i + 1];
        EXPECT_GT(WrenbaseDirect::localizedStandardCompare(ordered[i + 1], ordered[i]), 0)
            << ordered[i + 1] << " > " << ordered[i];
    }
    // The same text, whichever way its accent is encoded.
    EXPECT_EQ(WrenbaseDirect::localizedStandardCompare("Caf\xC3\xA9", "Cafe\xCC\x81"), 0);
    // Identical text must give exactly 0. A sort relies on that, because an element that came
    // before itself would break the ordering.
    EXPECT_EQ(WrenbaseDirect::localizedStandardCompare("Same", "Same"), 0);
}
