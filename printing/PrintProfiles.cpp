/*
 * Loads and saves the page settings of one print profile by walking the table from
 * PrintSettingFields, so both directions share one list of names and types. Each row's member
 * pointer tells by its type whether the value is text, a number or a flag. Flags have no stored
 * form of their own: they go out as 1 or 0 and come back as true for a number other than 0.
 */
#include "printing/PrintProfiles.h"

#include "settings/KeyStore.h"

namespace merlow::printing {
namespace {

using namespace merlow::settings;

QString ProfileSection(PrintProfile profile) {
    switch (profile) {
    case PrintProfile::Notes:
        return QStringLiteral("DxNotesPrinting");
    case PrintProfile::Results:
        return QStringLiteral("DxResultsPrinting");
    // Summary leaves the switch for the return below, which also serves a value outside the
    // enumeration, so a section name is returned in each case.
    case PrintProfile::Summary:
        break;
    }
    return QStringLiteral("DxSummaryPrinting");
}

} // namespace

void ReadPrintSettings(PrintProfile profile, PrintSettings& p) {
    auto key = OpenKeyStore(false);
    if (!key)
        return;
    const QString section = ProfileSection(profile);
    for (const PrintSettingField& f : PrintSettingFields()) {
        const QString fallback = QString::fromLatin1(f.defaultText);
        if (auto m = std::get_if<QString PrintSettings::*>(&f.member))
            p.**m = ReadText(*key, section, f.name, fallback);
        else if (auto m = std::get_if<int32_t PrintSettings::*>(&f.member))
            p.**m = ReadInteger(*key, section, f.name, fallback.toInt());
        else if (auto m = std::get_if<bool PrintSettings::*>(&f.member))
            p.**m = ReadInteger(*key, section, f.name, fallback.toInt()) != 0;
    }
}

Result<> WritePrintSettings(PrintProfile profile, const PrintSettings& p) {
    auto key = OpenKeyStore(true);
    if (!key)
        return Failure(SaveFailedText(KeyStore::Location()));
    const QString section = ProfileSection(profile);
    for (const PrintSettingField& f : PrintSettingFields()) {
        if (auto m = std::get_if<QString PrintSettings::*>(&f.member))
            key->SetValue(section, f.name, p.**m);
        else if (auto m = std::get_if<int32_t PrintSettings::*>(&f.member))
            WriteInteger(*key, section, f.name, p.**m);
        else if (auto m = std::get_if<bool PrintSettings::*>(&f.member))
            WriteInteger(*key, section, f.name, p.**m ? 1 : 0);
    }
    // The single writes above report nothing here; the outcome of the save is what this flush
    // returns.
    return FlushOrFail(*key);
}

} // namespace merlow::printing
