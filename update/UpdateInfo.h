#pragma once
// What the update window shows: the installed version, and what the
// server's update information file says about the newest release.

#include <QString>

namespace merlow::update {

struct UpdateInfo {
    QString localversion;
    QString localdescription;
    QString installername;
    QString newversion;
    QString description;
    QString versionmsg1;
    QString versionmsg2;
    QString msga;
    QString msgb;
    QString msgc;
    QString msgd;
    QString msge;
    QString msgf;
    QString actionmsg;
    QString scripturl; // read, used by nothing
    bool cancelled = false;

    bool operator==(const UpdateInfo&) const = default;
};

inline const QString kLatestInstalledText =
    QStringLiteral("You already have the latest version installed.");
inline const QString kBetaTestText =
    QStringLiteral("But the 'Get update' button is enabled for beta test purposes!!");

void ClearUpdateInfo(UpdateInfo& info);

// Versions compare as texts, code by code: "1,1,10,0" is not newer than
// "1,1,9,0".
bool IsNewerVersion(const QString& newversion, const QString& localversion);

// Reads the section "AppUpdate" of the information file at `path` (missing
// keys read empty), then compares the versions. False when the file cannot
// be read; the fields are then read as empty all the same.
bool ReadUpdateInfo(UpdateInfo& info, const QString& path);

// The texts of the window's information labels.
struct UpdateLabels {
    QString AppLocalVersion;
    QString AppNewVersion;
    QString AppActionMsg;
    QString AppReport1;
    QString AppReport2;
    QString AppReport3;

    bool operator==(const UpdateLabels&) const = default;
};

UpdateLabels ShowUpdateInfo(const UpdateInfo& info);

} // namespace merlow::update
