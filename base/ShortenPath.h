#pragma once
// A path shortened to fit a width: leading folders give way to "...", then
// the root, then the "..."; the file name is never cut.

#include <QString>

#include <functional>

namespace merlow {

using TextWidth = std::function<int(const QString&)>;

QString ShortenPath(const QString& path, int maxWidth, const TextWidth& width);

} // namespace merlow
