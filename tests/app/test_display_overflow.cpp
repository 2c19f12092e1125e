// Numbers too long for their place on the main window: never shown cut.
#include "app/MainWindow.h"
#include "base/CalibrationRecord.h"
#include "config/ProgramSettings.h"
#include "tests/support/PtyPair.h"
#include "tests/support/UiHelpers.h"
#include "widgets/LedCounter.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::config;

// The LED display has room for four characters, and a minus sign takes one of them. So "-999" is
// shown as it is, while "-1000" needs five and becomes "OFL". The text "----" is no number but
// fits, and passes through unchanged.
TEST(LedCounter, CountsThatDoNotFitShowTheOverflowMark) {
    struct Case {
        const char* count;
        QString shown;
    };
    const Case cases[] = {
        {"1023", "1023"},  {"0", "0"},     {"-999", "-999"}, {"----", "----"},
        {"12345", "OFL"}, {"-1000", "OFL"}, {"2147483647", "OFL"}, {"-2147483648", "OFL"},
    };
    widgets::LedCounter counter;
    for (const Case& c : cases) {
        counter.SetText(c.count);
        EXPECT_EQ(counter.Text(), c.shown) << c.count;
        // The bound holds for the overflow mark as well, so the mark itself can never be cut.
        EXPECT_LE(counter.Text().size(), counter.digitCount()) << c.count;
    }
}

namespace {

// Fills the whole table with one value, so whatever entry a reading selects, the power shown is
// the same extreme.
CalibrationRecord Extreme(int32_t tableEntry, int32_t wattsLed) {
    CalibrationRecord r;
    r.Table.fill(tableEntry);
    r.WattsLed = wattsLed;
    return r;
}

// The whole text fits inside the label: nothing of it is clipped.
::testing::AssertionResult FitsWhole(const QLabel* label) {
    // The advance is measured in the label's own font. A text exactly as wide as the contents
    // still counts as fitting.
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    if (needed <= label->contentsRect().width())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << label->objectName().toStdString() << " \""
                                         << label->text().toStdString() << "\" needs " << needed
                                         << " pixels of " << label->contentsRect().width();
}

} // namespace

TEST(MainWindowDisplay, HugeValuesAndCountsAreShownWholeOrMarked) {
    UiFixture ui;
    PtyPair pty;
    // The two files have opposite signs, and within each file the table and the LED watts differ
    // in sign too. Each kind of label is thus tried with a minus sign in one direction or the
    // other.
    ASSERT_TRUE(WriteCalibrationFile(ui.Dir.filePath("x.fwd"), Extreme(-2147480000, 178956970)));
    ASSERT_TRUE(WriteCalibrationFile(ui.Dir.filePath("x.ref"), Extreme(2147480000, -178956970)));
    ui.ChangeStoredSettings([&](ProgramSettings& s) {
        s.comport = pty.SlavePath();
        s.fwdcalfile = ui.Dir.filePath("x.fwd");
        s.refcalfile = ui.Dir.filePath("x.ref");
    });

    MainWindow w(ui.Store(), ui.Boxes());
    w.show();
    // The frames are sent only once the port is open, so the window is there to read them.
    ASSERT_TRUE(WaitUntil([&] { return w.Serial().PortOpen(); }, 3000));
    auto label = [&](const QString& name) { return w.findChild<QLabel*>(name); };
    // Sent once: a sender that keeps writing while the port's thread reads
    // waits in Send for bytes already taken, and starves the window.
    pty.Send("$$F12345R-1000\r$$F12345R-1000\r");
    // The power follows the table entry in hundredths: -2147480000 reads as -21474800.00 W. Only
    // this label is waited for; the checks after it read the other labels at once.
    ASSERT_TRUE(WaitUntil([&] { return label("RzLabel_Wfwd")->text() == "-21474800.00 W"; }, 5000));
    EXPECT_EQ(label("RzLabel_Wref")->text(), "21474800.00 W");
    EXPECT_EQ(label("RzLabel_F12")->text(), "214748000.0");
    EXPECT_EQ(label("RzLabel_R12")->text(), "-214748000.0");
    EXPECT_EQ(label("RzLabel_RS12")->text(), "-21474800.00");
    for (const char* name : {"RzLabel_Wfwd", "RzLabel_Wref", "RzLabel_swr"})
        EXPECT_TRUE(FitsWhole(label(name)));
    for (const char* column : {"RzLabel_F", "RzLabel_R", "RzLabel_RS"})
        for (int n = 1; n <= 12; ++n)
            EXPECT_TRUE(FitsWhole(label(column + QString::number(n))));
    // The counts 12345 and -1000 from the frame both need five characters, so both displays show
    // the mark.
    EXPECT_EQ(w.findChild<widgets::LedCounter*>("RzLEDDisplay_ADfwd")->Text(), "OFL");
    EXPECT_EQ(w.findChild<widgets::LedCounter*>("RzLEDDisplay_ADref")->Text(), "OFL");
    w.close();
}
