/*
 * Moves the user's settings between the program's structs and the store, value by value as text.
 * Each load or save opens its own TIniKey through OpenIniKey; loads put a default in place of a
 * missing value, and saves end in FlushOrSay, whose text goes back to the caller. ReadCoordinates
 * can turn into a save: when ClampToScreen pulls a place back, it calls WriteCoordinates. Print
 * settings go by the table from PrintSettingFields, under a section that ProfileSection picks from
 * the profile letter.
 */
#include "settings/UIniData.h"

#include "base/UDecimalText.h"
#include "base/UGlobals.h"
#include "settings/UKeyStore.h"

#include <QDir>

namespace merlow {

namespace {

const QString kRs232 = QStringLiteral("RS232");
const QString kFiles = QStringLiteral("Files");
const QString kDisplay = QStringLiteral("Display");
const QString kSummaries = QStringLiteral("Summaries");
const QString kCoordinates = QStringLiteral("coordinates");

// A connection for one load or save. A load needs no store on disk (every
// value then reads as its default); a save creates it. Nothing when the
// store cannot be opened, and the operation does nothing.
std::optional<TIniKey> OpenIniKey(bool forWriting) {
    TIniKey key;
    if (forWriting ? !key.Create() : !key.Readable())
        return std::nullopt;
    return key;
}

// A text that ParseDecimal does not take gives `fallback`; a missing value goes through the same
// parse as an empty text.
int32_t ReadInteger(TIniKey& key, const QString& section, const QString& name, int32_t fallback) {
    return ParseDecimal(key.Value(section, name).value_or(QString())).value_or(fallback);
}

// Only a missing value gives `fallback`: a text that was saved empty comes back empty, not as the
// default.
QString ReadText(TIniKey& key, const QString& section, const QString& name, const QString& fallback) {
    return key.Value(section, name).value_or(fallback);
}

// A save that did not reach the store is said at once: the user would
// otherwise find the old values at the next start.
QString FlushOrSay(TIniKey& key) { return key.Flush() ? QString() : IniSaveFailedText(TIniKey::Location()); }

void WriteInteger(TIniKey& key, const QString& section, const QString& name, int32_t value) {
    key.SetValue(section, name, QString::number(value));
}

// Null for an unknown letter. Both callers test for it before they open the store, so such a save
// does not even create the file.
const char* ProfileSection(char profile) {
    switch (profile) {
    case 'N':
        return "DxNotesPrinting";
    case 'R':
        return "DxResultsPrinting";
    case 'S':
        return "DxSummaryPrinting";
    }
    return nullptr;
}

// Screen clamp: each check strict; a change is stored at once.
QString ClampToScreen(IniData_type& data, QSize screen) {
    const int w = screen.width(), h = screen.height();
    struct Bound {
        int32_t IniData_type::*field;
        int limit;
    };
    // Left and top places stop 100 short of the screen's width and height, the summary form's size
    // at the full screen. On a screen 1920 wide, a mainformleft of 1900 becomes 1820, while
    // exactly 1820 stays. Only upper limits are applied.
    const Bound bounds[] = {
        {&IniData_type::mainformleft, w - 100}, {&IniData_type::mainformtop, h - 100},
        {&IniData_type::calformleft, w - 100},  {&IniData_type::calformtop, h - 100},
        {&IniData_type::summformleft, w - 100}, {&IniData_type::summformtop, h - 100},
        {&IniData_type::summformwidth, w},      {&IniData_type::summformheight, h},
    };
    bool clamped = false;
    for (const Bound& b : bounds) {
        if (data.*b.field > b.limit) {
            data.*b.field = b.limit;
            clamped = true;
        }
    }
    // Nothing is written when every place fits; otherwise the whole set is stored, not just the
    // changed value.
    return clamped ? WriteCoordinates(data) : QString();
}

} // namespace

QString CreateIniKey() {
    TIniKey key;
    return key.Exists() || key.Create() ? QString() : kIniKeyFailedText;
}

QString ReadCoordinates(IniData_type& data, std::optional<QSize> screen) {
    auto key = OpenIniKey(false);
    // `data` keeps what it held, and the screen limits are not applied to it.
    if (!key)
        return {};
    data.mainformtop = ReadInteger(*key, kCoordinates, "mainformtop", 30);
    data.mainformleft = ReadInteger(*key, kCoordinates, "mainformleft", 30);
    data.calformtop = ReadInteger(*key, kCoordinates, "calformtop", 30);
    data.calformleft = ReadInteger(*key, kCoordinates, "calformleft", 30);
    data.summformtop = ReadInteger(*key, kCoordinates, "summformtop", 30);
    data.summformleft = ReadInteger(*key, kCoordinates, "summformleft", 30);
    data.summformwidth = ReadInteger(*key, kCoordinates, "summformwidth", 750);
    data.summformheight = ReadInteger(*key, kCoordinates, "summformheight", 530);
    // The reading connection is closed first, because ClampToScreen may open another one to write.
    key.reset();
    return screen ? ClampToScreen(data, *screen) : QString();
}

void ReadIniData(IniData_type& data) {
    auto key = OpenIniKey(false);
    if (!key)
        return;
    // DataFolder() has to end in a slash, as none is added here; homePath() below gets its own.
    const QString caldata = DataFolder() + QStringLiteral("Caldata/");
    data.comport = ReadText(*key, kRs232, "Comport", "COM1");
    data.fwdcalfile = ReadText(*key, kFiles, "fwdcalfile", caldata + "Dalmo_default.fwd");
    data.refcalfile = ReadText(*key, kFiles, "refcalfile", caldata + "Dalmo_default.ref");
    data.PrintInColor = ReadInteger(*key, kDisplay, "PrintInColor", 1) != 0;
    data.SummaryExport.Folder =
        ReadText(*key, kSummaries, "SummaryExportFolder", QDir::homePath() + QLatin1Char('/'));
    data.SummaryExport.File = ReadText(*key, kSummaries, "SummaryExportFile", "TempSummary.rtf");
    data.SummaryExport.Before = ReadText(*key, kSummaries, "SummaryExportBefore", "");
    data.SummaryExport.After = ReadText(*key, kSummaries, "SummaryExportAfter", "");
}

QString WriteIniData(const IniData_type& data) {
    auto key = OpenIniKey(true);
    if (!key)
        return {};
    // Read above as "Comport". The two meet because TIniKey looks names up without regard to case,
    // and SetValue removes other spellings before it stores this one.
    key->SetValue(kRs232, "comport", data.comport);
    key->SetValue(kFiles, "fwdcalfile", data.fwdcalfile);
    key->SetValue(kFiles, "refcalfile", data.refcalfile);
    key->SetValue(kSummaries, "SummaryExportFolder", data.SummaryExport.Folder);
    key->SetValue(kSummaries, "SummaryExportFile", data.SummaryExport.File);
    key->SetValue(kSummaries, "SummaryExportBefore", data.SummaryExport.Before);
    key->SetValue(kSummaries, "SummaryExportAfter", data.SummaryExport.After);
    return FlushOrSay(*key);
}

QString WriteCoordinates(const IniData_type& data) {
    auto key = OpenIniKey(true);
    if (!key)
        return {};
    // These names must stay those of ReadCoordinates, or a saved place would read as its default
    // at the next load.
    WriteInteger(*key, kCoordinates, "mainformtop", data.mainformtop);
    WriteInteger(*key, kCoordinates, "mainformleft", data.mainformleft);
    WriteInteger(*key, kCoordinates, "calformtop", data.calformtop);
    WriteInteger(*key, kCoordinates, "calformleft", data.calformleft);
    WriteInteger(*key, kCoordinates, "summformtop", data.summformtop);
    WriteInteger(*key, kCoordinates, "summformleft", data.summformleft);
    WriteInteger(*key, kCoordinates, "summformwidth", data.summformwidth);
    WriteInteger(*key, kCoordinates, "summformheight", data.summformheight);
    return FlushOrSay(*key);
}

void ReadPrintSettings(char profile, PrintSettings_type& p) {
    const char* section = ProfileSection(profile);
    if (!section)
        return;
    auto key = OpenIniKey(false);
    if (!key)
        return;
    for (const PrintSettingField& f : PrintSettingFields()) {
        const QString fallback = QString::fromLatin1(f.defaultText);
        // The variant's type tells how to read the field: `m` points to a member pointer, so
        // `p.**m` is the field itself. Defaults of number and yes/no fields go through toInt(), so
        // the table must give them as digits; a default of "true" would become 0 and read as
        // false.
        if (auto m = std::get_if<QString PrintSettings_type::*>(&f.member))
            p.**m = ReadText(*key, section, f.name, fallback);
        else if (auto m = std::get_if<int32_t PrintSettings_type::*>(&f.member))
            p.**m = ReadInteger(*key, section, f.name, fallback.toInt());
        else if (auto m = std::get_if<bool PrintSettings_type::*>(&f.member))
            p.**m = ReadInteger(*key, section, f.name, fallback.toInt()) != 0;
    }
}

QString WritePrintSettings(char profile, const PrintSettings_type& p) {
    const char* section = ProfileSection(profile);
    if (!section)
        return {};
    auto key = OpenIniKey(true);
    if (!key)
        return {};
    for (const PrintSettingField& f : PrintSettingFields()) {
        // The same table as in ReadPrintSettings keeps names and types in step. A yes/no field is
        // stored as 1 or 0, which the load turns back by comparing with 0.
        if (auto m = std::get_if<QString PrintSettings_type::*>(&f.member))
            key->SetValue(section, f.name, p.**m);
        else if (auto m = std::get_if<int32_t PrintSettings_type::*>(&f.member))
            WriteInteger(*key, section, f.name, p.**m);
        else if (auto m = std::get_if<bool PrintSettings_type::*>(&f.member))
            WriteInteger(*key, section, f.name, p.**m ? 1 : 0);
    }
    return FlushOrSay(*key);
}

} // namespace merlow
