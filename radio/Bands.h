#pragma once
// The amateur bands from 160 m to 70 cm, as a starting table for
// calibration sets (their ranges are the user's to change), and how the
// status bar names a frequency.

#include <QString>

#include <vector>

namespace merlow::radio {

struct Band {
    QString name; // "20 m"
    double fromHz = 0, toHz = 0;
};

// In order of frequency; the widest allocation of the three IARU regions.
const std::vector<Band>& AmateurBands();
// The band that holds `hz`, or none.
const Band* BandOf(double hz);
// "14.205 MHz", to the kilohertz.
QString MegahertzText(double hz);

} // namespace merlow::radio
