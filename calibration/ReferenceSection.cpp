/*
 * Binds the members of ReferenceSettings to named keys in one settings section, with the limits
 * for its numbers and the words that stand for each unit.
 */
#include "calibration/ReferenceSection.h"

namespace merlow::calibration {

const settings::Section<ReferenceSettings>& ReferenceSection() {
    using namespace merlow::settings;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Average shares kMaxAverage with the clamp in ReadWatts.
    static const Section<ReferenceSettings> section{
        QStringLiteral("MerlowReference"),
        {
            Text("Url", &ReferenceSettings::Url),
            Text("Query", &ReferenceSettings::Query, true),
            Choice<ReferenceSettings, ReferenceUnit>(
                "Unit", &ReferenceSettings::Unit,
                {{QStringLiteral("W"), ReferenceUnit::Watts}, {QStringLiteral("dBm"), ReferenceUnit::Dbm}}),
            Decimal("SettleSeconds", &ReferenceSettings::SettleSeconds, 0.1, 60),
            Decimal("OffsetDb", &ReferenceSettings::OffsetDb, -kMaxOffsetDb, kMaxOffsetDb),
            Integer<ReferenceSettings>("Average", &ReferenceSettings::Average, 1, kMaxAverage),
        }};
    return section;
}

} // namespace merlow::calibration
