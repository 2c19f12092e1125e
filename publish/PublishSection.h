#pragma once
// How the publishing settings are stored: the section [MerlowPublish].

#include "publish/PublishSettings.h"
#include "settings/Binding.h"

namespace merlow::publish {

const settings::Section<PublishSettings>& PublishSection();

} // namespace merlow::publish
