/*
 * Feeds hand-built XML to ReleaseFeed and checks what comes back for parsing, version order and
 * address rules. The parsing tests build their input in two layers: item() makes one release entry
 * and feed() wraps entries in a channel. parse() answers with a variant, so each parsing test
 * asserts which alternative it holds before unpacking the releases or the error text. The version
 * and address tests need no XML and mostly run tables of cases, with a trace naming the one that
 * failed.
 */
#include "Spacewren/Updates/ReleaseFeed.h"

#include <gtest/gtest.h>

using namespace Spacewren;

namespace {

// Sixty-four characters from a to f or 0 to 9 is the shape of a SHA-256 digest in hex, so this
// passes as one without belonging to any file.
const QByteArray digest = QByteArray(64, 'a');

// The defaults make a usable entry, so a test overrides only the field it wants to spoil. The four
// values go into a single arg() call, which fills the markers in one pass: a percent sign inside a
// URL would not be taken for another marker.
QByteArray item(const QString& version, const QString& url = "https://example.org/spacewren.tar.gz",
                const QString& length = "100", const QByteArray& sha = digest) {
    return QStringLiteral("<item><title>Spacewren %1</title><link>https://example.org/notes/%1</link>"
                          "<pubDate>Wed, 16 Dec 2026 10:00:00 +0000</pubDate>"
                          "<spacewren:version>%1</spacewren:version><spacewren:sha256>%4</spacewren:sha256>"
                          "<enclosure url=\"%2\" length=\"%3\" type=\"application/gzip\"/></item>")
        .arg(version, url, length, QString::fromLatin1(sha))
        .toUtf8();
}

// The namespace declaration is needed because item() uses the spacewren: prefix, which would
// otherwise be unbound.
QByteArray feed(const QByteArray& items) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" "
           "xmlns:spacewren=\"https://spacewren.invalid/releases\">"
           "<channel><title>Spacewren</title>" +
           items + "</channel></rss>";
}

TEST(ReleaseFeedParse, ReadsEveryFieldOfAnItem) {
    auto parsed = ReleaseFeed::parse(feed(item("0.2")));
    ASSERT_TRUE(std::holds_alternative<std::vector<Release>>(parsed));
    const auto& releases = std::get<std::vector<Release>>(parsed);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].version, "0.2");
    EXPECT_EQ(releases[0].download, QUrl("https://example.org/spacewren.tar.gz"));
    EXPECT_EQ(releases[0].notes, QUrl("https://example.org/notes/0.2"));
    EXPECT_EQ(releases[0].length, 100);
    EXPECT_EQ(releases[0].sha256, digest);
    EXPECT_EQ(releases[0].date, QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC));
}

TEST(ReleaseFeedParse, SkipsItemsItCannotUse) {
    // Each entry but the last spoils one field: an empty version, a bad address, a negative
    // length, a length that is no number, a digest of three characters, and one of the right
    // length with a letter outside hex. Only 0.8 remains, so a bad entry costs itself and not its
    // neighbours.
    auto parsed = ReleaseFeed::parse(
        feed(item("") + item("0.3", "not a url") + item("0.4", "https://e.org/a", "-1") +
             item("0.5", "https://e.org/a", "x") + item("0.6", "https://e.org/a", "1", "abc") +
             item("0.7", "https://e.org/a", "1", QByteArray(64, 'G')) + item("0.8")));
    ASSERT_TRUE(std::holds_alternative<std::vector<Release>>(parsed));
    const auto& releases = std::get<std::vector<Release>>(parsed);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].version, "0.8");
}

TEST(ReleaseFeedParse, MalformedDocumentsAreAnError) {
    // The HTML page is well-formed XML with the wrong root, and the last document holds a good
    // item before its second root element. Both must still give the error, not a partial list.
    for (const QByteArray& document :
         {QByteArray(), QByteArray("not xml"), QByteArray("<rss><channel><item>"),
          QByteArray("<html><body>Moved</body></html>"),
          QByteArray("<!DOCTYPE rss [<!ENTITY a \"aaaa\">]><rss><channel>&a;</channel></rss>"),
          feed(item("0.2")) + "<trailing/>"}) {
        SCOPED_TRACE(document.toStdString());
        auto parsed = ReleaseFeed::parse(document);
        ASSERT_TRUE(std::holds_alternative<QString>(parsed));
        EXPECT_EQ(std::get<QString>(parsed), "The update feed is malformed.");
    }
}

TEST(ReleaseFeedVersions, CompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Parts compare as numbers, so 0.10 beats 0.9 although it sorts lower as text. Missing parts
    // count as zero, which makes 1 equal to 1.0.0, and so does the x in 1.x.
    for (const Case& c : std::vector<Case>{{"0.1", "0.1", 0},
                                           {"0.10", "0.9", 1},
                                           {"1", "1.0.0", 0},
                                           {"1.0.1", "1", 1},
                                           {"0.1", "0.2", -1},
                                           {"2.0", "10.0", -1},
                                           {"1.x", "1.0", 0}}) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int result = ReleaseFeed::compareVersions(c.a, c.b);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1: a result of 7
        // gives 1 - 0 = 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST(ReleaseFeedVersions, NewestPicksTheHighestNewerRelease) {
    std::vector<Release> releases(3);
    // The highest version sits in the middle, so taking the first or last entry would fail, and so
    // would comparing as text, where 0.9 wins.
    releases[0].version = "0.3";
    releases[1].version = "0.12";
    releases[2].version = "0.9";
    EXPECT_EQ(ReleaseFeed::newest(releases, "0.1")->version, "0.12");
    // An equal version is not an update: newest() must be strictly above the current one.
    EXPECT_EQ(ReleaseFeed::newest(releases, "0.12"), std::nullopt);
    EXPECT_EQ(ReleaseFeed::newest(releases, "1.0"), std::nullopt);
}

TEST(ReleaseFeedAddresses, OnlyHttpsOrThisComputer) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // Plain http passes only for a loopback host, matched whole: localhost.example.org and
    // mylocalhost rule out prefix and suffix matching. LocalHost passes because host names ignore
    // case.
    for (const Case& c : std::vector<Case>{{"https://example.org/feed.xml", true},
                                           {"http://example.org/feed.xml", false},
                                           {"http://127.0.0.1:8080/feed.xml", true},
                                           {"http://[::1]:8080/feed.xml", true},
                                           {"http://localhost:8080/feed.xml", true},
                                           {"http://LocalHost/feed.xml", true},
                                           {"http://localhost.example.org/feed.xml", false},
                                           {"http://mylocalhost/feed.xml", false},
                                           {"ftp://example.org/feed.xml", false},
                                           {"file:///etc/passwd", false},
                                           {"", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ReleaseFeed::isAllowed(QUrl(c.url)), c.allowed);
    }
}

} // namespace
