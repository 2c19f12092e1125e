/*
 * Wraps one Hamlib handle and turns its status codes into Results with a readable reason. Open()
 * sets up the handle and keeps it only once the radio has opened, so IsOpen() is true just between
 * a successful Open() and Close(). The calls in between go to the current VFO and pass their
 * status through Check(). RigModels() needs no connection; it lists what Hamlib supports.
 */
#include "radio/RigClient.h"

#include <hamlib/rig.h>

#include <algorithm>
#include <clocale>
#include <mutex>

namespace merlow::radio {
namespace {

} // namespace

void PrepareHamlib() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Its chatter goes to stderr unless told otherwise.
        rig_set_debug(RIG_DEBUG_NONE);
        // Hamlib switches the numeric locale to C around its parsing and
        // back, keeping the old name past the switch that frees it; with C
        // in force nothing is freed. The program's own numbers go through
        // QLocale, which this does not touch.
        std::setlocale(LC_NUMERIC, "C");
    });
}

RigClient::RigClient() { PrepareHamlib(); }

RigClient::~RigClient() { Close(); }

// `what` completes the sentence: "tell its frequency" gives "The radio at /dev/ttyUSB0 did not
// tell its frequency: ...".
Result<> RigClient::Check(int status, const char* what) const {
    if (status == RIG_OK)
        return {};
    return Failure(QStringLiteral("The radio at %1 did not %2: %3.")
                       .arg(where_, QLatin1String(what), QString::fromLocal8Bit(rigerror(status)).trimmed()));
}

Result<> RigClient::Open(const RigUrl& url, int timeoutMs) {
    Close();
    // Set before anything can fail, as the messages name the radio by it.
    where_ = url.Where();
    RIG* rig = rig_init(url.Model);
    if (!rig)
        return Failure(QStringLiteral("Hamlib has no rig model %1.").arg(url.Model));
    const QByteArray device = url.Device.toLocal8Bit();
    // Hamlib takes its settings as text, and they must be in place before rig_open(), which uses
    // them to reach the radio.
    rig_set_conf(rig, rig_token_lookup(rig, "rig_pathname"), device.constData());
    rig_set_conf(rig, rig_token_lookup(rig, "timeout"), QByteArray::number(timeoutMs).constData());
    // No repeats within Hamlib, so a silent radio costs one time-out and not several; trying again
    // is left to the caller.
    rig_set_conf(rig, rig_token_lookup(rig, "retry"), "0");
    if (url.Baud > 0)
        rig_set_conf(rig, rig_token_lookup(rig, "serial_speed"), QByteArray::number(url.Baud).constData());
    if (const int status = rig_open(rig); status != RIG_OK) {
        // A handle that did not open still has to be freed; rig_ stays null.
        rig_cleanup(rig);
        return Failure(QStringLiteral("The radio at %1 could not be opened: %2.")
                           .arg(where_, QString::fromLocal8Bit(rigerror(status)).trimmed()));
    }
    // What is read is what the radio says now, not what Hamlib kept.
    rig_set_cache_timeout_ms(rig, HAMLIB_CACHE_ALL, 0);
    rig_ = rig;
    return {};
}

// May be called at any time, also twice: without a handle it does nothing. rig_cleanup() frees the
// handle, so it comes last.
void RigClient::Close() {
    if (!rig_)
        return;
    rig_close(rig_);
    rig_cleanup(rig_);
    rig_ = nullptr;
}

Result<double> RigClient::Frequency() {
    freq_t hz = 0;
    if (const Result<> done = Check(rig_get_freq(rig_, RIG_VFO_CURR, &hz), "tell its frequency"); !done)
        return Failure(done.error());
    return hz;
}

Result<> RigClient::SetFrequency(double hz) {
    return Check(rig_set_freq(rig_, RIG_VFO_CURR, hz), "take the frequency");
}

Result<bool> RigClient::Keyed() {
    ptt_t ptt = RIG_PTT_OFF;
    if (const Result<> done = Check(rig_get_ptt(rig_, RIG_VFO_CURR, &ptt), "tell whether it transmits"); !done)
        return Failure(done.error());
    // Hamlib has more than one "on" (by microphone or data input, for instance); each counts as
    // keyed.
    return ptt != RIG_PTT_OFF;
}

Result<> RigClient::SetKeyed(bool keyed) {
    return Check(rig_set_ptt(rig_, RIG_VFO_CURR, keyed ? RIG_PTT_ON : RIG_PTT_OFF), keyed ? "key" : "unkey");
}

// Asks for both directions: a rig that can set its level but not tell it, or the reverse, counts
// as having none. Works without an open radio too, giving false.
bool RigClient::HasPowerLevel() const {
    return rig_ && rig_has_set_level(rig_, RIG_LEVEL_RFPOWER) && rig_has_get_level(rig_, RIG_LEVEL_RFPOWER);
}

Result<double> RigClient::PowerLevel() {
    value_t value{};
    if (const Result<> done = Check(rig_get_level(rig_, RIG_VFO_CURR, RIG_LEVEL_RFPOWER, &value), "tell its power level");
        !done)
        return Failure(done.error());
    // The RF power level is one of Hamlib's floating-point levels, hence the member f.
    return value.f;
}

Result<> RigClient::SetPowerLevel(double level) {
    value_t value{};
    // Out-of-range levels are brought to the nearer end: 1.2 is sent as 1.0, -0.1 as 0.
    value.f = static_cast<float>(std::clamp(level, 0.0, 1.0));
    return Check(rig_set_level(rig_, RIG_VFO_CURR, RIG_LEVEL_RFPOWER, value), "take the power level");
}

Result<QString> RigClient::Mode() {
    rmode_t mode = RIG_MODE_NONE;
    pbwidth_t width = 0;
    if (const Result<> done = Check(rig_get_mode(rig_, RIG_VFO_CURR, &mode, &width), "tell its mode"); !done)
        return Failure(done.error());
    return QString::fromLatin1(rig_strrmode(mode));
}

Result<> RigClient::SetMode(const QString& name) {
    const rmode_t mode = rig_parse_mode(name.toLatin1().constData());
    if (mode == RIG_MODE_NONE)
        return Failure(QStringLiteral("Hamlib knows no mode \"%1\".").arg(name));
    // Setting a mode also sets the filter width, to the rig's normal one for that mode.
    return Check(rig_set_mode(rig_, RIG_VFO_CURR, mode, rig_passband_normal(rig_, mode)), "take the mode");
}

std::vector<RigModel> RigModels() {
    PrepareHamlib();
    static std::once_flag loaded;
    // Hamlib lists only the backends that are loaded, so all are loaded first, once per program.
    std::call_once(loaded, [] { rig_load_all_backends(); });
    std::vector<RigModel> models;
    // The callback must be a plain C function, so the lambda captures nothing and gets the vector
    // through the data pointer.
    rig_list_foreach(
        [](const rig_caps* caps, rig_ptr_t data) {
            static_cast<std::vector<RigModel>*>(data)->push_back(
                {static_cast<int>(caps->rig_model), QString::fromLatin1(caps->mfg_name),
                 QString::fromLatin1(caps->model_name)});
            return 1; // go on
        },
        &models);
    std::sort(models.begin(), models.end(), [](const RigModel& a, const RigModel& b) { return a.number < b.number; });
    return models;
}

} // namespace merlow::radio
