/*
 * Builds a JSON object as text, one member at a time. Each typed method turns its value into JSON
 * and hands it to Add, which alone touches the shared body; Finish then puts the braces round it.
 * Members stay in the order of the calls, and a key added twice appears twice.
 */
#include "JsonOut.h"

#include "base/JsonText.h"
#include "readings/ReadingCsv.h"

namespace merlow::cli {

JsonOut& JsonOut::Add(const char* key, const QByteArray& json) {
    // The comma goes before a member, not after it, so the body can be finished at any point
    // without one to trim.
    if (!body_.isEmpty())
        body_ += ',';
    body_ += Quote(QString::fromLatin1(key)) + ':' + json;
    return *this;
}

QByteArray JsonOut::Quote(const QString& text) { return merlow::JsonString(text); }

// The shortest text that reads back as the same single-precision value.
QByteArray JsonOut::FloatText(float value) { return merlow::readings::FloatText(value); }

JsonOut& JsonOut::Int(const char* key, long long value) { return Add(key, QByteArray::number(value)); }
JsonOut& JsonOut::Float(const char* key, float value) { return Add(key, FloatText(value)); }
JsonOut& JsonOut::Bool(const char* key, bool value) { return Add(key, value ? "true" : "false"); }
JsonOut& JsonOut::Text(const char* key, const QString& value) { return Add(key, Quote(value)); }
JsonOut& JsonOut::Raw(const char* key, const QByteArray& json) { return Add(key, json); }

// The values 3 and 7 give [3,7]; an empty span gives [].
template <typename T> static QByteArray IntList(std::span<const T> values) {
    QByteArray out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + QByteArray::number(values[i]);
    return out + ']';
}

JsonOut& JsonOut::Ints(const char* key, std::span<const int32_t> values) {
    return Add(key, IntList(values));
}

JsonOut& JsonOut::Texts(const char* key, std::span<const QString> values) {
    QByteArray out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + Quote(values[i]);
    return Add(key, out + ']');
}

} // namespace merlow::cli
