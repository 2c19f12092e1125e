/*
 * Ties the four export settings to the keys they are stored under and supplies the values for a
 * user who has stored none.
 */
#include "summary/ExportSection.h"

#include <QDir>

namespace merlow::summary {

const settings::Section<ExportSettings>& ExportSection() {
    using namespace merlow::settings;
    // Built on the first call and shared by later ones, so the reference stays good.
    static const Section<ExportSettings> section{QStringLiteral("Summaries"),
                                                 {
                                                     Text("SummaryExportFolder", &ExportSettings::Folder),
                                                     Text("SummaryExportFile", &ExportSettings::File),
                                                     Text("SummaryExportBefore", &ExportSettings::Before),
                                                     Text("SummaryExportAfter", &ExportSettings::After),
                                                 }};
    return section;
}

ExportSettings DefaultExportSettings() {
    // SelectFolder drops the trailing slash: "/home/a/" selects "/home/a".
    return {QDir::homePath() + QLatin1Char('/'), QStringLiteral("TempSummary.rtf"), {}, {}};
}

} // namespace merlow::summary
