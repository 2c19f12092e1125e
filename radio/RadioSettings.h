#pragma once
// What the program remembers of the radio, in a section of its own: where
// it is reached (empty: no radio), how often its frequency is read, and
// what follows from the band it is on.

#include <QString>

#include <cstdint>

namespace merlow::radio {

constexpr int32_t kDefaultPollMs = 500;
constexpr int32_t kMinPollMs = 100;
constexpr int32_t kMaxPollMs = 10000;

struct RadioSettings {
    QString Url;                    // rigctld://HOST[:PORT] or hamlib:MODEL:DEVICE[?baud=N]; empty: off
    int32_t PollMs = kDefaultPollMs; // between two readings of the frequency
    bool FollowBand = true;          // the set whose range holds the frequency converts the readings
    bool UploadOnBandChange = false; // and is uploaded to the module, when the band has settled
    bool UnkeyOnAlarm = false;       // an SWR alarm that trips unkeys the radio

    bool operator==(const RadioSettings&) const = default;
};

} // namespace merlow::radio
