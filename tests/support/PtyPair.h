#pragma once
// A pseudo-terminal standing in for the module's serial line: the test plays
// the module on the master side; the code under test opens SlavePath().

#include <QByteArray>
#include <QString>

class PtyPair {
public:
    PtyPair();
    // Also points the symbolic link `linkPath` at the port's side, replacing
    // what it named, as a replugged adapter reappears under its old name.
    // The pair removes the link when it goes, unless another pair has taken it.
    explicit PtyPair(const QString& linkPath);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    QString SlavePath() const { return slavePath_; }
    // Writes as the module would and waits until the bytes are readable on
    // the port's side, so a poll right after sees all of them.
    void Send(const QByteArray& bytes);
    // Writes one byte every gapUs microseconds, as a slow or broken module
    // trickles them; safe to run on another thread.
    void Trickle(const QByteArray& bytes, int gapUs);
    // Bytes waiting in the kernel on the port's side.
    int Pending() const;
    // Everything the port has sent so far, waiting up to timeoutMs for at
    // least minBytes.
    QByteArray Receive(int minBytes, int timeoutMs);
    // The module side goes away: the port's side hangs up, as when a USB
    // adapter is pulled. The link, if any, stays and names nothing.
    void CloseMaster();

private:
    int master_ = -1;
    int slave_ = -1; // held open so the line stays up between opens
    QString slavePath_;
    QString linkPath_;
};
