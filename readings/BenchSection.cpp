#include "readings/BenchSection.h"

namespace merlow::readings {
namespace {

using namespace merlow::settings;

// One side of the history window's frame, stored only once the window has
// closed somewhere.
Binding<BenchSettings> PlacePart(const char* name, int (QRect::*get)() const, void (*set)(QRect&, int)) {
    return {QString::fromLatin1(name), ValueKind::Integer,
            [get](const BenchSettings& b) { return QString::number((b.HistoryPlace.*get)()); },
            [set](BenchSettings& b, const QString& text) {
                const std::optional<int32_t> value = ParseDecimal(text);
                if (!value)
                    return false;
                set(b.HistoryPlace, *value);
                return true;
            },
            [](const BenchSettings& b) { return b.HistoryPlace.isValid(); }};
}

} // namespace

// A stored number that does not read, or lies outside its range, gives the
// default: a hand-edited value never sets an alarm nobody can meet.
const Section<BenchSettings>& BenchSection() {
    static const Section<BenchSettings> section{
        QStringLiteral("MerlowBench"),
        {
            Flag("AlarmOn", &BenchSettings::AlarmOn),
            Decimal("AlarmSwr", &BenchSettings::AlarmSwr, 1.1, 10.0),
            Decimal("AlarmArmWatts", &BenchSettings::AlarmArmWatts, 0.0, 1e7),
            // Off, until reset, or a hold of half a second to ten.
            Integer<BenchSettings>("PeakHoldMs", &BenchSettings::PeakHoldMs, -1, 10000,
                                   [](int32_t ms) { return ms <= 0 || ms >= 500; }),
            Integer<BenchSettings>("HistoryMinutes", &BenchSettings::HistoryMinutes, 1, 60),
            Text("LogFolder", &BenchSettings::LogFolder),
            Integer<BenchSettings>("LogMaxMegabytes", &BenchSettings::LogMaxMegabytes, 1, 1 << 20),
            Flag("DbmFwd", &BenchSettings::DbmFwd),
            Flag("DbmRef", &BenchSettings::DbmRef),
            PlacePart("HistoryLeft", &QRect::x, [](QRect& r, int v) { r.moveLeft(v); }),
            PlacePart("HistoryTop", &QRect::y, [](QRect& r, int v) { r.moveTop(v); }),
            PlacePart("HistoryWidth", &QRect::width, [](QRect& r, int v) { r.setWidth(v); }),
            PlacePart("HistoryHeight", &QRect::height, [](QRect& r, int v) { r.setHeight(v); }),
        }};
    return section;
}

} // namespace merlow::readings
