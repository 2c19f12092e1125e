#pragma once
// The FTP password lives in the protected credential store (service
// "Dalmo/merlow", key "ftppassword"), never in the parameters' file. It is
// never logged or shown: absent, or no store running, gives an empty text
// and nothing else.

#include <QString>

#include <functional>

namespace merlow {

using FtpPasswordReader = std::function<QString()>;

// Tests and the command-line tool install their own reader; an empty one
// restores the credential store. Returns the reader installed before.
FtpPasswordReader SetFtpPasswordReader(FtpPasswordReader reader);
QString ReadFtpPassword();

} // namespace merlow
