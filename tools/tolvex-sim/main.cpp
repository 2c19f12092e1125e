// tolvex-sim: plays the metering module on a pseudo-terminal, for a bench
// without hardware and for the tests.

#include "PowerProfile.h"
#include "UploadReceiver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <optional>
#include <deque>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Set by signals, by "quit" and by a failed write to the terminal. Run leaves its loop on it, so
// main still gets to remove the link.
volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

// How an upload is answered: with its checksum, with the checksum less 1, or not at all.
enum class ReplyMode { Ok, Wrong, None };

struct Options {
    PowerProfile fwd, ref;
    double bytesPerSecond = 960;
    ReplyMode reply = ReplyMode::Ok;
    QString uploadFile;
    QString linkPath;
    QString countFile;
    bool quiet = false;
};

// The poll timeout, and so the longest wait between two calls of Stream when nothing arrives. At
// 960 bytes a second a tick is worth 4.8 bytes.
constexpr int kTickMs = 5;
constexpr int kUploadIdleMs = 1000; // an upload that stalls this long is dropped
constexpr int kReplyDelayMs = 50;
constexpr int kSilenceAfterNoReplyMs = 5000;

// One thread does everything in Run: host bytes go to upload_, commands change the settings, and
// Stream sends frames from out_ at the line rate. An upload in progress or a pause holds the
// frames back.
class Simulator {
public:
    Simulator(const Options& options, int master) : o_(options), master_(master) { clock_.start(); }
    void Run();

private:
    void Command(const QByteArray& line);
    void QueueFrame();
    void Stream();
    void ReceiveFromHost();
    void FinishUpload();
    void Say(const QString& text) const;
    void ShareCounts(int fwd, int ref);

    Options o_;
    int master_;
    QElapsedTimer clock_;
    // Bytes queued but not yet written. It may begin in the middle of a frame, as Stream stops
    // wherever its budget runs out.
    std::deque<char> out_;
    double sentBudget_ = 0; // bytes the line could have carried so far
    qint64 lastTick_ = 0;
    // In milliseconds of clock_; Stream sends nothing before this time.
    qint64 pausedUntil_ = 0;
    qint64 lastUploadByte_ = 0;
    int badFramesToSend_ = 0;
    UploadReceiver upload_;
    QByteArray stdinLine_;
    // The pair last shared, empty at first so that the first pair differs from it.
    std::optional<std::pair<int, int>> shared_;
};

// The counts for whoever plays other instruments on the same bench (a
// reference meter): replaced whole, so a reader never sees half a line.
void Simulator::ShareCounts(int fwd, int ref) {
    if (o_.countFile.isEmpty() || shared_ == std::pair(fwd, ref))
        return;
    shared_ = std::pair(fwd, ref);
    const QString part = o_.countFile + QStringLiteral(".part");
    QFile file(part);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(QByteArray::number(fwd) + ' ' + QByteArray::number(ref) + '\n') > 0) {
        // Closing flushes the data, so the file is complete before it takes the final name.
        file.close();
        // std::rename replaces an existing file in one step, where QFile::rename would refuse to.
        std::rename(QFile::encodeName(part).constData(), QFile::encodeName(o_.countFile).constData());
    }
}

void Simulator::Say(const QString& text) const {
    if (o_.quiet)
        return;
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// The counts are those of the moment of queueing, not of sending. A frame looks like "$$F512R37"
// and a CR.
void Simulator::QueueFrame() {
    const double t = clock_.elapsed() / 1000.0;
    const int fwd = o_.fwd.CountAt(t), ref = o_.ref.CountAt(t);
    ShareCounts(fwd, ref);
    // The bad frame has a space before its CR. The true counts are still shared and the profiles
    // move on meanwhile.
    QByteArray frame = badFramesToSend_ > 0 ? QByteArray("$$F512R37 \r")
                                     : "$$F" + QByteArray::number(fwd) + "R" + QByteArray::number(ref) + "\r";
    badFramesToSend_ = std::max(0, badFramesToSend_ - 1);
    out_.insert(out_.end(), frame.begin(), frame.end());
}

void Simulator::Stream() {
    const qint64 now = clock_.elapsed();
    const double elapsed = (now - lastTick_) / 1000.0;
    // Moved on even while paused, so the time of a pause earns no bytes afterwards.
    lastTick_ = now;
    if (upload_.InProgress() || now < pausedUntil_) {
        sentBudget_ = 0;
        return;
    }
    // After 5 ms at 960 bytes a second the budget is 4.8: four bytes go out and 0.8 stays for the
    // next tick. The cap limits the rush after a long delay.
    sentBudget_ = std::min(sentBudget_ + elapsed * o_.bytesPerSecond, 4096.0);
    QByteArray chunk;
    while (sentBudget_ >= 1) {
        // A frame is built only when the queue has run dry, which keeps its counts fresh.
        if (out_.empty())
            QueueFrame();
        chunk.append(out_.front());
        out_.pop_front();
        sentBudget_ -= 1;
    }
    // Nobody reading: the line's buffer fills and the bytes are lost, as on
    // a real wire with no receiver.
    if (!chunk.isEmpty() && write(master_, chunk.constData(), chunk.size()) < 0 && errno != EAGAIN)
        stopRequested = 1;
}

void Simulator::FinishUpload() {
    // Message() refers to the receiver's own buffer, so a copy is taken and the sum worked out
    // before Reset empties it.
    const QByteArray message = upload_.Message();
    const long sum = upload_.Checksum();
    Say(QStringLiteral("upload %1 %2 bytes checksum %3")
            .arg(QLatin1Char(upload_.Direction()))
            .arg(message.size())
            .arg(sum));
    if (!o_.uploadFile.isEmpty()) {
        QFile f(o_.uploadFile);
        if (f.open(QIODevice::WriteOnly))
            f.write(message);
    }
    upload_.Reset();
    // Blocks the whole loop for the delay, so no frame can slip in ahead of the reply.
    usleep(kReplyDelayMs * 1000);
    if (o_.reply != ReplyMode::None) {
        const QByteArray reply =
            QByteArray::number(o_.reply == ReplyMode::Ok ? sum : sum - 1) + "\r";
        if (write(master_, reply.constData(), reply.size()) < 0)
            Say(QStringLiteral("reply not sent"));
    }
    // Give the host time to read the reply before frames follow it; a
    // module that does not answer stays silent a while.
    pausedUntil_ = clock_.elapsed() + (o_.reply == ReplyMode::None ? kSilenceAfterNoReplyMs : 300);
}

void Simulator::ReceiveFromHost() {
    char buffer[512];
    // The master does not block: with nothing to read n is -1 and the loop is skipped.
    const ssize_t n = read(master_, buffer, sizeof buffer);
    for (ssize_t i = 0; i < n; ++i) {
        // Holds for any byte that comes while no upload is being collected, even one that Feed
        // then discards. The rest is written at once, outside the rate budget.
        if (!upload_.InProgress() && !out_.empty()) {
            // The module ends the frame it is sending, then listens.
            const std::string rest(out_.begin(), out_.end());
            out_.clear();
            if (write(master_, rest.data(), rest.size()) < 0 && errno != EAGAIN)
                stopRequested = 1;
        }
        // Restarts the idle time that Run measures.
        lastUploadByte_ = clock_.elapsed();
        if (upload_.Feed(buffer[i]))
            FinishUpload();
    }
}

// A missing or unreadable number becomes 0, for which the defaults stand in: 1 bad frame, a pause
// of 2000 ms, a burst of 20 frames.
void Simulator::Command(const QByteArray& line) {
    const QList<QByteArray> words = line.simplified().split(' ');
    const QByteArray verb = words.value(0);
    const int arg = words.value(1).toInt();
    if (verb == "bad") {
        badFramesToSend_ = arg > 0 ? arg : 1;
    } else if (verb == "pause") {
        pausedUntil_ = clock_.elapsed() + (arg > 0 ? arg : 2000);
    } else if (verb == "partial") {
        const QByteArray cut = "$$F51"; // a frame broken off mid-way
        // Goes ahead of whatever is queued. With an empty queue the host sees "$$F51$$F512R37" and
        // a CR.
        out_.insert(out_.begin(), cut.begin(), cut.end());
    } else if (verb == "burst") {
        for (int i = 0; i < (arg > 0 ? arg : 20); ++i)
            QueueFrame();
        // Grants the budget for the whole queue, so the next Stream sends it in one write, up to
        // its cap. During a pause the grant is lost and the frames wait in the queue.
        sentBudget_ += static_cast<double>(out_.size());
    } else if (verb == "fwd" || verb == "ref") {
        // A bad profile leaves the old one in force. A new one is read off the same running clock,
        // so it need not begin at its start.
        const auto profile = PowerProfile::Parse(QString::fromLatin1(words.value(1)));
        if (profile)
            (verb == "fwd" ? o_.fwd : o_.ref) = *profile;
        else
            Say(QStringLiteral("bad profile"));
    } else if (verb == "quit") {
        stopRequested = 1;
    } else if (!verb.isEmpty()) {
        Say(QStringLiteral("unknown command: %1").arg(QString::fromLatin1(verb)));
    }
}

void Simulator::Run() {
    pollfd fds[2] = {{master_, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    bool stdinOpen = true;
    while (!stopRequested) {
        // poll skips a descriptor of -1; a closed input left in place would make it return at once
        // every time.
        fds[1].fd = stdinOpen ? STDIN_FILENO : -1;
        if (poll(fds, 2, kTickMs) > 0) {
            if (fds[0].revents & POLLIN)
                ReceiveFromHost();
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                char c = 0;
                if (read(STDIN_FILENO, &c, 1) <= 0) {
                    stdinOpen = false;
                } else if (c == '\n') {
                    Command(stdinLine_);
                    stdinLine_.clear();
                } else {
                    stdinLine_.append(c);
                }
            }
        }
        // An unfinished upload stops the frames, so dropping it is what lets them flow again.
        if (upload_.InProgress() && clock_.elapsed() - lastUploadByte_ > kUploadIdleMs) {
            Say(QStringLiteral("upload incomplete after %1 bytes, dropped").arg(upload_.Message().size()));
            upload_.Reset();
        }
        Stream();
    }
}

// A bad argument ends the program with a line on standard error and status 2.
int BadArgument(const QString& text) {
    std::fprintf(stderr, "tolvex-sim: %s (see --help)\n", qPrintable(text));
    return 2;
}

// Returns 0 to go on, or the exit status for main. The options are stored only after all checks
// have passed.
int ParseOptions(QCoreApplication& app, Options& o) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Plays the TOLVEX metering module on a pseudo-terminal. Prints the device path to open,\n"
        "streams \"$$F<fwd>R<ref>\" + CR frames at the line rate and answers calibration uploads.\n"
        "Profiles: fixed:N, ramp:A:B:SECONDS, sine:A:B:SECONDS, steps:A:B:N:SECONDS.\n"
        "Commands on standard input, one per line: bad [N], pause [MS], partial, burst [N],\n"
        "fwd PROFILE, ref PROFILE, quit."));
    const QCommandLineOption help = p.addHelpOption();
    // -V as merlow and merlowctl have it (Qt's own version option is -v).
    const QCommandLineOption version({QStringLiteral("V"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    p.addOption(version);
    p.addOptions({
        {"fwd", "Forward count profile (default sine:150:850:8).", "profile", "sine:150:850:8"},
        {"ref", "Reflected count profile (default sine:20:90:8).", "profile", "sine:20:90:8"},
        {"baud", "Line rate in baud, 10 bits a byte (default 9600).", "baud", "9600"},
        {"link", "Also make a symbolic link to the device at this path.", "path"},
        {"reply", "Answer to an upload: ok, wrong or none (default ok).", "mode", "ok"},
        {"upload-file", "Write each received upload message to this file.", "path"},
        {"count-file", "Keep the counts being sent in this file (\"FWD REF\"), for a simulated reference meter.",
         "path"},
        {"quiet", "Print nothing but the device path."},
    });
    if (!p.parse(app.arguments()))
        return BadArgument(p.errorText());
    if (p.isSet(help))
        p.showHelp(0);
    if (p.isSet(version))
        p.showVersion();
    if (!p.positionalArguments().isEmpty())
        return BadArgument(QStringLiteral("unexpected argument %1").arg(p.positionalArguments().first()));
    const auto fwd = PowerProfile::Parse(p.value("fwd"));
    const auto ref = PowerProfile::Parse(p.value("ref"));
    if (!fwd || !ref)
        return BadArgument(QStringLiteral("bad profile %1").arg(p.value(fwd ? "ref" : "fwd")));
    bool baudOk = false;
    const double baud = p.value("baud").toDouble(&baudOk);
    if (!baudOk || !std::isfinite(baud) || !(baud > 0))
        return BadArgument(QStringLiteral("bad line rate %1: a number of baud above 0").arg(p.value("baud")));
    const QString reply = p.value("reply");
    if (reply != "ok" && reply != "wrong" && reply != "none")
        return BadArgument(QStringLiteral("bad reply mode %1: ok, wrong or none").arg(reply));
    o.fwd = *fwd;
    o.ref = *ref;
    o.bytesPerSecond = baud / 10;
    o.reply = reply == "ok" ? ReplyMode::Ok : reply == "wrong" ? ReplyMode::Wrong : ReplyMode::None;
    o.uploadFile = p.value("upload-file");
    o.linkPath = p.value("link");
    o.countFile = p.value("count-file");
    o.quiet = p.isSet("quiet");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvex-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MERLOW_VERSION));
    Options options;
    if (const int rc = ParseOptions(app, options))
        return rc;

    int master = -1, slave = -1;
    char name[256] = {};
    // The slave side stays open until the end. Without it the master would report a hangup
    // whenever no host has the port open, and the raw settings might not last from one host to the
    // next.
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("tolvex-sim: openpty");
        return 1;
    }
    // Raw from the start: no echo, no CR translation, before any port opens.
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    // With no host reading, a full buffer must give EAGAIN; a blocking write would stop the whole
    // loop, commands included.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    if (!options.linkPath.isEmpty()) {
        const QByteArray link = QFile::encodeName(options.linkPath);
        // symlink fails on a name that exists, such as a link left by an earlier run.
        unlink(link.constData());
        if (symlink(name, link.constData()) != 0) {
            std::perror("tolvex-sim: symlink");
            return 1;
        }
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGPIPE, SIG_IGN);
    // Printed after the raw mode and the link are in place, so whoever reads the path can open
    // either at once.
    std::fprintf(stdout, "%s\n", name);
    std::fflush(stdout);

    Simulator(options, master).Run();

    if (!options.linkPath.isEmpty())
        unlink(QFile::encodeName(options.linkPath).constData());
    close(slave);
    close(master);
    return 0;
}
