#pragma once
// Parsing of one line from the module: "$$F<fwd>R<ref>" + CR.

#include <QByteArray>

#include <cstdint>
#include <string_view>

namespace merlow::link {

constexpr char kFrameTerminator = '\r';

// Optional leading blanks (spaces, no TABs), an optional sign, decimal digits or hexadecimal
// after "$", "x", "X", "0x" or "0X". Anything else, an empty field or a value
// outside the signed 32-bit range fails.
bool ParseIntegerField(std::string_view field, int32_t& value);

// Both counts of a line that starts with "$$F" and holds "R" and a CR.
bool ParseMeterLine(const QByteArray& line, int32_t& fwd, int32_t& ref);

} // namespace merlow::link
