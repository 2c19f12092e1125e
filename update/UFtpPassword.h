#pragma once
// The FTP password lives in the protected credential store (service
// "Dalmo/merlow", key "ftppassword"), never in the parameters' file. It is
// never logged or shown: absent, or no store running, gives an empty text;
// a store that failed says why apart from the password.

#include <QString>

#include <functional>

namespace merlow {

using FtpPasswordReader = std::function<QString()>;

// Tests and the command-line tool install their own reader; an empty one
// restores the credential store. Returns the reader installed before.
FtpPasswordReader SetFtpPasswordReader(FtpPasswordReader reader);
QString ReadFtpPassword();
// Why the last read from the credential store gave no password when the
// store itself failed (no keyring, a locked one, access refused); empty
// when it answered, with or without a password, or a reader is installed.
QString FtpPasswordProblem();

} // namespace merlow
