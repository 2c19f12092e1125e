/*
 * Turns the link's state into the status pane's words and a reading into the view the window
 * shows, keeping nothing between calls.
 */
#include "readings/Reading.h"

namespace merlow::readings {

QString LinkStatusText(LinkState state) {
    switch (state) {
    case LinkState::NotYet:
        return {};
    case LinkState::DataOk:
        return link::kStatusDataOk;
    case LinkState::DataError:
        return link::kStatusDataError;
    case LinkState::Timeout:
        return link::kStatusTimeout;
    case LinkState::PortLost:
        return link::kStatusPortLost;
    case LinkState::PortInvalid:
        return link::kStatusPortInvalid;
    case LinkState::Replay:
        return kStatusReplay;
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above; the
    // text is then empty, as for NotYet.
    return {};
}

link::MeterView MeterViewOf(const Reading& reading, QChar decimalSeparator) {
    if (!reading.Blank)
        return link::ComposeMeterView(reading.FwdAdc, reading.RefAdc, reading.Values, decimalSeparator);
    link::MeterView view;
    view.FwdWatts = reading.Values.FwdWatts;
    view.RefWatts = reading.Values.RefWatts;
    view.Swr = reading.Values.Swr;
    link::BlankMeterView(view);
    return view;
}

} // namespace merlow::readings
