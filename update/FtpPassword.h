#pragma once
// The FTP password lives in the protected credential store (key
// "ftppassword"), never in the parameters' file. It is never logged or
// shown: absent, or no store running, gives an empty text; a store that
// failed says why apart from the password.

#include "update/UpdateServices.h"

class QObject;

namespace merlow::update {

// Answers later, on `context`'s thread (see settings::ReadSecret).
void ReadFtpPasswordFromStore(QObject* context, FtpPasswordDone done);

} // namespace merlow::update
