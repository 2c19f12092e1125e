#include "tests/support/OrdinaryUser.h"

#include <stdexcept>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
}

AsOrdinaryUser::AsOrdinaryUser() {
    if (geteuid() != 0)
        return;
    setfsuid(kNobody);
    // setfsuid reports the previous id whether or not it changed anything.
    if (setfsuid(static_cast<uid_t>(-1)) != static_cast<int>(kNobody))
        throw std::runtime_error("setfsuid to nobody failed");
    switched_ = true;
}

AsOrdinaryUser::~AsOrdinaryUser() {
    if (switched_)
        setfsuid(0);
}

QStringList CommandAsOrdinaryUser(const QString& program, const QStringList& args) {
    if (geteuid() != 0)
        return QStringList{program} + args;
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), program} +
           args;
}
