/*
 * Holds the table of amateur bands, finds the band a frequency lies in and writes a frequency for
 * display.
 */
#include "radio/Bands.h"

namespace merlow::radio {

const std::vector<Band>& AmateurBands() {
    // Built once and kept until the program ends, so the pointers BandOf returns into it stay
    // valid.
    static const std::vector<Band> bands = {
        {QStringLiteral("160 m"), 1.8e6, 2.0e6},         {QStringLiteral("80 m"), 3.5e6, 4.0e6},
        {QStringLiteral("60 m"), 5.3515e6, 5.3665e6},    {QStringLiteral("40 m"), 7.0e6, 7.3e6},
        {QStringLiteral("30 m"), 10.1e6, 10.15e6},       {QStringLiteral("20 m"), 14.0e6, 14.35e6},
        {QStringLiteral("17 m"), 18.068e6, 18.168e6},    {QStringLiteral("15 m"), 21.0e6, 21.45e6},
        {QStringLiteral("12 m"), 24.89e6, 24.99e6},      {QStringLiteral("10 m"), 28.0e6, 29.7e6},
        {QStringLiteral("6 m"), 50.0e6, 54.0e6},         {QStringLiteral("4 m"), 70.0e6, 70.5e6},
        {QStringLiteral("2 m"), 144.0e6, 148.0e6},       {QStringLiteral("70 cm"), 420.0e6, 450.0e6},
    };
    return bands;
}

const Band* BandOf(double hz) {
    // Both edges belong to the band: 14350000 Hz is still 20 m, 14351000 Hz is in none.
    for (const Band& band : AmateurBands())
        if (hz >= band.fromHz && hz <= band.toHz)
            return &band;
    return nullptr;
}

// Rounded to three decimals: 14205000 Hz gives "14.205 MHz".
QString MegahertzText(double hz) { return QString::number(hz / 1e6, 'f', 3) + QStringLiteral(" MHz"); }

} // namespace merlow::radio
