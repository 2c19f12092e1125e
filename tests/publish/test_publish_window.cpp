// The main window publishing: its readings reach a real mosquitto, the
// status bar shows the broker's state, and Setup ▸ Publishing… stores the
// choice in the settings.
#include "MqttBroker.h"

#include "app/MainWindow.h"
#include "base/DetachedRun.h"
#include "config/ProgramSettings.h"
#include "publish/PublishControl.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"
#include "tests/support/WorkedExample.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QThread>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <chrono>

using namespace merlow;

namespace {

struct PublishWindowTest : testing::Test, UiFixture {
    void SetUp() override {
        if (const QString missing = MqttBroker::MissingPrograms(); !missing.isEmpty())
            GTEST_SKIP() << "not installed: " << missing.toStdString();
        ASSERT_TRUE(WriteCalibrationFile(Dir.filePath("w.cal"), WorkedExampleConverted()));
    }
    void Open(const publish::PublishSettings& publishing) {
        ChangeStoredSettings([&](config::ProgramSettings& s) {
            s.comport = sim.DevicePath();
            s.fwdcalfile = s.refcalfile = Dir.filePath("w.cal");
            s.Publish = publishing;
        });
        w = std::make_unique<app::MainWindow>(Store(), Boxes());
        w->show();
        ASSERT_TRUE(WaitUntil([&] { return w->Serial().PortOpen(); }, 3000));
    }
    QLabel* State() { return w->findChild<QLabel*>("PublishState"); }

    SimProcess sim{{"--fwd", "fixed:100", "--ref", "fixed:20"}};
    std::unique_ptr<app::MainWindow> w;
};

} // namespace

// The simulator's counts 100 and 20 through the worked example: 10.175 W, 2 W, SWR 2.592929.
// A frozen broker does not hold the window up when it closes; once the
// broker goes on, the stopped client still says "offline" before the
// program ends.
TEST_F(PublishWindowTest, ClosingWithAFrozenBrokerIsImmediate) {
    MqttBroker broker;
    ASSERT_TRUE(broker.Start());
    Open({broker.Url("frozen"), 5, true});
    ASSERT_TRUE(WaitUntil([&] { return State()->text().startsWith("MQTT: publishing to "); }, 5000))
        << State()->text().toStdString();
    broker.Freeze(true);
    QElapsedTimer closing;
    closing.start();
    w.reset();
    EXPECT_LT(closing.elapsed(), 500) << "the close waited for the broker";
    broker.Freeze(false);
    EXPECT_TRUE(DetachedRun::LetFinish(std::chrono::seconds(5)));
    EXPECT_EQ(broker.Receive("frozen/status", 1, 3), QStringList{"frozen/status offline"});
}

// Going, the window leaves "offline" on the status topic.
TEST_F(PublishWindowTest, PublishesTheLiveReadingsAndShowsTheBrokersState) {
    MqttBroker broker;
    ASSERT_TRUE(broker.Start());
    Open({broker.Url("win"), 5, true});
    const QString where = "127.0.0.1:" + QString::number(broker.Port());
    ASSERT_TRUE(WaitUntil([&] { return State()->text() == "MQTT: publishing to " + where; }, 5000))
        << State()->text().toStdString();
    EXPECT_TRUE(State()->isVisible());
    auto sub = broker.StartReceiving("win/reading", 3, 5);
    ASSERT_TRUE(WaitUntil([&] { return sub->state() == QProcess::NotRunning; }, 7000));
    const QStringList got = MqttBroker::Lines(*sub, 1000);
    ASSERT_EQ(got.size(), 3);
    EXPECT_TRUE(got[2].contains(
        R"("status":"Vantor data ok","fwd_adc":100,"ref_adc":20,"fwd_w":10.175,"ref_w":2,"swr":2.592929,"alarm":false})"))
        << got[2].toStdString();
    EXPECT_EQ(broker.Receive("win/status", 1, 3), QStringList{"win/status Vantor data ok"});

    broker.Kill();
    ASSERT_TRUE(WaitUntil([&] { return State()->text().startsWith("MQTT: broker " + where + " unreachable ("); }, 5000))
        << State()->text().toStdString();
    ASSERT_TRUE(broker.Start());
    ASSERT_TRUE(WaitUntil([&] { return State()->text() == "MQTT: publishing to " + where; }, 10000));
    w.reset();
    // As the program does once its window is gone.
    EXPECT_TRUE(DetachedRun::LetFinish(std::chrono::seconds(5)));
    EXPECT_EQ(broker.Receive("win/status", 1, 3), QStringList{"win/status offline"});
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The dialog's choice is stored in the settings; an address that is none is
// said in the dialog and not taken.
TEST_F(PublishWindowTest, SetupStoresTheChoice) {
    Open({});
    EXPECT_FALSE(State()->isVisible());
    bool refused = false;
    OnNextModal([&](QWidget* dialog) {
        dialog->findChild<QCheckBox*>("PublishOn")->setChecked(true);
        dialog->findChild<QLineEdit*>("PublishUrl")->setText("mqtt://127.0.0.1");
        static_cast<QDialog*>(dialog)->accept();
        refused = dialog->isVisible() && dialog->findChild<QLabel*>("PublishError")->text() ==
                                             "the broker address needs a topic prefix: mqtt://host/PREFIX";
        dialog->findChild<QLineEdit*>("PublishUrl")->setText("mqtt://127.0.0.1:1/bench/tx9");
        dialog->findChild<QSpinBox*>("PublishRate")->setValue(2);
        static_cast<QDialog*>(dialog)->accept();
    });
    w->findChild<QAction*>("Menu_Publishing")->trigger();
    EXPECT_TRUE(refused);
    EXPECT_EQ(StoredSettings().Publish, (publish::PublishSettings{"mqtt://127.0.0.1:1/bench/tx9", 2, true}));
    // Nothing listens on port 1: the status bar says so, the window goes on.
    EXPECT_TRUE(WaitUntil([&] { return State()->text().startsWith("MQTT: broker 127.0.0.1:1 unreachable ("); }, 5000))
        << State()->text().toStdString();
}

// The password typed in the dialog goes to the keyring alone, and the login
// takes it from there; the settings never hold it.
TEST_F(PublishWindowTest, ThePasswordGoesThroughTheKeyringOnly) {
    MqttBroker broker(QList<std::pair<QString, QString>>{{"bench", "s3cret-pw"}});
    ASSERT_TRUE(broker.Start());
    QMainWindow window;
    QString keyring;
    int reads = 0;
    publish::PublishControl control(Boxes(), window.statusBar(), &window,
                                    {[&](auto done) {
                                         ++reads;
                                         done(keyring);
                                     },
                                     [&](const QString& password, auto done) {
                                         keyring = password;
                                         done({});
                                     }});
    std::optional<publish::PublishSettings> stored;
    QObject::connect(&control, &publish::PublishControl::SettingsChanged,
                     [&](const publish::PublishSettings& s) { stored = s; });
    OnNextModal([&](QWidget* dialog) {
        dialog->findChild<QCheckBox*>("PublishOn")->setChecked(true);
        dialog->findChild<QLineEdit*>("PublishUrl")->setText(broker.Url("tx5", "bench"));
        dialog->findChild<QLineEdit*>("PublishPassword")->setText("s3cret-pw");
        static_cast<QDialog*>(dialog)->accept();
    });
    control.Action()->trigger();
    EXPECT_EQ(keyring, "s3cret-pw");
    EXPECT_EQ(reads, 1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (publish::PublishSettings{broker.Url("tx5", "bench"), 5, true}));
    QLabel* state = window.findChild<QLabel*>("PublishState");
    const QString where = "127.0.0.1:" + QString::number(broker.Port());
    EXPECT_TRUE(WaitUntil([&] { return state->text() == "MQTT: publishing to " + where; }, 5000))
        << state->text().toStdString();
    // A wrong one in the keyring: the login is refused, and said.
    keyring = "wrong";
    control.Apply(*stored);
    EXPECT_TRUE(WaitUntil([&] { return state->text().startsWith("MQTT: login refused by " + where); }, 5000))
        << state->text().toStdString();
    EXPECT_FALSE(state->text().contains("wrong"));
}
