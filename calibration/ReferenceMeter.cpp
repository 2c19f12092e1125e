/*
 * Turns a meter's text answers into watts. Connect builds a fresh ScpiChannel from the configured
 * URL and asks who the meter is; ReadWatts then sends the query once per averaged answer through
 * ReadOnce and Ask, which needs an open channel. Errors end in Fail, which drops the channel
 * before throwing, so Connect must be called again after a failure.
 */
#include "calibration/ReferenceMeter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace merlow::calibration {
namespace {

// SCPI's "not a number" is 9.91E37 and an overload 9.9E37.
constexpr double kScpiNoValue = 9.9e37;

// What the meter sent, safe to show: printable, and not too long.
QString Shown(QByteArrayView answer) {
    QString text;
    for (char c : answer.first(std::min<qsizetype>(answer.size(), 60)))
        text += c >= 0x20 && c < 0x7f ? QChar::fromLatin1(c) : QChar(u'?');
    return answer.size() > 60 ? text + QStringLiteral("…") : text;
}

} // namespace

std::optional<double> ParseScpiNumber(QByteArrayView answer) {
    QByteArrayView text = answer.trimmed();
    // from_chars takes a minus sign but no plus, so a leading plus is removed first. "+1.5"
    // becomes "1.5", while "+-1.5" is refused here because the rest would otherwise parse as a
    // negative number.
    if (text.startsWith('+')) {
        text = text.sliced(1);
        if (text.startsWith('-'))
            return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    // from_chars also takes "inf" and "nan": only finite numbers are readings.
    if (error != std::errc() || end != text.end() || !std::isfinite(value) || std::abs(value) >= kScpiNoValue)
        return std::nullopt;
    return value;
}

// 0 dBm is one milliwatt, hence the 30: 30 dBm gives 10^0 = 1 W and 40 dBm gives 10 W.
double DbmToWatts(double dbm) { return std::pow(10.0, (dbm - 30.0) / 10.0); }

// A positive offset raises the reading: 2 W behind a 20 dB loss is 2 * 10^2 = 200 W on the line.
double WithOffset(double watts, double offsetDb) { return watts * std::pow(10.0, offsetDb / 10.0); }

double HundredthsRounded(double watts) { return std::round(watts * 100) / 100; }

ReferenceMeter::ReferenceMeter(const ReferenceSettings& settings) : settings_(settings) {}
ReferenceMeter::~ReferenceMeter() = default;

void ReferenceMeter::Fail(const QString& what) {
    Disconnect();
    // Both texts go in with one arg call, so a "%2" inside the URL is left as it is.
    throw ReferenceError(QStringLiteral("Reference meter %1: %2").arg(settings_.Url, what));
}

QString ReferenceMeter::Connect() {
    // Dropping the old channel first means that a URL that no longer parses cannot leave the
    // earlier connection in use.
    Disconnect();
    const Result<ReferenceUrl> url = ParseReferenceUrl(settings_.Url);
    if (!url)
        Fail(url.error());
    channel_ = std::make_unique<ScpiChannel>(*url);
    try {
        channel_->Open(QDeadlineTimer(kReferenceAnswerMs));
    } catch (const ReferenceError& e) {
        Fail(e.text());
    }
    return QString::fromLatin1(Ask("*IDN?")).trimmed();
}

QByteArray ReferenceMeter::Ask(const QByteArray& command) {
    if (!channel_ || !channel_->IsOpen())
        Fail(QStringLiteral("not connected"));
    // Send adds the line end itself. A second line within the command could draw a second answer,
    // which would then be read as the reply to the next query.
    if (command.contains('\n') || command.contains('\r'))
        Fail(QStringLiteral("the query must be a single line"));
    // One deadline covers both sending and reading, so a slow send leaves less time for the
    // answer.
    const QDeadlineTimer deadline(kReferenceAnswerMs);
    std::optional<QByteArray> answer;
    try {
        channel_->Send(command, deadline);
        answer = channel_->ReadLine(deadline);
    } catch (const ReferenceError& e) {
        Fail(e.text());
    }
    if (!answer)
        Fail(QStringLiteral("no answer to \"%1\" within %2 s")
                 .arg(QString::fromLatin1(command))
                 .arg(kReferenceAnswerMs / 1000));
    return *answer;
}

double ReferenceMeter::ReadWatts() {
    // The lower bound also keeps the division below from dividing by zero: an Average of 0 reads
    // once.
    const int answers = std::clamp(settings_.Average, 1, kMaxAverage);
    double sum = 0;
    // ReadOnce has already converted to watts, so powers are averaged, not decibels: 30 and 40 dBm
    // give (1 + 10) / 2 = 5.5 W. One bad answer throws and discards the whole reading.
    for (int i = 0; i < answers; ++i)
        sum += ReadOnce();
    return WithOffset(sum / answers, settings_.OffsetDb);
}

double ReferenceMeter::ReadOnce() {
    const QByteArray query = settings_.Query.toLatin1();
    const QByteArray answer = Ask(query);
    const std::optional<double> value = ParseScpiNumber(answer);
    if (!value)
        Fail(QStringLiteral("the answer \"%1\" to \"%2\" is not a number").arg(Shown(answer), settings_.Query));
    return settings_.Unit == ReferenceUnit::Dbm ? DbmToWatts(*value) : *value;
}

void ReferenceMeter::Disconnect() { channel_.reset(); }

// The channel closes itself on a time-out or failure while the object still exists, so both are
// checked.
bool ReferenceMeter::Connected() const { return channel_ && channel_->IsOpen(); }

} // namespace merlow::calibration
