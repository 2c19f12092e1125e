/*
 * Builds the port list in a fixed order and turns its texts back into port names. PortChoices
 * makes the entries, WithPortInUse adds the stored port if it is absent, and PortNameFor later
 * looks up the accepted text in that same list, so the labels must still be the ones shown.
 */
#include "link/PortChoices.h"

#include "link/ComPort.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace merlow::link {
namespace {

QString DeviceLabel(const SerialDevice& d) {
    QString label = d.Path;
    if (!d.Description.isEmpty())
        label += QStringLiteral("  -  ") + d.Description;
    if (!d.Manufacturer.isEmpty())
        label += QStringLiteral(" (") + d.Manufacturer + QLatin1Char(')');
    return label;
}

// Each link of the folder, shown with the device it leads to now.
QList<PortChoice> StableNames(const QString& folder) {
    QList<PortChoice> choices;
    // The links lead to device nodes, which Files alone leaves out; System lets them in. A folder
    // that does not exist gives no entries.
    const QFileInfoList links = QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot,
                                                           QDir::Name);
    for (const QFileInfo& link : links) {
        // Empty for an entry that is no link, which is then shown by its path alone.
        const QString target = QFileInfo(link.symLinkTarget()).fileName();
        const QString path = link.absoluteFilePath();
        choices.append({path, target.isEmpty() ? path : path + QStringLiteral(" (") + target + QLatin1Char(')')});
    }
    return choices;
}

} // namespace

QList<PortChoice> PortChoices(const QList<SerialDevice>& detected, const QString& byIdFolder) {
    QList<PortChoice> choices;
    QStringList comPaths;
    for (int n = 1; n <= 8; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        choices.append({name, name});
        comPaths << SystemPortPath(name);
    }
    QList<SerialDevice> devices;
    for (const SerialDevice& d : detected) {
        // A device that a COM name already stands for would otherwise be listed twice.
        if (!comPaths.contains(d.Path))
            devices.append(d);
    }
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.Path < b.Path; });
    for (const SerialDevice& d : devices)
        choices.append({d.Path, DeviceLabel(d)});
    return choices + StableNames(byIdFolder);
}

QList<PortChoice> WithPortInUse(QList<PortChoice> choices, const QString& inUse) {
    const bool listed = std::any_of(choices.begin(), choices.end(), [&](const PortChoice& c) {
        return c.Name.compare(inUse, Qt::CaseInsensitive) == 0;
    });
    if (listed || inUse.isEmpty())
        return choices;
    // A name without a leading slash, such as COM9, is no path to look up and stays unmarked.
    const bool missing = inUse.startsWith(QLatin1Char('/')) && !QFileInfo::exists(inUse);
    choices.append({inUse, missing ? inUse + QStringLiteral("  -  not present") : inUse});
    return choices;
}

QString PortNameFor(const QList<PortChoice>& choices, const QString& text) {
    // The match is exact, so a typed "com3" is returned as it stands; WithPortInUse still finds
    // COM3 for it.
    for (const PortChoice& c : choices) {
        if (c.Label == text || c.Name == text)
            return c.Name;
    }
    return text.trimmed();
}

} // namespace merlow::link
