#pragma once
// Permission checks as an ordinary user would meet them, also when the tests
// run as root (CI does): file access from this thread then goes through the
// file-system user id of "nobody", which also drops root's right to ignore
// file modes. As an ordinary user nothing changes.

#include <QStringList>

class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool switched_ = false;
};

// The program and arguments that run `program` `args` as an ordinary user:
// through setpriv as "nobody" when the tests run as root.
QStringList CommandAsOrdinaryUser(const QString& program, const QStringList& args);

// Opens `path` for reading and writing as an ordinary user (as "nobody" when
// the tests run as root, for whom busy ports open anyway): empty when it
// opened, else what the shell said.
QString OpenAsOtherUser(const QString& path);
