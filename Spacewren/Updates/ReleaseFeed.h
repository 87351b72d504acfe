#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>
#include <vector>

namespace Spacewren {

// One release of a release feed: an RSS item whose enclosure is the download.
//
//   <item><title>…</title><link>notes</link><pubDate>RFC 2822 date</pubDate>
//     <spacewren:version>0.2</spacewren:version><spacewren:sha256>64 hex digits</spacewren:sha256>
//     <enclosure url="https://…" length="bytes" type="…"/></item>
struct Release {
    QString version;
    QDateTime date;
    QUrl notes;
    QUrl download;
    qint64 length = 0;
    QByteArray sha256; // lower-case hex

    bool operator==(const Release&) const = default;
};

namespace ReleaseFeed {

// The releases of a feed, in feed order; items without a usable version, download, length or digest are
// skipped. A document that is not a well-formed RSS feed, or declares a document type, is an error text.
std::variant<std::vector<Release>, QString> parse(const QByteArray& document);

// Compares dotted versions number by number ("0.10" is newer than "0.9"; a missing part counts as 0);
// negative, 0 or positive. A part that is not a number compares as 0.
int compareVersions(const QString& a, const QString& b);

// The newest release that is newer than `current`, if any.
std::optional<Release> newest(const std::vector<Release>& releases, const QString& current);

// Whether the updater may fetch from `url`: HTTPS, or plain HTTP to this computer only (a loopback address
// or "localhost").
bool isAllowed(const QUrl& url);

// Whether `a` and `b` are one release: the same version, length and digest, wherever it is downloaded from
// and whatever its date or notes say.
bool isSameRelease(const Release& a, const Release& b);

} // namespace ReleaseFeed

} // namespace Spacewren
