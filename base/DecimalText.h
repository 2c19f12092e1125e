#pragma once
// A signed 32-bit integer written as plain decimal text: an optional sign
// and digits, nothing else. Stored settings and the module's checksum reply
// are read this way.

#include <QString>

#include <cstdint>
#include <optional>

namespace merlow {

std::optional<int32_t> ParseDecimal(const QString& text);

} // namespace merlow
