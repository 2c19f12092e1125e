#pragma once
// One connection to the radio through Hamlib: its frequency, its keying
// (PTT), its RF power level and its mode. Every call waits until the radio
// answers or its time-out has passed, so a client lives on a thread of its
// own, never the window's.

#include "base/Result.h"
#include "radio/RigUrl.h"

#include <QString>

#include <vector>

struct s_rig;

namespace merlow::radio {

// Readies Hamlib for use from any thread; call on the main thread before a
// client is made elsewhere (a client made here calls it itself).
void PrepareHamlib();

class RigClient {
public:
    RigClient();
    ~RigClient(); // closes
    RigClient(const RigClient&) = delete;
    RigClient& operator=(const RigClient&) = delete;

    // How long one call waits for the radio.
    Result<> Open(const RigUrl& url, int timeoutMs = 1000);
    void Close();
    bool IsOpen() const { return rig_ != nullptr; }

    Result<double> Frequency(); // Hz
    Result<> SetFrequency(double hz);
    Result<bool> Keyed();
    Result<> SetKeyed(bool keyed);
    // Hamlib's RF power level, 0 to 1; not every rig has one.
    bool HasPowerLevel() const;
    Result<double> PowerLevel();
    Result<> SetPowerLevel(double level);
    // The mode as Hamlib names it ("USB", "CW", "FM").
    Result<QString> Mode();
    Result<> SetMode(const QString& mode);

private:
    Result<> Check(int status, const char* what) const;

    s_rig* rig_ = nullptr;
    QString where_;
};

// A rig model of Hamlib's list: its number, its maker and its name.
struct RigModel {
    int number = 0;
    QString maker, name;
};
// Every model this Hamlib knows, by number.
std::vector<RigModel> RigModels();

} // namespace merlow::radio
