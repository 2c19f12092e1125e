#pragma once
// A reference power meter read over SCPI: asked who it is on connecting,
// then one query per reading, answered with one number in watts or dBm.

#include "calibration/ScpiChannel.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace merlow::calibration {

enum class ReferenceUnit { Watts, Dbm };

struct ReferenceSettings {
    QString Url;
    QString Query = QStringLiteral("MEAS:POW?");
    ReferenceUnit Unit = ReferenceUnit::Watts;
    double SettleSeconds = 1.0;
    // What lies between the line and the sensor (attenuator, coupler, cable),
    // added to every reading.
    double OffsetDb = 0.0;
    // Answers averaged into one reading.
    int Average = 1;

    bool operator==(const ReferenceSettings&) const = default;
};

// How long the meter has for each answer.
constexpr int kReferenceAnswerMs = 2000;
constexpr double kMaxOffsetDb = 100.0; // either way
constexpr int kMaxAverage = 100;

// A decimal or scientific number ("+1.234E+01"), nothing for anything else,
// for what is not finite and for SCPI's markers of no value (9.9E37 and up).
std::optional<double> ParseScpiNumber(QByteArrayView answer);
double DbmToWatts(double dbm);
// Watts read behind a loss of `offsetDb`, as they are on the line.
double WithOffset(double watts, double offsetDb);
// Watts as a calibration point holds them: in hundredths, rounded.
double HundredthsRounded(double watts);

class ReferenceMeter {
public:
    explicit ReferenceMeter(const ReferenceSettings& settings);
    ~ReferenceMeter();

    // Connects (again) and returns the answer to *IDN?. Each call throws
    // ReferenceError with a text naming the meter and what went wrong, and
    // leaves the meter disconnected: the next call connects afresh.
    QString Connect();
    // One reading: the mean of Average answers in watts, with the offset.
    double ReadWatts();
    void Disconnect();
    bool Connected() const;
    const QString& Url() const { return settings_.Url; }

private:
    QByteArray Ask(const QByteArray& command);
    double ReadOnce();
    [[noreturn]] void Fail(const QString& what);

    ReferenceSettings settings_;
    std::unique_ptr<ScpiChannel> channel_;
};

} // namespace merlow::calibration
