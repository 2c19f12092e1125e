#pragma once
// The machine-wide key that holds the update parameters: QSettings' native
// store in system scope ("Dalmo"/"merlow"), read only. Names of sections and
// values match without regard to case, as in the per-user settings.

#include <QSettings>
#include <QString>

#include <optional>

namespace merlow {

class TUpdateKey {
public:
    TUpdateKey();

    QString Location() const { return settings_.fileName(); }
    // The key "cannot be opened" when its file is missing or unreadable.
    bool CanOpen() const;
    std::optional<QString> Value(const QString& section, const QString& name);

private:
    QSettings settings_;
};

} // namespace merlow
