#pragma once
// What the program remembers of publishing readings to a broker, in a
// section of its own. The password is not here: it lives in the desktop's
// keyring only.

#include <QString>

#include <cstdint>

namespace merlow::publish {

constexpr int32_t kDefaultRate = 5; // readings a second
constexpr int32_t kMinRate = 1;
constexpr int32_t kMaxRate = 60; // about what the fast poll gives

struct PublishSettings {
    QString Url; // mqtt://[user@]host[:port]/PREFIX or mqtts://…
    int32_t Rate = kDefaultRate;
    bool On = false;

    bool operator==(const PublishSettings&) const = default;
};

} // namespace merlow::publish
