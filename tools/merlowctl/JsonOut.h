#pragma once
// A JSON object written in the order its keys are added (QJsonObject would
// sort them), for the command-line tool's output.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

namespace merlow::cli {

class JsonOut {
public:
    JsonOut& Int(const char* key, long long value);
    JsonOut& Float(const char* key, float value);
    JsonOut& Bool(const char* key, bool value);
    JsonOut& Text(const char* key, const QString& value);
    JsonOut& Ints(const char* key, std::span<const int32_t> values);
    JsonOut& Texts(const char* key, std::span<const QString> values);
    // A value that is already JSON text.
    JsonOut& Raw(const char* key, const QByteArray& json);
    QByteArray Finish() const { return "{" + body_ + "}"; }

    static QByteArray Quote(const QString& text);
    static QByteArray FloatText(float value);

private:
    JsonOut& Add(const char* key, const QByteArray& json);
    QByteArray body_;
};

} // namespace merlow::cli
