// merlowctl settings: the settings as the program loads them. Reads only.

#include "Cli.h"
#include "JsonOut.h"

#include "config/ProgramSettings.h"

namespace merlow::cli {

using namespace merlow;
using namespace merlow::config;

namespace {

// A value as the JSON of its kind.
void AddValue(JsonOut& json, const SettingsSection::Value& v) {
    const QByteArray name = v.name.toUtf8();
    switch (v.kind) {
    case settings::ValueKind::Integer: json.Int(name.constData(), v.text.toLongLong()); break;
    case settings::ValueKind::Flag: json.Bool(name.constData(), v.text != QLatin1String("0")); break;
    case settings::ValueKind::Decimal: json.Raw(name.constData(), v.text.toUtf8()); break;
    case settings::ValueKind::Text: json.Text(name.constData(), v.text); break;
    }
}

} // namespace

// The sections the program has always had go flat, under their values'
// names; ours, each an object under its section's name.
int RunSettings(const QStringList& args) {
    if (!args.isEmpty())
        UsageError(QStringLiteral("usage: merlowctl settings"));
    JsonOut json;
    for (const SettingsSection& section : SettingsSections(UserSettingsStore())) {
        if (!section.name.startsWith(QLatin1String("Merlow"))) {
            for (const SettingsSection::Value& v : section.values)
                AddValue(json, v);
            continue;
        }
        JsonOut inner;
        for (const SettingsSection::Value& v : section.values)
            AddValue(inner, v);
        json.Raw(section.name.toUtf8().constData(), inner.Finish());
    }
    PrintLine(json.Finish());
    return 0;
}

} // namespace merlow::cli
