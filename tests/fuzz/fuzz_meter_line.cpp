// Any line from the serial port: parsing never fails badly, and a decimal
// field reads as the standard library reads it.
#include "link/MeterFrame.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int32_t fwd = 0, ref = 0;
    merlow::link::ParseMeterLine(QByteArray(text.data(), static_cast<qsizetype>(size)), fwd, ref);

    int32_t value = 0;
    const bool ok = merlow::link::ParseIntegerField(text, value);
    const bool plainDecimal = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    if (plainDecimal) {
        int32_t expected = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
        const bool stdOk = r.ec == std::errc() && r.ptr == text.data() + text.size();
        if (ok != stdOk || (ok && value != expected))
            std::abort();
    }
    return 0;
}
