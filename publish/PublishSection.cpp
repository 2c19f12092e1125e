/*
 * Binds the publishing settings to named entries of one section, with the rate held to the same
 * limits as in the dialog.
 */
#include "publish/PublishSection.h"

namespace merlow::publish {

const settings::Section<PublishSettings>& PublishSection() {
    using namespace merlow::settings;
    // Built on the first call and shared by later ones.
    static const Section<PublishSettings> section{
        QStringLiteral("MerlowPublish"),
        {
            Text("Url", &PublishSettings::Url),
            Integer<PublishSettings>("Rate", &PublishSettings::Rate, kMinRate, kMaxRate),
            Flag("On", &PublishSettings::On),
        }};
    return section;
}

} // namespace merlow::publish
