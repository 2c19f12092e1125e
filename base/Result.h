#pragma once
// What crosses a layer when it can fail: the value, or the text that says
// why not, in words fit to show. Exceptions stay inside the I/O classes that
// throw them.

#include <QString>

#include <expected>

namespace merlow {

template <typename T = void> using Result = std::expected<T, QString>;

// `return Failure(why);` from any function that returns a Result.
inline std::unexpected<QString> Failure(QString why) { return std::unexpected<QString>(std::move(why)); }

} // namespace merlow
