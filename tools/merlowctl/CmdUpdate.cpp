// merlowctl update: the internet update's look and download from a shell,
// through the same flow as the update window. Never starts an installer.

#include "Cli.h"
#include "JsonOut.h"

#include "base/UMessages.h"
#include "update/UFtpPassword.h"
#include "update/USignature.h"
#include "update/UUpdateFlow.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <string>

using namespace merlow;

namespace {

const char* kUpdateUsage = "usage: merlowctl update check [--password-stdin]\n"
                           "       merlowctl update get DIR [--password-stdin] [--key PEM]";

void PrintError(const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\n\r"), QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "merlowctl: %s\n", qPrintable(line));
}

// The window would ask; a shell goes on with the defaults and says so.
bool ReadParamsOrDefaults(TRegUpdate& reg) {
    if (ReadUpdateKey(reg))
        return true;
    PrintError(QStringLiteral("the machine-wide update key cannot be opened (") + UpdateKeyLocation() +
               QStringLiteral("); going on with the built-in defaults"));
    reg = DefaultRegUpdate();
    reg.ftppassword = ReadFtpPassword();
    return true;
}

// Runs the event loop until the flow has left `busy`.
void WaitWhile(TUpdateFlow& flow, TUpdateFlow::State busy) {
    if (flow.CurrentState() != busy)
        return;
    QEventLoop loop;
    QObject::connect(&flow, &TUpdateFlow::stateChanged, &loop, [&](TUpdateFlow::State s) {
        if (s != busy)
            loop.quit();
    });
    loop.exec();
}

void PrintCheck(const TUpdateFlow& flow) {
    const TRegUpdate& r = flow.RegUpdate();
    const TUpdateInfo& i = flow.UpdateInfo();
    JsonOut json;
    json.Text("ftphost", r.ftphost)
        .Text("ftplogin", r.ftplogin)
        .Text("ftpdir", r.ftpdir)
        .Text("updateinfo", r.updateinfo)
        .Text("localversion", i.localversion)
        .Text("localdescription", i.localdescription)
        .Text("installername", i.installername)
        .Text("newversion", i.newversion)
        .Text("description", i.description)
        .Text("versionmsg1", i.versionmsg1)
        .Text("versionmsg2", i.versionmsg2)
        .Text("msga", i.msga)
        .Text("msgb", i.msgb)
        .Text("msgc", i.msgc)
        .Text("msgd", i.msgd)
        .Text("msge", i.msge)
        .Text("msgf", i.msgf)
        .Text("actionmsg", i.actionmsg)
        .Text("scripturl", i.scripturl)
        .Bool("newer", IsNewerVersion(i.newversion, i.localversion));
    PrintLine(json.Finish());
}

int Get(TUpdateFlow& flow) {
    flow.SetDownloadOnly(true);
    QString shown;
    QObject::connect(&flow, &TUpdateFlow::viewChanged, &flow, [&] {
        const QString bytes = flow.View().bytesText;
        if (!bytes.isEmpty() && bytes != shown)
            std::fprintf(stderr, "%s\n", qPrintable(shown = bytes));
    });
    flow.GetUpdate();
    WaitWhile(flow, TUpdateFlow::State::Downloading);
    if (flow.InstallerBytes() > 0)
        std::fprintf(stderr, "%lld bytes: %s\n", static_cast<long long>(flow.InstallerBytes()),
                     qPrintable(flow.InstallerPath()));
    return flow.CurrentState() == TUpdateFlow::State::Verified ? 0 : 1;
}

} // namespace

int RunUpdate(const QStringList& args) {
    QStringList rest = args;
    const bool passwordStdin = rest.removeAll(QStringLiteral("--password-stdin")) > 0;
    QString key;
    if (const qsizetype at = rest.indexOf(QStringLiteral("--key")); at >= 0) {
        if (at + 1 >= rest.size())
            UsageError(kUpdateUsage);
        key = rest.takeAt(at + 1);
        rest.removeAt(at);
    }
    const bool check = rest == QStringList{QStringLiteral("check")} && key.isEmpty();
    const bool get = rest.size() == 2 && rest[0] == QStringLiteral("get");
    if (!check && !get)
        UsageError(kUpdateUsage);

    if (passwordStdin) {
        std::string line;
        std::getline(std::cin, line);
        const QString password = QString::fromStdString(line);
        SetFtpPasswordReader([password] { return password; });
    }
    if (!key.isEmpty())
        SetPublisherKeyPathProvider([key] { return key; });
    SetMessageHandler([](const MessageRequest& m) {
        PrintError(m.text);
        return m.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    });

    QTemporaryDir temp;
    const QString folder = check ? temp.path() : QDir(rest[1]).absolutePath();
    if ((check && !temp.isValid()) || !QDir().mkpath(folder))
        Failure(QStringLiteral("cannot make the folder ") + folder);
    TUpdateFlow flow(folder);
    flow.SetParamsReader(ReadParamsOrDefaults);
    flow.PrepareUpdate();
    flow.LookForUpdate();
    WaitWhile(flow, TUpdateFlow::State::Looking);
    if (flow.CurrentState() != TUpdateFlow::State::Looked)
        return 1;
    if (check) {
        PrintCheck(flow);
        return 0;
    }
    return Get(flow);
}
