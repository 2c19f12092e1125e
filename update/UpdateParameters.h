#pragma once
// Where the update is looked for: the machine-wide update parameters, read
// only, with a built-in default for every value that is missing.

#include "base/Messages.h"

#include <QString>

#include <functional>

namespace merlow::update {

// What the update asks or tells goes to its owner, which shows it (a window)
// or answers it (the command-line tool, tests); the answer comes back.
using UpdatePrompt = std::function<MessageAnswer(const MessageRequest&)>;

struct UpdateParameters {
    QString ftphost;
    QString ftplogin;
    QString ftpdir;
    QString updateinfo;
    QString localversion;
    QString localdescription;
    QString installername;
    QString ftppassword; // only ever used to log in

    bool operator==(const UpdateParameters&) const = default;
};

// Deployment values, chosen when the program is built.
QString UpdateSiteDomain();
QString UpdateSiteWebAddress();

// Every field at its built-in default; the password is empty.
UpdateParameters DefaultUpdateParameters();

// The question when the key cannot be opened; it names the key's file, which
// is what a user here can create or mend.
QString UpdateKeyQuestion(const QString& location);

// False when the machine-wide key in `keyFile` cannot be opened: the file is
// missing or unreadable.
bool OpenUpdateKey(const QString& keyFile);
// Reads the seven text values of the key, each with its default; the
// password, kept apart, stays as it is. False when the key cannot be opened.
bool ReadUpdateKey(const QString& keyFile, UpdateParameters& reg);
// As the update window loads its parameters: a key that cannot be opened
// has `ask` asked whether to go on with the defaults; No leaves `reg`
// unchanged, and Yes gives the defaults, the password empty.
bool ReadUpdateParameters(const QString& keyFile, UpdateParameters& reg, const UpdatePrompt& ask);

// A name the installer can be written under inside the temporary folder:
// no folder part, no "..".
bool IsPlainFileName(const QString& name);

// "host" or "host:port"; port 21 when none is given.
struct FtpHostPort {
    QString host;
    int port = 21;
};
FtpHostPort SplitFtpHost(const QString& ftphost);

} // namespace merlow::update
