#include "publish/ReadingJson.h"

#include "readings/ReadingCsv.h"

namespace merlow::publish {

QByteArray JsonString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

QByteArray ReadingJson(const QByteArray& time, const readings::Reading& reading) {
    QByteArray json;
    json.reserve(192);
    json += "{\"time\":";
    json += JsonString(QString::fromLatin1(time));
    json += ",\"status\":";
    json += JsonString(readings::LinkStatusText(reading.Link));
    if (!reading.DataOk()) {
        json += ",\"fwd_adc\":null,\"ref_adc\":null,\"fwd_w\":null,\"ref_w\":null,\"swr\":null";
    } else {
        const link::MeterValues& v = reading.Values;
        json += ",\"fwd_adc\":" + QByteArray::number(reading.FwdAdc);
        json += ",\"ref_adc\":" + QByteArray::number(reading.RefAdc);
        // FloatText writes null for what is not finite, as JSON wants.
        json += ",\"fwd_w\":" + readings::FloatText(v.FwdWatts);
        json += ",\"ref_w\":" + readings::FloatText(v.RefWatts);
        json += ",\"swr\":" + readings::FloatText(v.Swr);
    }
    json += reading.Alarm.High ? ",\"alarm\":true}" : ",\"alarm\":false}";
    return json;
}

} // namespace merlow::publish
