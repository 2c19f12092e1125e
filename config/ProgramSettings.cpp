/*
 * Loads, saves and lists the user's settings by walking declarations that tie a stored name to a
 * member of ProgramSettings. ForEachChoice holds the list of choice sections, so loading, saving
 * and listing cover the same ones in the same order. Window places and the summary's print profile
 * stand outside it because Save writes them under flags of their own. Load reads everything and
 * may then call Save to store places it pulled back onto the screen.
 */
#include "config/ProgramSettings.h"

#include "base/ProgramFolders.h"
#include "calibration/ReferenceSection.h"
#include "printing/PrintProfile.h"
#include "publish/PublishSection.h"
#include "radio/RadioSection.h"
#include "readings/BenchSection.h"
#include "settings/SectionStore.h"
#include "summary/ExportSection.h"

namespace merlow::config {
namespace {

using namespace merlow::settings;

// The sections the program has always had, as it has always stored them.
const Section<ProgramSettings>& PortSection() {
    // Built on the first call and kept, so the returned reference stays valid. The quoted names
    // are the stored ones: after a rename, values saved under the old name are no longer found and
    // load as defaults.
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

// Screen clamp: each check strict. True when a place changed.
bool ClampToScreen(ProgramSettings& data, QSize screen) {
    const int w = screen.width(), h = screen.height();
    struct Bound {
        int32_t ProgramSettings::*field;
        int limit;
    };
    // Left and top stop 100 short of the far edge, sizes at the full screen. On 1920 by 1080 a
    // mainformleft of 1900 becomes 1820, while 1820 itself passes and does not count as a change.
    // Values below the limit, negative ones included, are kept.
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
    return clamped;
}

// The choices, in the order they have always been written, then ours.
template <class Data, class Each> void ForEachChoice(Data& data, const ProgramSettings& defaults, Each each) {
    // Data is a template parameter so that Load gets parts it can fill and Save gets const ones.
    // The parts differ in type, so the callable has to be generic. A section added here is loaded,
    // saved under Stored::Choices and listed without further changes.
    each(PortSection(), data, defaults);
    each(FilesSection(), data, defaults);
    each(DisplaySection(), data, defaults);
    each(summary::ExportSection(), data.SummaryExport, defaults.SummaryExport);
    each(readings::BenchSection(), data.Bench, defaults.Bench);
    each(calibration::ReferenceSection(), data.Reference, defaults.Reference);
    each(publish::PublishSection(), data.Publish, defaults.Publish);
    each(radio::RadioSection(), data.Radio, defaults.Radio);
}

} // namespace

Result<> SettingsStore::Create() const {
    KeyStore key(file_);
    if (!key.Exists() && !key.Create())
        return Failure(kStoreFailedText);
    return {};
}

Result<> SettingsStore::Load(ProgramSettings& data, std::optional<QSize> screen) const {
    auto key = OpenKeyStore(file_, false);
    // A store that does not open is no failure here: data keeps what the caller put in, so a
    // caller who wants defaults fills them in first, as SettingsSections does.
    if (!key)
        return {};
    const ProgramSettings defaults = DefaultSettings();
    settings::Load(*key, PlacesSection(), data, defaults);
    ForEachChoice(data, defaults, [&key](const auto& section, auto& part, const auto& partDefaults) {
        settings::Load(*key, section, part, partDefaults);
    });
    settings::Load(*key, printing::SummaryPrintSection(), data.SummaryPrint);
    // Ends this connection before Save opens its own on the same file.
    key.reset();
    // The condition is the whole of screen && ClampToScreen: places are saved only when a screen
    // was given and a place changed. Otherwise the load reports success.
    return screen && ClampToScreen(data, *screen) ? Save(data, Stored::Places) : Result<>();
}

Result<> SettingsStore::Save(const ProgramSettings& data, Stored what) const {
    auto key = OpenKeyStore(file_, true);
    if (!key)
        return Failure(SaveFailedText(file_));
    // The flags are single bits: Places | Choices is 3, and 3 & 4 is 0, so such a save leaves the
    // print profile alone.
    if (what & Stored::Choices) {
        // data also fills the slot for the defaults, which this callable ignores.
        ForEachChoice(data, data, [&key](const auto& section, const auto& part, const auto&) {
            settings::Save(*key, section, part);
        });
    }
    if (what & Stored::Places)
        settings::Save(*key, PlacesSection(), data);
    if (what & Stored::SummaryPrint)
        settings::Save(*key, printing::SummaryPrintSection(), data.SummaryPrint);
    return FlushOrFail(*key);
}

ProgramSettings DefaultSettings() {
    ProgramSettings d;
    // No separator is added between the two, so DataFolder() has to end in one.
    const QString caldata = DataFolder() + QStringLiteral("Caldata/");
    d.comport = QStringLiteral("COM1");
    d.fwdcalfile = caldata + QStringLiteral("Dalmo_default.fwd");
    d.refcalfile = caldata + QStringLiteral("Dalmo_default.ref");
    d.mainformleft = d.mainformtop = d.calformtop = d.calformleft = d.summformtop = d.summformleft = 30;
    d.summformwidth = 750;
    d.summformheight = 530;
    d.PrintInColor = true;
    // The parts not set in this function keep the values their own types start with.
    d.SummaryExport = summary::DefaultExportSettings();
    return d;
}

std::vector<SettingsSection> SettingsSections(const SettingsStore& store) {
    std::vector<SettingsSection> sections;
    // Each value brings its own conversion to text, so one generic lambda serves parts of
    // different types.
    const auto add = [&](const auto& section, const auto& part) {
        SettingsSection listed{section.name, {}};
        for (const auto& value : section.values)
            listed.values.push_back({value.name, value.kind, value.text(part)});
        sections.push_back(listed);
    };
    // Each as the program loads it, defaults included.
    ProgramSettings d = DefaultSettings();
    (void)store.Load(d); // without a screen nothing is written
    add(PlacesSection(), d);
    ForEachChoice(d, d, [&add](const auto& section, const auto& part, const auto&) { add(section, part); });
    add(printing::SummaryPrintSection(), d.SummaryPrint);
    return sections;
}

} // namespace merlow::config
