/*
 * Shows the upload history in a table that can be narrowed to one source, and writes the chosen
 * entries to a CSV file. The constructor reads the history once into memory and builds the
 * controls; ShowEntries and ExportCsv then both work from that copy and from the filter's current
 * text. An upload recorded while the window is open therefore appears only in a window opened
 * later. Both apply the same filter test, which has to stay the same for the export to match the
 * table.
 */
#include "calibration/UploadHistoryWindow.h"

#include "base/CheckedWrite.h"
#include "base/ProgramFolders.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace merlow::calibration {
namespace {

const QString kEverySource = QStringLiteral("(all)");

} // namespace

// The entries are read in the initialiser list through history_, which works because the class
// declares history_ before entries_; members are initialised in order of declaration.
UploadHistoryWindow::UploadHistoryWindow(QString historyFile, const MessageHandler& messages, QWidget* parent,
                                         std::function<QString(const QString&, const QString&)> askSaveFile)
    : QDialog(parent), history_(std::move(historyFile)), entries_(history_.Read()), messages_(messages),
      askSaveFile_(std::move(askSaveFile)) {
    setObjectName(QStringLiteral("UploadHistoryWindow"));
    setWindowTitle(QStringLiteral("Upload history"));
    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("UploadsFilter"));
    filter_->addItem(kEverySource);
    // The set drops repeated sources and sorts them, so each is offered once, below the entry for
    // all.
    std::set<QString> sources;
    for (const UploadEntry& entry : entries_)
        sources.insert(entry.source);
    for (const QString& source : sources)
        filter_->addItem(source);
    table_ = new QTableWidget(0, 7, this);
    table_->setObjectName(QStringLiteral("UploadsTable"));
    // The headings follow the order of the cells array in ShowEntries, not the column order of the
    // CSV; a change to one needs the same change to the other.
    table_->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Direction"),
                                       QStringLiteral("Set or file"), QStringLiteral("Result"),
                                       QStringLiteral("Checksum sent"), QStringLiteral("Returned"),
                                       QStringLiteral("SHA-256")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    auto* exportCsv = new QPushButton(QStringLiteral("&Export CSV\u2026"), this);
    exportCsv->setObjectName(QStringLiteral("UploadsExport"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    // Connected only now because adding the first item to an empty combo box already changes its
    // index, which would run ShowEntries before table_ was created.
    connect(filter_, &QComboBox::currentIndexChanged, this, &UploadHistoryWindow::ShowEntries);
    connect(exportCsv, &QPushButton::clicked, this, &UploadHistoryWindow::ExportCsv);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Set or file:"), this));
    top->addWidget(filter_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(exportCsv);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);
    resize(900, 420);
    // No signal has reached ShowEntries so far, so the first fill is called directly.
    ShowEntries();
}

// Newest first; a failed upload stands out.
void UploadHistoryWindow::ShowEntries() {
    const QString only = filter_->currentText();
    // Dropping the rows also deletes their items, so each call rebuilds the table from nothing.
    table_->setRowCount(0);
    // The entries are held oldest first, as the file has them; walking backwards and adding each
    // row at the end puts the newest on top.
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
        if (only != kEverySource && e->source != only)
            continue;
        const int row = table_->rowCount();
        table_->insertRow(row);
        // Times are shown in the user's local zone, while the export keeps UTC through
        // UploadHistory::Line.
        const QString cells[] = {e->time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                 e->direction == CalDirection::Forward ? QStringLiteral("forward")
                                                                       : QStringLiteral("reflected"),
                                 e->source,
                                 e->result,
                                 QString::number(e->checksumSent),
                                 e->checksumReturned,
                                 e->sha256};
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (!e->Succeeded())
                item->setForeground(QColor(0xa0, 0, 0));
            // The table takes ownership of the item.
            table_->setItem(row, c, item);
        }
    }
}

// The entries shown, oldest first, as the history's own CSV.
void UploadHistoryWindow::ExportCsv() {
    const QString title = QStringLiteral("Export the upload history");
    const QString start = UserDataFolder() + QStringLiteral("uploads-export.csv");
    // A function given to the constructor replaces the desktop's dialog; an empty answer from
    // either means cancelled and nothing is written.
    const QString path = askSaveFile_ ? askSaveFile_(title, start) : QFileDialog::getSaveFileName(this, title, start);
    if (path.isEmpty())
        return;
    // Header and Line are the ones the history itself uses, so an exported file can be read back
    // by UploadHistory. With no matching entry the header is written alone.
    QByteArray text = UploadHistory::Header();
    const QString only = filter_->currentText();
    for (const UploadEntry& entry : entries_)
        if (only == kEverySource || entry.source == only)
            text += UploadHistory::Line(entry);
    // Success is silent; only a failed write brings up a box, with the path and the reason.
    if (const Result<> written = WriteFileChecked(path, text); !written)
        messages_({kMessageTitle, QStringLiteral("%1 could not be written: %2").arg(path, written.error()),
                   MessageIcon::Warning, MessageButtons::Ok});
}

} // namespace merlow::calibration
