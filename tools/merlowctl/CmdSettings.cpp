// merlowctl settings: the settings as the program loads them. Reads only.

#include "Cli.h"
#include "printing/PrintProfiles.h"
#include "JsonOut.h"

#include "config/ProgramSettings.h"

namespace merlow::cli {

using namespace merlow;
using namespace merlow::config;
using namespace merlow::printing;

int RunSettings(const QStringList& args) {
    if (!args.isEmpty())
        UsageError(QStringLiteral("usage: merlowctl settings"));
    ProgramSettings d;
    // Without a screen nothing is clamped, so nothing is written.
    (void)ReadWindowPlaces(d, std::nullopt);
    ReadSettings(d);
    ReadPrintSettings(PrintProfile::Summary, d.Print);
    JsonOut json;
    json.Text("comport", d.comport)
        .Text("fwdcalfile", d.fwdcalfile)
        .Text("refcalfile", d.refcalfile)
        .Int("mainformleft", d.mainformleft)
        .Int("mainformtop", d.mainformtop)
        .Int("calformtop", d.calformtop)
        .Int("calformleft", d.calformleft)
        .Int("summformtop", d.summformtop)
        .Int("summformleft", d.summformleft)
        .Int("summformheight", d.summformheight)
        .Int("summformwidth", d.summformwidth)
        .Bool("PrintInColor", d.PrintInColor)
        .Text("SummaryExportFolder", d.SummaryExport.Folder)
        .Text("SummaryExportFile", d.SummaryExport.File)
        .Text("SummaryExportBefore", d.SummaryExport.Before)
        .Text("SummaryExportAfter", d.SummaryExport.After);
    for (const PrintSettingField& f : PrintSettingFields()) {
        std::visit(
            [&](auto member) {
                const auto& value = d.Print.*member;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>)
                    json.Bool(f.name, value);
                else if constexpr (std::is_same_v<T, QString>)
                    json.Text(f.name, value);
                else
                    json.Int(f.name, value);
            },
            f.member);
    }
    PrintLine(json.Finish());
    return 0;
}

} // namespace merlow::cli
