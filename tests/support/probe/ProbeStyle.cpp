// A style plugin that watches the real program from inside, for the check of
// an installed package: loaded into the installed `merlow` by
// QT_STYLE_OVERRIDE=probe and QT_PLUGIN_PATH, it prints "Vantor data ok" on
// the first good reading, then opens the calibration summary and prints its
// first line once the summary is built, and ends the program.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStylePlugin>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void Say(const QString& line) {
    std::printf("probe: %s\n", qPrintable(line));
    std::fflush(stdout);
}

QWidget* FindWidget(const char* className, const QString& objectName) {
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->inherits(className) && (objectName.isEmpty() || w->objectName() == objectName))
            return w;
    }
    return nullptr;
}

class Probe : public QObject {
public:
    Probe() {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, &Probe::Look);
        timer_.start();
    }

private:
    void Look() {
        if (!sawReading_) {
            auto* status = static_cast<QLabel*>(FindWidget("QLabel", QStringLiteral("RzStatusPane_left")));
            if (!status || status->text() != QStringLiteral("Vantor data ok"))
                return;
            sawReading_ = true;
            Say(status->text());
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* summary = w->findChild<QAction*>(QStringLiteral("Menu_CalSummary"))) {
                    // Queued: the summary runs modally, and this tick must end first.
                    QMetaObject::invokeMethod(summary, &QAction::trigger, Qt::QueuedConnection);
                    break;
                }
            }
            return;
        }
        QWidget* summary = FindWidget("merlow::summary::SummaryEditor", QString());
        auto* editor = summary ? summary->findChild<QTextEdit*>() : nullptr;
        if (!editor || !summary->isVisible() || editor->document()->isEmpty())
            return;
        Say(QStringLiteral("summary ") + editor->document()->firstBlock().text());
        _exit(0); // nothing more to see; the modal window would wait for a user
    }

    QTimer timer_;
    bool sawReading_ = false;
};

class ProbeStylePlugin : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "probe.json")
public:
    QStyle* create(const QString& key) override {
        if (key.compare(QStringLiteral("probe"), Qt::CaseInsensitive) != 0)
            return nullptr;
        new Probe; // lives as long as the program
        return new QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
};

} // namespace

#include "ProbeStyle.moc"
