/*
 * Keeps a table of calibration sets, its buttons and a plot in step with the stored sets. The
 * table holds only text, so the name cell is the key by which Selected() and DrawCurves() get back
 * to the records in sets_. A command that changes the sets hands its result to Done(), which shows
 * a refusal and rebuilds the table either way. ShowSets() renews rows, button states and curves
 * together.
 */
#include "calibration/CalibrationSetsWindow.h"

#include "base/BoundedRead.h"
#include "base/CheckedWrite.h"
#include "base/ProgramFolders.h"
#include "calibration/RecordUpload.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <set>

namespace merlow::calibration {
namespace {

// This order is shared with the header labels in the constructor and the cells array in
// ShowSets(): a column moved in one must move in the others. ColumnCount stays last, so that it
// gives the number of columns.
enum Column { ColName, ColFrom, ColTo, ColForward, ColReflected, ColUpload, ColNote, ColumnCount };

// Four decimals resolve 100 Hz: 14350000 Hz gives "14.3500".
QString Megahertz(double hz) { return QString::number(hz / 1e6, 'f', 4); }

QPushButton* Button(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A record's calibration points, watts against count.
QLineSeries* Curve(const CalibrationRecord& record, const QString& name) {
    auto* series = new QLineSeries;
    series->setName(name);
    // A count of 0 after the first point is taken as a row not filled in; drawing it would pull
    // the line back to the left edge. The first point stays even at 0, as the start of the curve.
    // Watts are held in hundredths, so 2550 is drawn at 25.5.
    for (int i = 0; i < kCalPointCount; ++i)
        if (i == 0 || record.Points[i].ADC != 0)
            series->append(record.Points[i].ADC, record.Points[i].Watts / 100.0);
    return series;
}

} // namespace

CalibrationSetsWindow::CalibrationSetsWindow(QString folder, SetsWindowHost host, const MessageHandler& messages,
                                             QWidget* parent)
    : QDialog(parent), sets_(std::move(folder)), host_(std::move(host)), messages_(messages) {
    setObjectName(QStringLiteral("CalibrationSetsWindow"));
    setWindowTitle(QStringLiteral("Calibration sets"));
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("SetsTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("From MHz"), QStringLiteral("To MHz"),
                                       QStringLiteral("Forward"), QStringLiteral("Reflected"),
                                       QStringLiteral("Last upload"), QStringLiteral("Note")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    plot_ = new QChartView(new QChart, this);
    plot_->setObjectName(QStringLiteral("SetsPlot"));
    plot_->setMinimumHeight(220);
    // One pair of axes for every drawing: the curves come and go.
    counts_ = new QValueAxis(plot_->chart());
    counts_->setTitleText(QStringLiteral("count"));
    counts_->setRange(0, 1023);
    watts_ = new QValueAxis(plot_->chart());
    watts_->setTitleText(QStringLiteral("W"));
    plot_->chart()->addAxis(counts_, Qt::AlignBottom);
    plot_->chart()->addAxis(watts_, Qt::AlignLeft);

    auto* buttons = new QVBoxLayout;
    const std::pair<QPushButton*, void (CalibrationSetsWindow::*)()> commands[] = {
        {Button("Add from the pair in &use", "SetsAddInUse", this), &CalibrationSetsWindow::AddInUse},
        {Button("Add from &files\u2026", "SetsAddFiles", this), &CalibrationSetsWindow::AddFromFiles},
        {Button("&Edit\u2026", "SetsEdit", this), &CalibrationSetsWindow::Edit},
        {Button("&Remove", "SetsRemove", this), &CalibrationSetsWindow::Remove},
        {Button("U&se", "SetsUse", this), &CalibrationSetsWindow::Use},
        {Button("Upload to &module", "SetsUpload", this), &CalibrationSetsWindow::Upload},
        {Button("&Import\u2026", "SetsImport", this), &CalibrationSetsWindow::Import},
        {Button("E&xport\u2026", "SetsExport", this), &CalibrationSetsWindow::Export},
    };
    for (const auto& [button, run] : commands) {
        connect(button, &QPushButton::clicked, this, run);
        buttons->addWidget(button);
    }
    // Positions in commands: Edit, Remove, Use, Upload and Export need a selected set, while the
    // two Adds and Import (0, 1 and 6) work without one. Inserting or moving a command shifts
    // these numbers.
    for (int i : {2, 3, 4, 5, 7})
        needSelection_.push_back(commands[i].first);
    buttons->addStretch(1);
    auto* close = Button("&Close", "SetsClose", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);

    auto* top = new QHBoxLayout;
    top->addWidget(table_, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(plot_, 1);
    resize(900, 600);
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        for (QPushButton* button : needSelection_)
            button->setEnabled(Selected() != nullptr);
        DrawCurves();
    });
    // Last, because it fills the table and the plot and sets the state of the buttons in
    // needSelection_, which must all exist by then.
    Reload();
}

void CalibrationSetsWindow::Say(const QString& text, MessageIcon icon) {
    messages_({kMessageTitle, text, icon, MessageButtons::Ok});
}

// The table is rebuilt after a failure too, so it shows what sets_ holds and not what was asked
// for.
bool CalibrationSetsWindow::Done(const Result<>& result) {
    if (!result)
        Say(result.error());
    ShowSets();
    return result.has_value();
}

void CalibrationSetsWindow::Reload() {
    const Result<> loaded = sets_.Load();
    QStringList problems = sets_.Unreadable();
    if (!loaded)
        problems.prepend(loaded.error());
    if (!problems.isEmpty())
        Say(QStringLiteral("Some calibration sets could not be read and are left as they are:\n\n") +
            problems.join(u'\n'));
    ShowSets();
}

void CalibrationSetsWindow::ShowSets() {
    // Taken before the rows go, since the selection goes with them. The sets may have changed
    // already: after a rename or a removal the old name is no longer found, so no row is selected
    // again. Of several selected rows only one comes back.
    const QString selected = Selected() ? Selected()->name : QString();
    table_->setRowCount(0);
    for (const CalibrationSet& set : sets_.Sets()) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        // In the order of Column. simplified() turns line breaks and runs of spaces into single
        // spaces, so that a comment or note stays on one line.
        const QString cells[ColumnCount] = {
            set.name,
            Megahertz(set.fromHz),
            Megahertz(set.toHz),
            CommentText(set.forward).simplified(),
            CommentText(set.reflected).simplified(),
            set.lastUpload.isValid() ? set.lastUpload.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                     : QStringLiteral("never"),
            set.note.simplified(),
        };
        for (int c = 0; c < ColumnCount; ++c)
            table_->setItem(row, c, new QTableWidgetItem(cells[c]));
        if (set.name == selected)
            table_->selectRow(row);
    }
    for (QPushButton* button : needSelection_)
        button->setEnabled(Selected() != nullptr);
    DrawCurves();
}

// Null when nothing is selected or the name is no longer in the sets. The pointer comes from
// sets_, so what is needed later is copied before the sets change: Upload() copies the whole set,
// Edit() and Remove() the name.
const CalibrationSet* CalibrationSetsWindow::Selected() const {
    const QList<QTableWidgetItem*> items = table_->selectedItems();
    return items.isEmpty() ? nullptr : sets_.Find(table_->item(items.first()->row(), ColName)->text());
}

// Both directions of every selected set on one plot.
void CalibrationSetsWindow::DrawCurves() {
    QChart* chart = plot_->chart();
    chart->removeAllSeries();
    // Starting at 1 keeps the power axis from shrinking to nothing when no set is selected: it
    // then runs to 1.05.
    double most = 1;
    // A selected row gives an item for each column; collecting row numbers in a set leaves one
    // entry per row, so its curves are drawn once.
    std::set<int> rows;
    for (const QTableWidgetItem* item : table_->selectedItems())
        rows.insert(item->row());
    for (int row : rows) {
        const CalibrationSet* set = sets_.Find(table_->item(row, ColName)->text());
        if (!set)
            continue;
        for (const auto& [record, side] : {std::pair{&set->forward, "fwd"}, {&set->reflected, "ref"}}) {
            QLineSeries* series = Curve(*record, set->name + u' ' + QLatin1String(side));
            for (const QPointF& p : series->points())
                most = std::max(most, p.y());
            // A series can be attached to an axis only once the chart holds it, so this comes
            // first.
            chart->addSeries(series);
            series->attachAxis(counts_);
            series->attachAxis(watts_);
        }
    }
    watts_->setRange(0, most * 1.05);
}

void CalibrationSetsWindow::AddInUse() {
    Add({QString(), 0, 0, host_.forwardInUse, host_.reflectedInUse, QString(), {}});
}

// An empty path means that the user cancelled, from the host's function as from Qt's dialogs; the
// callers then stop without a message.
QString CalibrationSetsWindow::AskFile(bool save, const QString& title) {
    const auto& ask = save ? host_.askSaveFile : host_.askOpenFile;
    if (ask)
        return ask(title, UserCalibrationFolder());
    return save ? QFileDialog::getSaveFileName(this, title, UserCalibrationFolder())
                : QFileDialog::getOpenFileName(this, title, UserCalibrationFolder());
}

void CalibrationSetsWindow::AddFromFiles() {
    CalibrationSet set;
    // Both files must be chosen and read before Add() is reached; a cancelled dialog or a file
    // that does not read drops the half-filled set.
    for (auto [record, title] : {std::pair{&set.forward, "The forward calibration"},
                                 {&set.reflected, "The reflected calibration"}}) {
        const QString path = AskFile(false, QString::fromLatin1(title));
        if (path.isEmpty())
            return;
        if (!ReadCalibrationFile(path, *record))
            return Say(QStringLiteral("%1 holds no calibration.").arg(path));
    }
    Add(set);
}

void CalibrationSetsWindow::Add(CalibrationSet set) {
    SetEditDialog dialog(set, sets_.Sets(), host_.bands, this);
    if (dialog.exec() == QDialog::Accepted)
        Done(sets_.Add(dialog.Chosen()));
}

void CalibrationSetsWindow::Edit() {
    const CalibrationSet* set = Selected();
    if (!set)
        return;
    // The edited set is left out, or its own name and range would count as a clash with it.
    std::vector<CalibrationSet> others;
    for (const CalibrationSet& other : sets_.Sets())
        if (other.name != set->name)
            others.push_back(other);
    // Replace() finds the set by its old name, which the dialog may change.
    const QString name = set->name;
    SetEditDialog dialog(*set, others, host_.bands, this);
    if (dialog.exec() == QDialog::Accepted)
        Done(sets_.Replace(name, dialog.Chosen()));
}

void CalibrationSetsWindow::Remove() {
    const CalibrationSet* set = Selected();
    if (!set)
        return;
    const QString name = set->name;
    if (messages_({kMessageTitle, QStringLiteral("Remove the calibration set \"%1\"?").arg(name),
                   MessageIcon::Question, MessageButtons::YesNo}) == MessageAnswer::Yes)
        Done(sets_.Remove(name));
}

void CalibrationSetsWindow::Use() {
    if (const CalibrationSet* set = Selected(); set && host_.use)
        host_.use(*set);
}

// Forward, then reflected, each with the progress window and its verdict;
// a set uploaded whole notes when.
void CalibrationSetsWindow::Upload() {
    const CalibrationSet* selected = Selected();
    if (!selected || !host_.serial)
        return;
    CalibrationSet set = *selected;
    // A forward upload that fails skips the reflected one. The time is noted only when both were
    // taken, so a set with one record uploaded keeps its earlier date.
    if (!UploadOne(set, CalDirection::Forward) || !UploadOne(set, CalDirection::Reflected))
        return;
    set.lastUpload = QDateTime::currentDateTimeUtc();
    Done(sets_.Replace(set.name, set));
}

bool CalibrationSetsWindow::UploadOne(const CalibrationSet& set, CalDirection direction) {
    const RecordUpload upload{*host_.serial, host_.timing, host_.uploadHistory, messages_, this};
    return UploadRecord(upload, direction, direction == CalDirection::Forward ? set.forward : set.reflected,
                        set.name);
}

void CalibrationSetsWindow::Import() {
    const QString path = AskFile(false, QStringLiteral("Import a calibration set"));
    if (path.isEmpty())
        return;
    const FileRead read = ReadRegularFile(path, 1024 * 1024);
    if (read.Status != FileReadStatus::Read)
        return Say(QStringLiteral("%1 cannot be read: %2").arg(path, read.Reason));
    const Result<CalibrationSet> set = ImportSet(read.Bytes);
    if (!set)
        return Say(set.error());
    Done(sets_.Add(*set));
}

void CalibrationSetsWindow::Export() {
    const CalibrationSet* set = Selected();
    if (!set)
        return;
    // Made before the file dialog opens, so that the pointer from Selected() is not used after it.
    const QByteArray file = ExportSet(*set);
    const QString path = AskFile(true, QStringLiteral("Export the calibration set"));
    if (path.isEmpty())
        return;
    if (const Result<> written = WriteFileChecked(path, file); !written)
        Say(QStringLiteral("%1 could not be written: %2").arg(path, written.error()));
}

} // namespace merlow::calibration
