#pragma once
// Where the summary editor's export writes and what it starts afterwards:
// the export window's part of the settings, which its Save keeps as the
// default.

#include <QString>

namespace merlow::summary {

struct ExportSettings {
    QString Folder;
    QString File;
    QString Before;
    QString After;

    bool operator==(const ExportSettings&) const = default;
};

} // namespace merlow::summary
