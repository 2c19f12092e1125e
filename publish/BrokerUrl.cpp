/*
 * Turns an address typed by the user into a BrokerUrl, or into a sentence saying what is wrong
 * with it. The checks run one after another and the first that fails ends the parse, so the caller
 * gets a single reason and never a half-filled address. What comes back on success has a host, a
 * port in range and a prefix from which both topics can be made as they stand.
 */
#include "publish/BrokerUrl.h"

#include <QByteArrayView>
#include <QUrl>
#include <QUrlQuery>

namespace merlow::publish {

namespace {

// Why QUrl refused the text, without the dump of its parts that Qt adds.
QString UrlFault(const QUrl& url) {
    QString why = url.errorString();
    // Everything from either marker on is dropped, so only the reason in front of it is left.
    for (const char* cut : {"; source was", " (source was"})
        if (const qsizetype at = why.indexOf(QLatin1String(cut)); at >= 0)
            why.truncate(at);
    // The reason follows a colon in the caller's sentence, hence the small first letter.
    if (!why.isEmpty())
        why[0] = why[0].toLower();
    return why.isEmpty() ? QStringLiteral("it cannot be read as an address") : why;
}

} // namespace

QString BrokerUrl::Where() const {
    // An IPv6 address has colons of its own, so brackets set the port apart: ::1 with port 1883
    // gives [::1]:1883.
    const QString host = Host.contains(u':') ? u'[' + Host + u']' : Host;
    return host + u':' + QString::number(Port);
}

Result<BrokerUrl> ParseBrokerUrl(const QString& text) {
    // Strict mode makes QUrl refuse malformed text instead of repairing it; blanks around a pasted
    // address are dropped first.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return Failure(QStringLiteral("not a broker address (mqtt://[USER@]HOST[:PORT]/PREFIX): ") +
                    UrlFault(url));
    BrokerUrl b;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mqtts")
        b.Tls = true;
    else if (scheme != u"mqtt")
        return Failure(QStringLiteral("a broker address begins with mqtt:// or mqtts://"));
    b.Host = url.host(QUrl::FullyDecoded);
    if (b.Host.isEmpty())
        return Failure(QStringLiteral("the broker address names no host"));
    if (!url.password().isEmpty())
        return Failure(QStringLiteral("the password goes in the keyring, not in the broker address"));
    b.User = url.userName(QUrl::FullyDecoded);
    b.Port = url.port(b.Tls ? 8883 : 1883);
    if (b.Port < 1 || b.Port > 65535)
        return Failure(QStringLiteral("the broker's port must lie in 1..65535"));
    QString prefix = url.path(QUrl::FullyDecoded);
    // Slashes at the ends go, those inside stay: /station/tx1/ becomes station/tx1. A path of
    // slashes alone ends up empty and is refused below.
    while (prefix.startsWith(u'/'))
        prefix.remove(0, 1);
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    if (prefix.isEmpty())
        return Failure(QStringLiteral("the broker address needs a topic prefix: mqtt://host/PREFIX"));
    // A wildcard in a topic one publishes to is refused by every broker.
    if (prefix.contains(u'+') || prefix.contains(u'#') || prefix.contains(QChar(0)))
        return Failure(QStringLiteral("the topic prefix may not contain + or #"));
    // MQTT gives a topic's length in two bytes; the longer of the topics
    // made of the prefix must fit.
    const qsizetype room = kMaxTopicBytes - QByteArrayView("/reading").size();
    // Counted in UTF-8 bytes, not characters: 65535 less the 8 of "/reading" leaves 65527, and the
    // shorter "/status" then fits as well.
    if (const qsizetype bytes = prefix.toUtf8().size(); bytes > room)
        return Failure(QStringLiteral("the topic prefix is %1 bytes long (UTF-8); MQTT carries topics of at most "
                                   "%2 bytes, which leaves %3 for the prefix before \"/reading\"")
                        .arg(bytes)
                        .arg(kMaxTopicBytes)
                        .arg(room));
    b.Prefix = prefix;
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        // A cafile without TLS, or with no path, is refused like an unknown option, so it is not
        // silently ignored.
        if (key == u"cafile" && b.Tls && !value.isEmpty())
            b.CaFile = value;
        else
            return Failure(QStringLiteral("unknown broker address option \"%1\"").arg(key));
    }
    if (url.hasFragment())
        return Failure(QStringLiteral("the topic prefix may not contain #"));
    return b;
}

} // namespace merlow::publish
