/*
 * Sets up a served update folder and a flow already prepared against it, so that a test only has
 * to put files on the server and call Look() and then Get(). Both wait until the flow leaves its
 * busy state, whatever the outcome, so the test checks the state itself. On destruction each
 * recorded message is searched for the server's password.
 */
#pragma once
// A served update folder, the machine-wide key pointing at it, the
// services, a message recorder and the flow under test, in one fresh set per
// test.

#include "tests/support/FtpServer.h"
#include "tests/update/UpdateFixtures.h"
#include "update/UpdateFlow.h"

#include <QDir>

#include <gtest/gtest.h>

struct UpdateSite {
    // A null password means the server's own; an empty but non-null one is used as given.
    explicit UpdateSite(const FtpServer::Options& options = {}, const QString& password = {})
        : server(options), seams(password.isNull() ? options.password : password),
          flow(temp.path(), seams.Services(key.FilePath()), messages.Handler()) {
        key.Write("[ftpupdate]\nftphost=" + server.HostAndPort().toUtf8() + "\nftplogin=" + options.user.toUtf8() +
                  "\nlocalversion=1,1,1,0\nlocaldescription=Installed 1.1.1\n");
        flow.PrepareUpdate();
    }
    ~UpdateSite() {
        for (const QString& text : messages.Texts)
            EXPECT_FALSE(text.contains(server.Settings().password)) << text.toStdString();
    }
    void PutInfo(const QByteArray& newversion) {
        server.Put("update/merlow_update.inf", "[AppUpdate]\nnewversion=" + newversion + "\ndescription=Next\n");
    }
    bool Look() {
        flow.LookForUpdate();
        return WaitUntil([this] { return flow.CurrentState() != merlow::update::UpdateFlow::State::Looking; });
    }
    bool Get() {
        flow.GetUpdate();
        return WaitUntil([this] { return flow.CurrentState() != merlow::update::UpdateFlow::State::Downloading; }, 60000);
    }
    QString TempFile(const QString& name) const { return temp.filePath(name); }

    // The order matters: `flow` is built from the members above it and is destroyed first.
    FtpServer server;
    UpdateKeyDir key;
    QTemporaryDir temp;
    UpdateSeams seams;
    MessageRecorder messages;
    merlow::update::UpdateFlow flow;
};
