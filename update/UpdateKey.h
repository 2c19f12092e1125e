#pragma once
// The machine-wide key that holds the update parameters, read only: a file
// the program is handed (SystemUpdateKeyFile() where it is installed).
// Its values are texts: each is read as it stands after the "=", never
// through QSettings' quoting, escapes, lists or comments. Names of sections
// and values match without regard to case, as in the per-user settings.

#include <QHash>
#include <QString>

#include <optional>

namespace merlow::update {

// QSettings' native store in system scope for "Dalmo"/"merlow"
// (/etc/xdg/Dalmo/merlow.conf, or under $XDG_CONFIG_DIRS).
QString SystemUpdateKeyFile();

class UpdateKey {
public:
    explicit UpdateKey(const QString& file);

    QString Location() const { return location_; }
    // The key "cannot be opened" when its file is missing or unreadable.
    bool CanOpen() const { return readable_; }
    std::optional<QString> Value(const QString& section, const QString& name);

private:
    QString location_;
    bool readable_ = false;
    QByteArray text_;
    QString section_;               // the section last read into values_
    QHash<QString, QString> values_; // its values, keys in lower case
};

} // namespace merlow::update
