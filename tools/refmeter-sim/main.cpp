// refmeter-sim: plays a reference power meter that speaks SCPI on a raw TCP
// socket, for tests and demonstrations of capturing calibration points. Its
// power follows the module simulator's current count (read from the file
// that tolvex-sim --count-file writes), with noise and faults on request.

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <arpa/inet.h>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Set by the signal handler and by the "quit" command. Run tests it before each poll, so the
// program ends through the normal path and closes its sockets.
volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

enum class Fault { None, Silence, Garbage, Disconnect };

struct Options {
    int port = 0;
    QString countFile;
    bool reflected = false;
    double fullScale = 200; // watts at count 1000
    double noisePercent = 0;
    bool dbm = false;
    QByteArray idn = "Merlow,RefMeterSim,0,1.0";
    Fault fault = Fault::None;
    QByteArray answer; // said to every query in place of the power, when set
};

// An unknown name gives nullopt: ParseOptions then refuses to start, and Command answers "unknown
// command" and keeps the fault in force.
std::optional<Fault> ParseFault(const QByteArray& name) {
    if (name == "none") return Fault::None;
    if (name == "silence") return Fault::Silence;
    if (name == "garbage") return Fault::Garbage;
    if (name == "disconnect") return Fault::Disconnect;
    return std::nullopt;
}

// Serves one client at a time from a single thread. Run collects bytes into lines, Answer handles
// those from the socket and Command those from standard input, so a changed setting applies from
// the next query on.
class Meter {
public:
    explicit Meter(Options o) : o_(std::move(o)), random_(std::random_device{}()) {}
    void Run(int listener);

private:
    double Watts();
    // The answer to one line, or nothing; false when the client is to go.
    bool Answer(const QByteArray& line);
    void Command(const QByteArray& line);
    void Send(const QByteArray& text);
    void Drop();

    Options o_;
    std::mt19937 random_;
    // -1 means no client. poll skips negative descriptors, so Run can pass it on as it is.
    int client_ = -1;
    // Bytes received since the last newline, of the client and of standard input.
    QByteArray in_, stdinLine_;
};

// The file is read again for every query, so the answer follows the count as it moves. A file that
// cannot be opened counts as 0, which gives 0 W. With a full scale of 200, count 500 gives 200 *
// 0.5^2 = 50 W.
double Meter::Watts() {
    QFile file(o_.countFile);
    int count = 0;
    if (file.open(QIODevice::ReadOnly)) {
        // "512 37" splits into the forward count at index 0 and the reflected one at index 1.
        // value() yields an empty array for a missing word, which converts to 0.
        const QList<QByteArray> counts = file.readAll().simplified().split(' ');
        count = counts.value(o_.reflected ? 1 : 0).toInt();
    }
    // A detector whose count grows with the square root of the power.
    const double watts = o_.fullScale * std::pow(count / 1000.0, 2);
    // 2 percent gives a factor between 0.98 and 1.02, so 50 W reads as 49 to 51 W.
    std::uniform_real_distribution<double> noise(-o_.noisePercent / 100, o_.noisePercent / 100);
    return watts * (1 + noise(random_));
}

// A failed send drops the client, so client_ may be -1 on return. MSG_NOSIGNAL turns a write to a
// closed connection into an error instead of a SIGPIPE.
void Meter::Send(const QByteArray& text) {
    const QByteArray line = text + '\n';
    if (::send(client_, line.constData(), line.size(), MSG_NOSIGNAL) < 0)
        Drop();
}

// Does no harm without a client. Clearing in_ keeps half a line of one client from being joined to
// the first line of the next.
void Meter::Drop() {
    if (client_ >= 0)
        ::close(client_);
    client_ = -1;
    in_.clear();
}

// The order matters: identification comes before the fault switch, so it works under every fault,
// and a fault wins over a fixed answer, which wins over the power.
bool Meter::Answer(const QByteArray& line) {
    // Trimming also removes the CR of a client that ends its lines with CR LF.
    const QByteArray command = line.trimmed().toUpper();
    if (command == "*IDN?") {
        Send(o_.idn);
        return true;
    }
    if (!command.endsWith('?'))
        return true; // settings a client sends are taken silently
    switch (o_.fault) {
    case Fault::Silence:
        // The connection stays open, so the client sees a query that gets no reply.
        return true;
    case Fault::Garbage:
        Send("OVLD#!");
        return true;
    case Fault::Disconnect:
        return false;
    case Fault::None:
        break;
    }
    if (!o_.answer.isEmpty()) {
        Send(o_.answer);
        return true;
    }
    const double watts = Watts();
    // The floor keeps log10 away from zero: 0 W reads as -90 dBm rather than minus infinity. 50 W
    // reads as about 46.99 dBm.
    const double value = o_.dbm ? 10 * std::log10(std::max(watts, 1e-12) * 1000) : watts;
    char text[64];
    // 50 W becomes "+5.000000E+01".
    std::snprintf(text, sizeof text, "%+.6E", value);
    Send(text);
    return true;
}

// Each command is answered "ok" once in force, so a driver knows when.
void Meter::Command(const QByteArray& line) {
    const QList<QByteArray> words = line.simplified().split(' ');
    const char* answer = "ok";
    // A bad fault name fails this test and matches no later branch, so it ends as an unknown
    // command.
    if (words.value(0) == "fault" && ParseFault(words.value(1)))
        o_.fault = *ParseFault(words.value(1));
    else if (words.value(0) == "answer")
        o_.answer = words.value(1);
    else if (words.value(0) == "noise")
        o_.noisePercent = words.value(1).toDouble();
    else if (words.value(0) == "quit")
        stopRequested = 1;
    else
        answer = "unknown command";
    std::fprintf(stdout, "%s\n", answer);
    // Standard output may be a pipe, where the line would otherwise wait in the buffer.
    std::fflush(stdout);
}

void Meter::Run(int listener) {
    bool stdinOpen = true;
    while (!stopRequested) {
        pollfd fds[3] = {{listener, POLLIN, 0}, {client_, POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        // The timeout bounds how long a stop request can go unnoticed. A signal makes poll return
        // -1, which leads straight back to the loop test.
        if (poll(fds, 3, 200) <= 0)
            continue;
        if (fds[0].revents & POLLIN) { // one client at a time: the newest
            const int fd = accept(listener, nullptr, nullptr);
            if (fd >= 0) {
                Drop();
                client_ = fd;
            }
        }
        // A hangup must be read too: read then returns 0 or an error, and the client is dropped.
        if (client_ >= 0 && fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[512];
            const ssize_t n = read(client_, buffer, sizeof buffer);
            if (n <= 0) {
                Drop();
            } else {
                in_.append(buffer, n);
                // One read may bring several lines or only part of one. client_ is tested each
                // time because Answer can lose the client through a failed Send.
                for (qsizetype end; client_ >= 0 && (end = in_.indexOf('\n')) >= 0;) {
                    const QByteArray line = in_.first(end);
                    in_.remove(0, end + 1);
                    if (!Answer(line))
                        Drop();
                }
                // What is left here is an unfinished line; the limit keeps a client that sends no
                // newline from growing it without end.
                if (in_.size() > 4096)
                    Drop();
            }
        }
        if (fds[2].revents & (POLLIN | POLLHUP)) {
            char c = 0;
            if (read(STDIN_FILENO, &c, 1) <= 0) {
                // End of input only stops the commands, and the meter goes on serving. Still
                // polled, a closed input would wake the loop at once on every pass.
                stdinOpen = false;
            } else if (c == '\n') {
                Command(stdinLine_);
                stdinLine_.clear();
            } else {
                stdinLine_.append(c);
            }
        }
    }
    Drop();
}

int BadArgument(const QString& text) {
    std::fprintf(stderr, "refmeter-sim: %s (see --help)\n", qPrintable(text));
    return 2;
}

// Returns 0 to go on, or the exit status for main. showHelp and showVersion end the process
// themselves.
int ParseOptions(QCoreApplication& app, Options& o) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Plays a reference power meter speaking SCPI over TCP on 127.0.0.1. Prints the port it listens on.\n"
        "Answers *IDN? and any query (such as MEAS:POW?) with the power for the count in the count file:\n"
        "FULL-SCALE * (count / 1000)^2 watts, with noise.\n"
        "Commands on standard input, one per line, each answered \"ok\" once in force:\n"
        "fault none|silence|garbage|disconnect, noise PERCENT, answer TEXT (said to every query in place\n"
        "of the power; answer alone goes back to the power), quit."));
    p.addHelpOption();
    // -V as the other programs have it; Qt's own -v kept for who used it.
    const QCommandLineOption version({QStringLiteral("V"), QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    p.addOption(version);
    p.addOptions({
        {"port", "TCP port to listen on; 0 picks a free one (default 0).", "port", "0"},
        {"count-file", "File of the module's current counts, as tolvex-sim --count-file writes it.", "path"},
        {"direction", "Which count the power follows: fwd or ref (default fwd).", "direction", "fwd"},
        {"full-scale", "Watts at count 1000 (default 200).", "watts", "200"},
        {"noise", "Noise in percent of the reading (default 0).", "percent", "0"},
        {"unit", "Unit of the answers: W or dBm (default W).", "unit", "W"},
        {"idn", "Answer to *IDN?.", "text", "Merlow,RefMeterSim,0,1.0"},
        {"fault", "Answer to measurement queries: none, silence, garbage or disconnect.", "fault", "none"},
    });
    if (!p.parse(app.arguments()))
        return BadArgument(p.errorText());
    if (p.isSet("help"))
        p.showHelp(0);
    if (p.isSet(version))
        p.showVersion();
    bool portOk = false, scaleOk = false, noiseOk = false;
    o.port = p.value("port").toInt(&portOk);
    o.fullScale = p.value("full-scale").toDouble(&scaleOk);
    o.noisePercent = p.value("noise").toDouble(&noiseOk);
    o.countFile = p.value("count-file");
    o.reflected = p.value("direction") == "ref";
    o.dbm = p.value("unit").compare("dBm", Qt::CaseInsensitive) == 0;
    o.idn = p.value("idn").toLatin1();
    const auto fault = ParseFault(p.value("fault").toLatin1());
    if (!portOk || o.port < 0 || o.port > 65535)
        return BadArgument(QStringLiteral("bad port %1").arg(p.value("port")));
    if (!scaleOk || !noiseOk || !fault || o.countFile.isEmpty() ||
        (p.value("direction") != "fwd" && p.value("direction") != "ref") ||
        (!o.dbm && p.value("unit") != "W"))
        return BadArgument(QStringLiteral("bad or missing option"));
    o.fault = *fault;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("refmeter-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MERLOW_VERSION));
    Options options;
    if (const int rc = ParseOptions(app, options))
        return rc;
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    // Allows a restart on the same port while old connections are still in TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // getsockname writes the bound port back into address, which is how the port the system picked
    // for 0 gets known.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::perror("refmeter-sim: listen");
        return 1;
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGPIPE, SIG_IGN);
    // Printed only once the socket listens, so whoever reads the port can connect at once.
    std::fprintf(stdout, "%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    Meter(options).Run(listener);
    close(listener);
    return 0;
}
