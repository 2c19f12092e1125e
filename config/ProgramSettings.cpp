#include "config/ProgramSettings.h"

#include "base/ProgramFolders.h"
#include "calibration/ReferenceSection.h"
#include "publish/PublishSection.h"
#include "readings/BenchSection.h"
#include "settings/SectionStore.h"
#include "summary/ExportSection.h"

namespace merlow::config {
namespace {

using namespace merlow::settings;

// The sections the program has always had, as it has always stored them.
const Section<ProgramSettings>& PortSection() {
    static const Section<ProgramSettings> section{QStringLiteral("RS232"), {Text("comport", &ProgramSettings::comport)}};
    return section;
}

const Section<ProgramSettings>& FilesSection() {
    static const Section<ProgramSettings> section{QStringLiteral("Files"),
                                                  {Text("fwdcalfile", &ProgramSettings::fwdcalfile),
                                                   Text("refcalfile", &ProgramSettings::refcalfile)}};
    return section;
}

// Read, never written: the choice is the installer's.
const Section<ProgramSettings>& DisplaySection() {
    static const Section<ProgramSettings> section{QStringLiteral("Display"),
                                                  {ReadOnly(Flag("PrintInColor", &ProgramSettings::PrintInColor))}};
    return section;
}

const Section<ProgramSettings>& PlacesSection() {
    static const Section<ProgramSettings> section{QStringLiteral("coordinates"),
                                                  {
                                                      Integer("mainformleft", &ProgramSettings::mainformleft),
                                                      Integer("mainformtop", &ProgramSettings::mainformtop),
                                                      Integer("calformtop", &ProgramSettings::calformtop),
                                                      Integer("calformleft", &ProgramSettings::calformleft),
                                                      Integer("summformtop", &ProgramSettings::summformtop),
                                                      Integer("summformleft", &ProgramSettings::summformleft),
                                                      Integer("summformheight", &ProgramSettings::summformheight),
                                                      Integer("summformwidth", &ProgramSettings::summformwidth),
                                                  }};
    return section;
}

// Screen clamp: each check strict; a change is stored at once.
Result<> ClampToScreen(ProgramSettings& data, QSize screen) {
    const int w = screen.width(), h = screen.height();
    struct Bound {
        int32_t ProgramSettings::*field;
        int limit;
    };
    const Bound bounds[] = {
        {&ProgramSettings::mainformleft, w - 100}, {&ProgramSettings::mainformtop, h - 100},
        {&ProgramSettings::calformleft, w - 100},  {&ProgramSettings::calformtop, h - 100},
        {&ProgramSettings::summformleft, w - 100}, {&ProgramSettings::summformtop, h - 100},
        {&ProgramSettings::summformwidth, w},      {&ProgramSettings::summformheight, h},
    };
    bool clamped = false;
    for (const Bound& b : bounds) {
        if (data.*b.field > b.limit) {
            data.*b.field = b.limit;
            clamped = true;
        }
    }
    return clamped ? WriteWindowPlaces(data) : Result<>();
}

} // namespace

Result<> CreateSettingsStore() {
    KeyStore key;
    if (!key.Exists() && !key.Create())
        return Failure(kStoreFailedText);
    return {};
}

ProgramSettings DefaultSettings() {
    ProgramSettings d;
    const QString caldata = DataFolder() + QStringLiteral("Caldata/");
    d.comport = QStringLiteral("COM1");
    d.fwdcalfile = caldata + QStringLiteral("Dalmo_default.fwd");
    d.refcalfile = caldata + QStringLiteral("Dalmo_default.ref");
    d.mainformleft = d.mainformtop = d.calformtop = d.calformleft = d.summformtop = d.summformleft = 30;
    d.summformwidth = 750;
    d.summformheight = 530;
    d.PrintInColor = true;
    d.SummaryExport = summary::DefaultExportSettings();
    return d;
}

std::vector<SettingsSection> SettingsSections() {
    std::vector<SettingsSection> sections;
    const auto add = [&](const auto& section, const auto& part) {
        SettingsSection listed{section.name, {}};
        for (const auto& value : section.values)
            listed.values.push_back({value.name, value.kind, value.text(part)});
        sections.push_back(listed);
    };
    // Each as the program loads it, defaults included.
    ProgramSettings d;
    (void)ReadWindowPlaces(d, std::nullopt);
    ReadSettings(d);
    add(PortSection(), d);
    add(FilesSection(), d);
    add(PlacesSection(), d);
    add(DisplaySection(), d);
    add(summary::ExportSection(), d.SummaryExport);
    add(readings::BenchSection(), d.Bench);
    add(calibration::ReferenceSection(), d.Reference);
    add(publish::PublishSection(), d.Publish);
    return sections;
}

Result<> ReadWindowPlaces(ProgramSettings& data, std::optional<QSize> screen) {
    auto key = OpenKeyStore(false);
    if (!key)
        return {};
    Load(*key, PlacesSection(), data, DefaultSettings());
    key.reset();
    return screen ? ClampToScreen(data, *screen) : Result<>();
}

void ReadSettings(ProgramSettings& data) {
    auto key = OpenKeyStore(false);
    if (!key)
        return;
    const ProgramSettings defaults = DefaultSettings();
    for (const auto* section : {&PortSection(), &FilesSection(), &DisplaySection()})
        Load(*key, *section, data, defaults);
    Load(*key, summary::ExportSection(), data.SummaryExport, defaults.SummaryExport);
    Load(*key, readings::BenchSection(), data.Bench);
    Load(*key, calibration::ReferenceSection(), data.Reference);
    Load(*key, publish::PublishSection(), data.Publish);
}

Result<> WriteSettings(const ProgramSettings& data) {
    auto key = OpenKeyStore(true);
    if (!key)
        return Failure(SaveFailedText(KeyStore::Location()));
    for (const auto* section : {&PortSection(), &FilesSection(), &DisplaySection()})
        Save(*key, *section, data);
    Save(*key, summary::ExportSection(), data.SummaryExport);
    Save(*key, readings::BenchSection(), data.Bench);
    Save(*key, calibration::ReferenceSection(), data.Reference);
    Save(*key, publish::PublishSection(), data.Publish);
    return FlushOrFail(*key);
}

Result<> WriteWindowPlaces(const ProgramSettings& data) {
    auto key = OpenKeyStore(true);
    if (!key)
        return Failure(SaveFailedText(KeyStore::Location()));
    Save(*key, PlacesSection(), data);
    return FlushOrFail(*key);
}

} // namespace merlow::config
