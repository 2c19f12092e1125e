#include "publish/ReadingJson.h"

#include "base/JsonText.h"
#include "readings/ReadingCsv.h"

namespace merlow::publish {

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
    // With a radio, its frequency; without one the key is left out.
    if (reading.FrequencyHz > 0)
        json += ",\"freq_hz\":" + QByteArray::number(reading.FrequencyHz, 'f', 0);
    json += reading.Alarm.High ? ",\"alarm\":true}" : ",\"alarm\":false}";
    return json;
}

} // namespace merlow::publish
