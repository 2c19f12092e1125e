#pragma once
// The FTP password lives in the protected credential store (service
// "Dalmo/merlow", key "ftppassword"), never in the parameters' file. It is
// never logged or shown: absent, or no store running, gives an empty text;
// a store that failed says why apart from the password.

#include "update/UpdateServices.h"

namespace merlow::update {

FtpPassword ReadFtpPasswordFromStore();

} // namespace merlow::update
