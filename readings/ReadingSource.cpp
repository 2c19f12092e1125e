/*
 * Turns poll outcomes and recorded frames into readings and signals them on. Both go through Make,
 * each with its own Stream, whose link state and alarm carry over from one poll to the next. The
 * replaying flag decides which of the two reaches Shown: during a replay live polls still update
 * lastLive_ and emit Live, and EndReplay shows the last of them again.
 */
#include "readings/ReadingSource.h"

namespace merlow::readings {

namespace {

// The state a poll's result leaves the link in; too few bytes leave it as it was.
LinkState StateAfter(link::PollResult result, LinkState before) {
    switch (result) {
    case link::PollResult::FrameRead:
        return LinkState::DataOk;
    case link::PollResult::BadFrame:
        return LinkState::DataError;
    case link::PollResult::LinkTimeout:
        return LinkState::Timeout;
    case link::PollResult::PortLost:
        return LinkState::PortLost;
    case link::PollResult::PortNotOpened:
        return LinkState::PortInvalid;
    case link::PollResult::TooFewBytes:
        break;
    }
    return before;
}

} // namespace

ReadingSource::ReadingSource(QObject* parent) : QObject(parent) {}

void ReadingSource::SetCalibrations(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal) {
    fwdCal_ = fwdCal;
    refCal_ = refCal;
}

void ReadingSource::ConfigureAlarm(bool on, double thresholdSwr, double armWatts) {
    live_.alarm.Configure(on, thresholdSwr, armWatts);
    replay_.alarm.Configure(on, thresholdSwr, armWatts);
}

void ReadingSource::AcknowledgeAlarm() {
    live_.alarm.Acknowledge();
    replay_.alarm.Acknowledge();
}

// Const for the source only: the caller's choice of stream settles whose link state and alarm
// advance.
Reading ReadingSource::Make(const link::PollOutcome& poll, Stream& stream) const {
    Reading r;
    r.AtMs = poll.PolledAtMs;
    r.Result = poll.Result;
    r.FwdAdc = poll.FwdAdc;
    r.RefAdc = poll.RefAdc;
    r.LinkChanged = poll.Result != link::PollResult::TooFewBytes;
    stream.link = StateAfter(poll.Result, stream.link);
    r.Link = stream.link;
    const bool noPort = poll.Result == link::PollResult::PortLost || poll.Result == link::PollResult::PortNotOpened;
    r.Blank = noPort || poll.Result == link::PollResult::BadFrame || poll.Result == link::PollResult::LinkTimeout;
    // Without a port the counts are none at all; otherwise what they read as,
    // even when nothing is shown of them.
    if (!noPort)
        r.Values = link::ConvertCounts(poll.FwdAdc, poll.RefAdc, fwdCal_, refCal_);
    if (r.Blank)
        r.Values.Bars.fill(0);
    // Take comes before State, which reports the run and the latch as this poll left them.
    const bool tripped = stream.alarm.Take(r);
    r.Alarm = stream.alarm.State(tripped);
    return r;
}

void ReadingSource::TakeLive(const link::PollOutcome& poll) {
    lastLive_ = Make(poll, live_);
    // Set after Make, which replayed frames share, so that they don't carry the radio's present
    // frequency.
    lastLive_.FrequencyHz = frequencyHz_;
    emit Live(lastLive_);
    if (!replaying_)
        emit Shown(lastLive_);
}

void ReadingSource::LiveDelivered() {
    if (!replaying_)
        emit ShownDelivered();
}

void ReadingSource::BeginReplay() {
    replaying_ = true;
    replay_.link = LinkState::Replay;
    // Drops a run left by an earlier replay: two high frames at its end and one at the start of
    // this one would otherwise make three and trip.
    replay_.alarm.Interrupt();
}

void ReadingSource::TakeReplayed(const RawFrame& frame) {
    if (!replaying_)
        return;
    link::PollOutcome poll;
    poll.Result = link::PollResult::FrameRead;
    poll.FwdAdc = frame.Fwd;
    poll.RefAdc = frame.Ref;
    poll.PolledAtMs = frame.TimeMs;
    Reading r = Make(poll, replay_);
    // Make has just set the link to DataOk for the frame read; both the reading and the stream go
    // back to Replay.
    r.Link = replay_.link = LinkState::Replay;
    r.Replayed = true;
    emit Shown(r);
}

void ReadingSource::ReplayDelivered() {
    if (replaying_)
        emit ShownDelivered();
}

// The display returns to what the port last said.
void ReadingSource::EndReplay() {
    if (!replaying_)
        return;
    replaying_ = false;
    Reading shown = lastLive_;
    // Set on the copy even if the last poll found too few bytes, since the link shown until now
    // was Replay.
    shown.LinkChanged = true;
    emit Shown(shown);
    emit ShownDelivered();
}

} // namespace merlow::readings
