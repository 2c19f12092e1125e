/*
 * Binds each field of RadioSettings to the key it is stored under.
 */
#include "radio/RadioSection.h"

namespace merlow::radio {

// Built on the first call and kept until the program ends, so the reference may be held. Changing
// a key's text would part it from values already stored.
const settings::Section<RadioSettings>& RadioSection() {
    using namespace merlow::settings;
    static const Section<RadioSettings> section{
        QStringLiteral("MerlowRadio"),
        {
            Text("Url", &RadioSettings::Url),
            Integer<RadioSettings>("PollMs", &RadioSettings::PollMs, kMinPollMs, kMaxPollMs),
            Flag("FollowBand", &RadioSettings::FollowBand),
            Flag("UploadOnBandChange", &RadioSettings::UploadOnBandChange),
            Flag("UnkeyOnAlarm", &RadioSettings::UnkeyOnAlarm),
        }};
    return section;
}

} // namespace merlow::radio
