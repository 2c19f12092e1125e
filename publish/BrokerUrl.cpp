#include "publish/BrokerUrl.h"

#include <QUrl>
#include <QUrlQuery>

namespace merlow::publish {

QString BrokerUrl::Where() const {
    const QString host = Host.contains(u':') ? u'[' + Host + u']' : Host;
    return host + u':' + QString::number(Port);
}

std::optional<BrokerUrl> ParseBrokerUrl(const QString& text, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<BrokerUrl> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return fail(QStringLiteral("not a broker address: ") + url.errorString());
    BrokerUrl b;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mqtts")
        b.Tls = true;
    else if (scheme != u"mqtt")
        return fail(QStringLiteral("a broker address begins with mqtt:// or mqtts://"));
    b.Host = url.host(QUrl::FullyDecoded);
    if (b.Host.isEmpty())
        return fail(QStringLiteral("the broker address names no host"));
    if (!url.password().isEmpty())
        return fail(QStringLiteral("the password goes in the keyring, not in the broker address"));
    b.User = url.userName(QUrl::FullyDecoded);
    b.Port = url.port(b.Tls ? 8883 : 1883);
    if (b.Port < 1 || b.Port > 65535)
        return fail(QStringLiteral("the broker's port must lie in 1..65535"));
    QString prefix = url.path(QUrl::FullyDecoded);
    while (prefix.startsWith(u'/'))
        prefix.remove(0, 1);
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    if (prefix.isEmpty())
        return fail(QStringLiteral("the broker address needs a topic prefix: mqtt://host/PREFIX"));
    // A wildcard in a topic one publishes to is refused by every broker.
    if (prefix.contains(u'+') || prefix.contains(u'#') || prefix.contains(QChar(0)))
        return fail(QStringLiteral("the topic prefix may not contain + or #"));
    b.Prefix = prefix;
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == u"cafile" && b.Tls && !value.isEmpty())
            b.CaFile = value;
        else
            return fail(QStringLiteral("unknown broker address option \"%1\"").arg(key));
    }
    if (url.hasFragment())
        return fail(QStringLiteral("the topic prefix may not contain #"));
    return b;
}

} // namespace merlow::publish
