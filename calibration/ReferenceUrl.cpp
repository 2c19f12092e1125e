/*
 * Splits a meter's address into a ReferenceUrl, or gives the reason it cannot. The prefix selects
 * the parser: one for host and port, one for device paths with an optional baud rate. Parts left
 * out keep the defaults of ReferenceUrl.
 */
#include "calibration/ReferenceUrl.h"

#include <QStringList>

#include <algorithm>

namespace merlow::calibration {
namespace {

// Keep in step with Speed() in ScpiChannel.cpp: a rate added only here would be accepted but run
// at 9600, its default.
constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};

Result<ReferenceUrl> ParseTcp(QStringView rest) {
    ReferenceUrl url;
    QStringView host = rest;
    if (host.endsWith(u'/'))
        host.chop(1);
    // "[::1]:5025" names an IPv6 address with a port.
    qsizetype colon = -1;
    // For "[::1]:5025" the bracket closes at 4 and the colon is at 5, so the host is the three
    // characters "::1". Without a port, colon stays -1 and the default port holds.
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0)
            return Failure(QStringLiteral("an IPv6 address needs its closing ]"));
        colon = close + 1 < host.size() && host[close + 1] == u':' ? close + 1 : -1;
        if (close + 1 < host.size() && colon < 0)
            return Failure(QStringLiteral("unexpected text after the address"));
        url.host = host.sliced(1, close - 1).toString();
    } else {
        // The last colon starts the port, so an IPv6 address has to come in brackets.
        colon = host.lastIndexOf(u':');
        url.host = (colon < 0 ? host : host.first(colon)).toString();
    }
    if (colon >= 0) {
        bool ok = false;
        url.port = host.sliced(colon + 1).toInt(&ok);
        if (!ok || url.port < 1 || url.port > 65535)
            return Failure(QStringLiteral("the port must be a number from 1 to 65535"));
    }
    // One trailing slash was dropped above; a slash still in the host means a path, which has no
    // meaning here.
    if (url.host.isEmpty() || url.host.contains(u'/'))
        return Failure(QStringLiteral("a host is needed: tcp://HOST[:PORT]"));
    return url;
}

Result<ReferenceUrl> ParseDevice(ReferenceUrl::Kind kind, QStringView rest) {
    ReferenceUrl url;
    url.kind = kind;
    const qsizetype query = rest.indexOf(u'?');
    url.device = (query < 0 ? rest : rest.first(query)).toString();
    if (!url.device.startsWith(u'/'))
        return Failure(QStringLiteral("the device must be an absolute path, such as /dev/ttyUSB0"));
    if (query < 0)
        return url;
    // Even a bare "?" with nothing after it is refused for this kind.
    if (kind != ReferenceUrl::Kind::Serial)
        return Failure(QStringLiteral("a USB test-and-measurement device takes no options"));
    // If baud is given more than once, the last one counts, though each must be a supported rate.
    for (const QStringView option : rest.sliced(query + 1).split(u'&')) {
        if (!option.startsWith(u"baud="))
            return Failure(QStringLiteral("unknown option \"%1\"").arg(option));
        bool ok = false;
        url.baud = option.sliced(5).toInt(&ok);
        if (!ok || std::find(std::begin(kBauds), std::end(kBauds), url.baud) == std::end(kBauds))
            return Failure(QStringLiteral("unsupported baud rate \"%1\"").arg(option.sliced(5)));
    }
    return url;
}

} // namespace

Result<ReferenceUrl> ParseReferenceUrl(const QString& text) {
    // The parsers work on views into this string, so it must outlive them; they copy what they
    // keep. Prefixes are matched with case.
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("tcp://")))
        return ParseTcp(QStringView(trimmed).sliced(6));
    if (trimmed.startsWith(QLatin1String("serial:")))
        return ParseDevice(ReferenceUrl::Kind::Serial, QStringView(trimmed).sliced(7));
    if (trimmed.startsWith(QLatin1String("usbtmc:")))
        return ParseDevice(ReferenceUrl::Kind::Usbtmc, QStringView(trimmed).sliced(7));
    return Failure(QStringLiteral("a reference meter is named tcp://HOST[:PORT], "
                                        "serial:DEVICE[?baud=N] or usbtmc:DEVICE"));
}

} // namespace merlow::calibration
