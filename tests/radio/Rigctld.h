#pragma once
// A real rigctld on 127.0.0.1 at a free port with Hamlib's dummy rig (model
// 1, PTT through the rig), and rigctl to act on it as another program would.

#include <QProcess>
#include <QString>
#include <QStringList>

class Rigctld {
public:
    // "rigctld and rigctl" when either is missing, else empty.
    static QString MissingPrograms();

    Rigctld();
    ~Rigctld();
    // Starts (again, on the same port) and waits until it takes connections.
    bool Start();
    // Gone at once, as a radio whose computer crashed.
    void Kill();
    int Port() const { return port_; }
    QString Url() const { return QStringLiteral("rigctld://127.0.0.1:%1").arg(port_); }

    // rigctl -m 2 against it: its answer's lines, or none when it failed.
    QStringList Rigctl(const QStringList& command) const;

private:
    int port_;
    QProcess process_;
};

#define SKIP_WITHOUT_RIGCTLD()                                                                                         \
    do {                                                                                                               \
        if (const QString missing = Rigctld::MissingPrograms(); !missing.isEmpty())                                    \
            GTEST_SKIP() << missing.toStdString() << " not installed (Debian: libhamlib-utils)";                        \
    } while (false)
