// merlowctl watts: what the main window shows for two counts.

#include "Cli.h"
#include "JsonOut.h"

#include "link/PowerDisplay.h"

namespace merlow::cli {

using namespace merlow;

int RunWatts(const QStringList& args) {
    if (args.size() != 4)
        UsageError(QStringLiteral("usage: merlowctl watts FWDFILE REFFILE FWDCOUNT REFCOUNT"));
    const CalibrationRecord fwd = LoadRecordOrFail(args[0]);
    const CalibrationRecord ref = LoadRecordOrFail(args[1]);
    const int fwdCount = ParseIntOrFail(args[2], "FWDCOUNT");
    const int refCount = ParseIntOrFail(args[3], "REFCOUNT");
    // The readings and the scale labels get the same separator, so a user with a decimal comma
    // sees it in both.
    const QChar separator = link::UserDecimalSeparator();
    const link::MeterView v = link::ComposeMeterView(fwdCount, refCount, fwd, ref, separator);
    const link::ScaleLabelTexts scale = link::UpdateScaleLabels(fwd, ref, separator);
    // Keys differ by case alone: "Swr" is the number, "swr" the text the window shows for it. The
    // watts come twice as well, FwdWatts and RefWatts as numbers, Wfwd and Wref as text. A script
    // should take the numbers, since the texts follow the user's decimal separator and so may
    // change from one machine to another.
    PrintLine(JsonOut()
                  .Float("FwdWatts", v.FwdWatts)
                  .Float("RefWatts", v.RefWatts)
                  .Float("Swr", v.Swr)
                  .Text("Wfwd", v.FwdText)
                  .Text("Wref", v.RefText)
                  .Text("swr", v.SwrText)
                  .Text("ADfwd", v.FwdAdcText)
                  .Text("ADref", v.RefAdcText)
                  .Ints("Bars", v.Bars)
                  .Texts("ScaleF", scale.F)
                  .Texts("ScaleR", scale.R)
                  .Texts("ScaleRS", scale.RS)
                  .Finish());
    return 0;
}

} // namespace merlow::cli
