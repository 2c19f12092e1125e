/*
 * Turns the two written forms of a radio address into a RigUrl and back. ParseRigUrl() picks the
 * parser by prefix; either gives a complete RigUrl or a message quoting the text. RigUrlText()
 * goes the other way.
 */
#include "radio/RigUrl.h"

#include <QUrl>
#include <QUrlQuery>

namespace merlow::radio {
namespace {

Result<RigUrl> ParseRigctld(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // A lone "/" after the host is let through; a longer path, a query, a fragment or a user name
    // is refused and not silently dropped.
    if (!url.isValid() || url.host().isEmpty() || !(url.path().isEmpty() || url.path() == QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return Failure(QStringLiteral("\"%1\" is not rigctld://HOST[:PORT].").arg(text));
    const int port = url.port(kRigctldPort);
    if (port < 1 || port > 65535)
        return Failure(QStringLiteral("The port of \"%1\" is not between 1 and 65535.").arg(text));
    // An IPv6 host goes in brackets, as Hamlib reads it.
    const QString host = url.host().contains(u':') ? u'[' + url.host() + u']' : url.host();
    return RigUrl{kNetRigctlModel, host + u':' + QString::number(port), 0};
}

// For example, "hamlib:1035:/dev/ttyUSB0?baud=38400" gives model 1035, device /dev/ttyUSB0 and
// rate 38400.
Result<RigUrl> ParseHamlib(const QString& text) {
    const QString rest = text.mid(QStringLiteral("hamlib:").size());
    // Only the first colon divides, so the device may hold colons itself. Without one the device
    // stays empty and is refused below.
    const qsizetype colon = rest.indexOf(u':');
    const QString modelText = rest.left(colon);
    QString device = colon < 0 ? QString() : rest.mid(colon + 1);
    int baud = 0;
    if (const qsizetype question = device.indexOf(u'?'); question >= 0) {
        const QUrlQuery query(device.mid(question + 1));
        device = device.left(question);
        bool ok = false;
        if (query.queryItems().size() == 1 && query.hasQueryItem(QStringLiteral("baud")))
            baud = query.queryItemValue(QStringLiteral("baud")).toInt(&ok);
        // ok stays false for another option, for more than one, and for a rate that is no number.
        if (!ok || baud <= 0)
            return Failure(QStringLiteral("\"%1\": the only option is ?baud=RATE, a positive number.").arg(text));
    }
    bool ok = false;
    const int model = modelText.toInt(&ok);
    if (!ok || model <= 0 || device.isEmpty())
        return Failure(QStringLiteral("\"%1\" is not hamlib:MODEL:DEVICE[?baud=RATE].").arg(text));
    return RigUrl{model, device, baud};
}

} // namespace

Result<RigUrl> ParseRigUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("rigctld://")))
        return ParseRigctld(trimmed);
    if (trimmed.startsWith(QLatin1String("hamlib:")))
        return ParseHamlib(trimmed);
    return Failure(
        QStringLiteral("\"%1\" is not a radio address: rigctld://HOST[:PORT] or hamlib:MODEL:DEVICE[?baud=RATE].")
            .arg(text));
}

QString RigUrlText(const RigUrl& url) {
    if (url.Model == kNetRigctlModel)
        return QStringLiteral("rigctld://") + url.Device;
    QString text = QStringLiteral("hamlib:%1:%2").arg(url.Model).arg(url.Device);
    // Rate 0 must be left out, as the parser refuses ?baud=0.
    if (url.Baud > 0)
        text += QStringLiteral("?baud=%1").arg(url.Baud);
    return text;
}

} // namespace merlow::radio
