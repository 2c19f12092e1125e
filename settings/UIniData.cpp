#include "settings/UIniData.h"

#include "base/UDecimalText.h"
#include "base/UGlobals.h"
#include "base/UMessages.h"
#include "settings/UKeyStore.h"

#include <QDir>

namespace merlow {

IniData_type IniData;

namespace {

const QString kRs232 = QStringLiteral("RS232");
const QString kFiles = QStringLiteral("Files");
const QString kDisplay = QStringLiteral("Display");
const QString kSummaries = QStringLiteral("Summaries");
const QString kCoordinates = QStringLiteral("coordinates");

ScreenSizeProvider& ScreenSize() {
    static ScreenSizeProvider provider;
    return provider;
}

// A connection for one load or save. A load needs no store on disk (every
// value then reads as its default); a save creates it. Nothing when the
// store cannot be opened, and the operation does nothing.
std::optional<TIniKey> OpenIniKey(bool forWriting) {
    TIniKey key;
    if (forWriting ? !key.Create() : !key.Readable())
        return std::nullopt;
    return key;
}

int32_t ReadInteger(TIniKey& key, const QString& section, const QString& name, int32_t fallback) {
    return ParseDecimal(key.Value(section, name).value_or(QString())).value_or(fallback);
}

QString ReadText(TIniKey& key, const QString& section, const QString& name, const QString& fallback) {
    return key.Value(section, name).value_or(fallback);
}

// A save that did not reach the store is said at once: the user would
// otherwise find the old values at the next start.
void FlushOrWarn(TIniKey& key) {
    if (!key.Flush())
        ShowMessage({kMessageTitle, IniSaveFailedText(TIniKey::Location()), MessageIcon::Warning,
                     MessageButtons::Ok});
}

void WriteInteger(TIniKey& key, const QString& section, const QString& name, int32_t value) {
    key.SetValue(section, name, QString::number(value));
}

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

// Screen clamp: each check strict; every change stored at once.
void ClampToScreen(QSize screen) {
    const int w = screen.width(), h = screen.height();
    struct Bound {
        int32_t IniData_type::*field;
        int limit;
    };
    const Bound bounds[] = {
        {&IniData_type::mainformleft, w - 100}, {&IniData_type::mainformtop, h - 100},
        {&IniData_type::calformleft, w - 100},  {&IniData_type::calformtop, h - 100},
        {&IniData_type::summformleft, w - 100}, {&IniData_type::summformtop, h - 100},
        {&IniData_type::summformwidth, w},      {&IniData_type::summformheight, h},
    };
    for (const Bound& b : bounds) {
        if (IniData.*b.field > b.limit) {
            IniData.*b.field = b.limit;
            WriteCoordinates();
        }
    }
}

} // namespace

void SetScreenSizeProvider(ScreenSizeProvider provider) { ScreenSize() = std::move(provider); }

void CreateIniKey() {
    TIniKey key;
    if (key.Exists() || key.Create())
        return;
    ShowMessage({kMessageTitle, kIniKeyFailedText, MessageIcon::Warning, MessageButtons::Ok});
}

void ReadCoordinates() {
    auto key = OpenIniKey(false);
    if (!key)
        return;
    IniData.mainformtop = ReadInteger(*key, kCoordinates, "mainformtop", 30);
    IniData.mainformleft = ReadInteger(*key, kCoordinates, "mainformleft", 30);
    IniData.calformtop = ReadInteger(*key, kCoordinates, "calformtop", 30);
    IniData.calformleft = ReadInteger(*key, kCoordinates, "calformleft", 30);
    IniData.summformtop = ReadInteger(*key, kCoordinates, "summformtop", 30);
    IniData.summformleft = ReadInteger(*key, kCoordinates, "summformleft", 30);
    IniData.summformwidth = ReadInteger(*key, kCoordinates, "summformwidth", 750);
    IniData.summformheight = ReadInteger(*key, kCoordinates, "summformheight", 530);
    key.reset();
    if (ScreenSize()) {
        if (const std::optional<QSize> screen = ScreenSize()())
            ClampToScreen(*screen);
    }
}

void ReadIniData() {
    auto key = OpenIniKey(false);
    if (!key)
        return;
    const QString caldata = DataFolder() + QStringLiteral("Caldata/");
    IniData.comport = ReadText(*key, kRs232, "Comport", "COM1");
    IniData.fwdcalfile = ReadText(*key, kFiles, "fwdcalfile", caldata + "Dalmo_default.fwd");
    IniData.refcalfile = ReadText(*key, kFiles, "refcalfile", caldata + "Dalmo_default.ref");
    IniData.PrintInColor = ReadInteger(*key, kDisplay, "PrintInColor", 1) != 0;
    IniData.SummaryExportFolder =
        ReadText(*key, kSummaries, "SummaryExportFolder", QDir::homePath() + QLatin1Char('/'));
    IniData.SummaryExportFile = ReadText(*key, kSummaries, "SummaryExportFile", "TempSummary.rtf");
    IniData.SummaryExportBefore = ReadText(*key, kSummaries, "SummaryExportBefore", "");
    IniData.SummaryExportAfter = ReadText(*key, kSummaries, "SummaryExportAfter", "");
}

void WriteIniData() {
    auto key = OpenIniKey(true);
    if (!key)
        return;
    key->SetValue(kRs232, "comport", IniData.comport);
    key->SetValue(kFiles, "fwdcalfile", IniData.fwdcalfile);
    key->SetValue(kFiles, "refcalfile", IniData.refcalfile);
    key->SetValue(kSummaries, "SummaryExportFolder", IniData.SummaryExportFolder);
    key->SetValue(kSummaries, "SummaryExportFile", IniData.SummaryExportFile);
    key->SetValue(kSummaries, "SummaryExportBefore", IniData.SummaryExportBefore);
    key->SetValue(kSummaries, "SummaryExportAfter", IniData.SummaryExportAfter);
    FlushOrWarn(*key);
}

void WriteCoordinates() {
    auto key = OpenIniKey(true);
    if (!key)
        return;
    WriteInteger(*key, kCoordinates, "mainformtop", IniData.mainformtop);
    WriteInteger(*key, kCoordinates, "mainformleft", IniData.mainformleft);
    WriteInteger(*key, kCoordinates, "calformtop", IniData.calformtop);
    WriteInteger(*key, kCoordinates, "calformleft", IniData.calformleft);
    WriteInteger(*key, kCoordinates, "summformtop", IniData.summformtop);
    WriteInteger(*key, kCoordinates, "summformleft", IniData.summformleft);
    WriteInteger(*key, kCoordinates, "summformwidth", IniData.summformwidth);
    WriteInteger(*key, kCoordinates, "summformheight", IniData.summformheight);
    FlushOrWarn(*key);
}

void ReadPrintSettings(char profile) {
    const char* section = ProfileSection(profile);
    if (!section)
        return;
    auto key = OpenIniKey(false);
    if (!key)
        return;
    PrintSettings_type& p = IniData.Print;
    for (const PrintSettingField& f : PrintSettingFields()) {
        const QString fallback = QString::fromLatin1(f.defaultText);
        if (auto m = std::get_if<QString PrintSettings_type::*>(&f.member))
            p.**m = ReadText(*key, section, f.name, fallback);
        else if (auto m = std::get_if<int32_t PrintSettings_type::*>(&f.member))
            p.**m = ReadInteger(*key, section, f.name, fallback.toInt());
        else if (auto m = std::get_if<bool PrintSettings_type::*>(&f.member))
            p.**m = ReadInteger(*key, section, f.name, fallback.toInt()) != 0;
    }
}

void WritePrintSettings(char profile) {
    const char* section = ProfileSection(profile);
    if (!section)
        return;
    auto key = OpenIniKey(true);
    if (!key)
        return;
    const PrintSettings_type& p = IniData.Print;
    for (const PrintSettingField& f : PrintSettingFields()) {
        if (auto m = std::get_if<QString PrintSettings_type::*>(&f.member))
            key->SetValue(section, f.name, p.**m);
        else if (auto m = std::get_if<int32_t PrintSettings_type::*>(&f.member))
            WriteInteger(*key, section, f.name, p.**m);
        else if (auto m = std::get_if<bool PrintSettings_type::*>(&f.member))
            WriteInteger(*key, section, f.name, p.**m ? 1 : 0);
    }
    FlushOrWarn(*key);
}

} // namespace merlow
