/*
 * Turns the bytes of an RSS document into releases and picks the one to offer. The parser walks
 * the document with one stream reader and hands it to readItem at each item; newest then ranks the
 * results with compareVersions. The functions share no state. Parsing does not apply isAllowed, so
 * a parsed download address has not passed that test yet.
 */
#include "Spacewren/Updates/ReleaseFeed.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QStringList>
#include <QXmlStreamReader>

namespace Spacewren::ReleaseFeed {

namespace {

QString malformed() {
    return QCoreApplication::translate("SoftwareUpdater", "The update feed is malformed.");
}

bool isHexDigest(const QString& text) {
    if (text.size() != 64) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

// Expects the reader on the item's start tag. Each branch must consume its child up to the end
// tag, otherwise the loop would take that end for the item's own and stop early.
std::optional<Release> readItem(QXmlStreamReader& xml) {
    Release release;
    QString digest;
    while (xml.readNextStartElement()) {
        // The name comes without its prefix, so spacewren:version matches "version".
        const auto name = xml.name();
        if (name == QLatin1String("enclosure")) {
            const auto attributes = xml.attributes();
            release.download = QUrl(attributes.value(QLatin1String("url")).toString(), QUrl::StrictMode);
            bool ok = false;
            release.length = attributes.value(QLatin1String("length")).toLongLong(&ok);
            if (!ok) {
                release.length = 0;
            }
            xml.skipCurrentElement();
        } else if (name == QLatin1String("version")) {
            // A child element inside a text field raises a reader error, so parse refuses the
            // whole document rather than this item.
            release.version = xml.readElementText().trimmed();
        } else if (name == QLatin1String("sha256")) {
            digest = xml.readElementText().trimmed().toLower();
        } else if (name == QLatin1String("link")) {
            release.notes = QUrl(xml.readElementText().trimmed(), QUrl::StrictMode);
        } else if (name == QLatin1String("pubDate")) {
            release.date = QDateTime::fromString(xml.readElementText().trimmed(), Qt::RFC2822Date);
        } else {
            xml.skipCurrentElement();
        }
    }
    // Date and notes are not required: an unreadable pubDate leaves an invalid date and the item
    // stays.
    if (release.version.isEmpty() || !release.download.isValid() || release.download.isRelative() ||
        release.length <= 0 || !isHexDigest(digest)) {
        return std::nullopt;
    }
    release.sha256 = digest.toLatin1();
    return release;
}

} // namespace

std::variant<std::vector<Release>, QString> parse(const QByteArray& document) {
    QXmlStreamReader xml(document);
    std::vector<Release> releases;
    bool sawChannel = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // No document types: nothing in a feed needs entities, and their expansion is a way to blow it up.
        if (token == QXmlStreamReader::DTD) {
            return malformed();
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto name = xml.name();
        // These two are entered, not skipped, so that the loop reaches the items inside them.
        if (name == QLatin1String("rss") || name == QLatin1String("channel")) {
            sawChannel = sawChannel || name == QLatin1String("channel");
            continue;
        }
        if (name == QLatin1String("item")) {
            if (auto release = readItem(xml)) {
                releases.push_back(std::move(*release));
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // A document cut short sets the error and loses the releases already read; a channel without
    // items gives an empty list.
    if (xml.hasError() || !sawChannel) {
        return malformed();
    }
    return releases;
}

int compareVersions(const QString& a, const QString& b) {
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // "1.2" against "1.2.1" compares 1 with 1, 2 with 2, then 0 with 1, and gives -1.
        const qulonglong l = i < left.size() ? left[i].toULongLong() : 0;
        const qulonglong r = i < right.size() ? right[i].toULongLong() : 0;
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    return 0;
}

std::optional<Release> newest(const std::vector<Release>& releases, const QString& current) {
    std::optional<Release> best;
    for (const Release& release : releases) {
        // The bar rises with each better release, and equal versions do not replace it, so the
        // first of two entries with the same version wins.
        const QString& floor = best ? best->version : current;
        if (compareVersions(release.version, floor) > 0) {
            best = release;
        }
    }
    return best;
}

bool isAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    if (url.scheme() != QLatin1String("http")) {
        return false;
    }
    // "localhost" is this computer by name: the resolver never sends it elsewhere.
    const QString host = url.host();
    // A host name that is not an IP address gives a null QHostAddress, which is not loopback, so
    // it is refused without a lookup.
    return host == QLatin1String("localhost") || host == QLatin1String("localhost.") ||
           QHostAddress(host).isLoopback();
}

bool isSameRelease(const Release& a, const Release& b) {
    return a.version == b.version && a.length == b.length && a.sha256 == b.sha256;
}

} // namespace Spacewren::ReleaseFeed
