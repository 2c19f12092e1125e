#include "calibration/UfrmCal.h"

#include "base/UGlobals.h"
#include "base/UMessages.h"
#include "base/UShortenPath.h"
#include "help/UHtmlHelp.h"
#include "settings/UIniData.h"
#include "widgets/TCalibrationPlot.h"
#include "widgets/TLedCounter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace merlow {
namespace {

const QString kLabelStyle = QStringLiteral("color: #800000;");
const QString kButtonStyle = QStringLiteral("color: #0000ff;");
constexpr int kCaptionPathWidth = 260;

// A number box as the bench expects it: typing is limited to digits, one
// decimal separator and a leading sign, but the range is not enforced per
// keystroke ("55" stays "55" while typed); leaving the box reads the text,
// a non-number as 0, clamps it and shows it with the box's decimals. Page Up
// and Page Down move by ten units, as the boxes' page step.
class TSpinEdit : public QDoubleSpinBox {
public:
    TSpinEdit(double low, double high, double step, int decimals, QWidget* parent)
        : QDoubleSpinBox(parent) {
        setRange(low, high);
        setSingleStep(step);
        setDecimals(decimals);
        setAlignment(Qt::AlignRight);
        setKeyboardTracking(false);
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }

    QValidator::State validate(QString& text, int&) const override {
        const QString point = QRegularExpression::escape(locale().decimalPoint());
        const QRegularExpression typed(QStringLiteral("^[+-]?[0-9]*(%1[0-9]*)?$").arg(point));
        return typed.match(text).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
    }
    double valueFromText(const QString& text) const override {
        bool ok = false;
        const double v = locale().toDouble(text.trimmed(), &ok);
        return ok ? v : 0.0;
    }
    void fixup(QString&) const override {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) {
            setValue(value() + (e->key() == Qt::Key_PageUp ? 10 : -10));
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            Settle();
        QDoubleSpinBox::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        Settle();
        QDoubleSpinBox::focusOutEvent(e);
    }

private:
    // Read, clamp and show again with the box's decimals.
    void Settle() { setValue(valueFromText(lineEdit()->text())); }
};

// Watts typed as a decimal number in the user's locale; empty is 0.
class TWattsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        auto* validator = new QDoubleValidator(-1e7, 1e7, 6, edit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(validator);
        edit->setAlignment(Qt::AlignCenter);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const double w = index.data(Qt::EditRole).toDouble();
        static_cast<QLineEdit*>(editor)->setText(w == 0 ? QString() : QLocale().toString(w, 'g', 12));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        bool ok = false;
        const double w = text.isEmpty() ? 0 : QLocale().toDouble(text, &ok);
        model->setData(index, text.isEmpty() || ok ? w : 0.0, Qt::EditRole);
    }
};

// Enter opens the cell's editor, as typing does.
class TCalGrid : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState &&
            (currentIndex().flags() & Qt::ItemIsEditable)) {
            edit(currentIndex());
            return;
        }
        QTableView::keyPressEvent(e);
    }
};

QPushButton* MakeButton(const QString& name, const QString& text, QStyle::StandardPixmap icon, QWidget* parent) {
    auto* b = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    b->setObjectName(name);
    b->setStyleSheet(kButtonStyle);
    // Enter in a box, on a radio button or in the grid must never press a
    // button: "New cal." would wipe the captures.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* MakeLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(kLabelStyle);
    return l;
}

// The comment's length as the record holds it: line breaks are CR LF.
qsizetype StoredLength(const QString& plain) { return plain.size() + plain.count(QLatin1Char('\n')); }

// The comment's lines as the record holds them: CR LF.
QString CommentFromBox(const QPlainTextEdit* box) {
    return box->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

TfrmCal::TfrmCal(TCalibrationHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName(QStringLiteral("frmCal"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    AskSaveFile = [this](const QString& title, const QString& start) {
        QFileDialog d(this, title, start, DialogFilter());
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        d.setDefaultSuffix(Direction == 0 ? QStringLiteral("fwd") : QStringLiteral("ref"));
        d.selectFile(start);
        return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
    };
    AskOpenFile = [this](const QString& title, const QString& start) {
        QFileDialog d(this, title, start, DialogFilter());
        d.setFileMode(QFileDialog::ExistingFile);
        d.setDefaultSuffix(Direction == 0 ? QStringLiteral("fwd") : QStringLiteral("ref"));
        d.selectFile(start);
        return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
    };
    BuildControls();
    TimerAdc.setInterval(200);
    connect(&TimerAdc, &QTimer::timeout, this, &TfrmCal::TimerAdcTimer);
}

// Children are destroyed after this body: a cell editor still open commits
// its text then, and that must not reach the half-destroyed window.
TfrmCal::~TfrmCal() {
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

QString TfrmCal::DialogFilter() const {
    return Direction == 0 ? QStringLiteral("Forward calibration files (*.fwd)")
                          : QStringLiteral("Reflected calibration files (*.ref)");
}

void TfrmCal::BuildControls() {
    model_ = new TCalGridModel(this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(Qt::EditRole);
    dxDBGridCal = new TCalGrid(this);
    dxDBGridCal->setObjectName(QStringLiteral("dxDBGridCal"));
    dxDBGridCal->setModel(proxy_);
    dxDBGridCal->setItemDelegateForColumn(TCalGridModel::ColWatts, new TWattsDelegate(dxDBGridCal));
    dxDBGridCal->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    dxDBGridCal->setSelectionMode(QAbstractItemView::SingleSelection);
    dxDBGridCal->setSortingEnabled(true);
    dxDBGridCal->sortByColumn(-1, Qt::AscendingOrder);
    dxDBGridCal->verticalHeader()->hide();
    dxDBGridCal->verticalHeader()->setDefaultSectionSize(dxDBGridCal->fontMetrics().height() + 2);
    dxDBGridCal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGridCal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int widths[] = {45, 83, 73};
    for (int c = 0; c < 3; ++c)
        dxDBGridCal->setColumnWidth(c, widths[c]);
    dxDBGridCal->setFixedSize(45 + 83 + 73 + 4, dxDBGridCal->horizontalHeader()->sizeHint().height() +
                                                    32 * dxDBGridCal->verticalHeader()->defaultSectionSize() + 4);
    connect(dxDBGridCal, &QTableView::doubleClicked, this, &TfrmCal::dxDBGridCalDblClick);
    connect(model_, &QAbstractItemModel::dataChanged, this, &TfrmCal::RefreshPlot);
    connect(model_, &QAbstractItemModel::modelReset, this, &TfrmCal::RefreshPlot);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(dxDBGridCal, 0, Qt::AlignTop);
    layout->addWidget(BuildSideControls());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TfrmCal::BuildSideControls() {
    auto* side = new QWidget(this);
    RzLabel_Heading = new QLabel(side);
    RzLabel_Heading->setObjectName(QStringLiteral("RzLabel_Heading"));
    RzLabel_Heading->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold; font-size: 16px;"));

    auto* newButton = MakeButton("RzBitBtn_New", "New cal.", QStyle::SP_FileIcon, side);
    auto* openButton = MakeButton("RzBitBtn_Open", "Open from file", QStyle::SP_DialogOpenButton, side);
    auto* saveButton = MakeButton("RzBitBtn_Save", "Save to file", QStyle::SP_DialogSaveButton, side);
    RzBitBtn_Cal = MakeButton("RzBitBtn_Cal", " ADC cal. 32*n", QStyle::SP_FileDialogContentsView, side);
    RzBitBtn_Vantor = MakeButton("RzBitBtn_Vantor", "Send to Vantor", QStyle::SP_ArrowRight, side);
    auto* helpButton = MakeButton("RzBitBtn_Help", "Help", QStyle::SP_DialogHelpButton, side);
    auto* exitButton = MakeButton("RzBitBtn_Exit", "Close and exit", QStyle::SP_DialogCloseButton, side);
    connect(newButton, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_NewClick);
    connect(openButton, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_OpenClick);
    connect(saveButton, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_SaveClick);
    connect(RzBitBtn_Cal, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_CalClick);
    connect(RzBitBtn_Vantor, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_VantorClick);
    connect(helpButton, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_HelpClick);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::close);
    commands_ = {newButton, openButton, saveButton, RzBitBtn_Cal, RzBitBtn_Vantor, exitButton};

    RzSpinEdit_WattsLed = new TSpinEdit(0, 40, 0.1, 1, side);
    RzSpinEdit_WattsLed->setObjectName(QStringLiteral("RzSpinEdit_WattsLed"));
    RzSpinEdit_WattsdB = new TSpinEdit(0, 8, 0.01, 2, side);
    RzSpinEdit_WattsdB->setObjectName(QStringLiteral("RzSpinEdit_WattsdB"));
    RzSpinEdit_MismatchWatts = new TSpinEdit(0, 500, 0.1, 1, side);
    RzSpinEdit_MismatchWatts->setObjectName(QStringLiteral("RzSpinEdit_MismatchWatts"));
    RzLabel_WattsLab = MakeLabel(QStringLiteral("Mismatch watts"), side);
    RzLEDDisplay = new TLedCounter(side);
    RzLEDDisplay->setObjectName(QStringLiteral("RzLEDDisplay"));
    connect(RzSpinEdit_WattsLed, &QDoubleSpinBox::valueChanged, this, &TfrmCal::RefreshPlot);

    RzMemo_Comment = new QPlainTextEdit(side);
    RzMemo_Comment->setObjectName(QStringLiteral("RzMemo_Comment"));
    RzMemo_Comment->setFixedHeight(RzMemo_Comment->fontMetrics().height() * 4 + 10);
    connect(RzMemo_Comment, &QPlainTextEdit::textChanged, this, &TfrmCal::LimitComment);

    auto* selector = new QGroupBox(QStringLiteral("Displayed calibration"), side);
    selector->setObjectName(QStringLiteral("RzRadioGroup_CalAB"));
    selector->setStyleSheet(QStringLiteral("QGroupBox { color: #800000; font-weight: bold; }"
                                           "QRadioButton { color: #0000ff; font-weight: normal; }"));
    RzRadioGroup_CalAB = new QButtonGroup(selector);
    auto* selectorLayout = new QVBoxLayout(selector);
    const char* items[] = {"Data as entered", "Data normalised"};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(QLatin1String(items[i]), selector);
        RzRadioGroup_CalAB->addButton(radio, i);
        commands_.append(radio);
        selectorLayout->addWidget(radio);
    }
    RzRadioGroup_CalAB->button(0)->setChecked(true);
    connect(RzRadioGroup_CalAB, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RzRadioGroup_CalABClick();
    });

    Plot = new TCalibrationPlot(side);
    Plot->setObjectName(QStringLiteral("CalibrationPlot"));

    auto* boxes = new QGridLayout;
    boxes->addWidget(MakeLabel(QStringLiteral("Watts per LED"), side), 0, 0);
    boxes->addWidget(RzSpinEdit_WattsLed, 0, 1);
    boxes->addWidget(MakeLabel(QStringLiteral("Watts per 'dB over S0'"), side), 1, 0);
    boxes->addWidget(RzSpinEdit_WattsdB, 1, 1);
    boxes->addWidget(RzLabel_WattsLab, 2, 0);
    boxes->addWidget(RzSpinEdit_MismatchWatts, 2, 1);
    boxes->addWidget(MakeLabel(QStringLiteral("ADC output"), side), 3, 0);
    boxes->addWidget(RzLEDDisplay, 3, 1);

    auto* buttons = new QGridLayout;
    QPushButton* order[] = {newButton, openButton, saveButton, RzBitBtn_Cal, RzBitBtn_Vantor, helpButton};
    for (int i = 0; i < 6; ++i)
        buttons->addWidget(order[i], i / 2, i % 2);
    buttons->addWidget(exitButton, 3, 0, 1, 2);

    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(RzLabel_Heading);
    column->addLayout(buttons);
    column->addLayout(boxes);
    column->addWidget(MakeLabel(QStringLiteral("Comment"), side));
    column->addWidget(RzMemo_Comment);
    column->addWidget(selector);
    column->addWidget(Plot, 1);
    return side;
}

// At most 255 characters: what was just typed, pasted or dropped is cut to
// the room left, wherever it went; the text around it stays whole.
void TfrmCal::LimitComment() {
    const QString now = RzMemo_Comment->toPlainText();
    if (StoredLength(now) <= kCommentMaxLength) {
        commentShown_ = now;
        return;
    }
    const QString& before = commentShown_;
    qsizetype head = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < now.size() - head &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const QString kept = before.left(head) + before.right(tail);
    QString inserted = now.mid(head, now.size() - head - tail);
    while (!inserted.isEmpty() && StoredLength(kept) + StoredLength(inserted) > kCommentMaxLength)
        inserted.chop(1);
    QString limited = before.left(head) + inserted + before.right(tail);
    while (StoredLength(limited) > kCommentMaxLength) // only if the text was too long already
        limited.chop(1);
    commentShown_ = limited;
    const QSignalBlocker quiet(RzMemo_Comment);
    RzMemo_Comment->setPlainText(limited);
    QTextCursor cursor = RzMemo_Comment->textCursor();
    cursor.setPosition(static_cast<int>(std::min(head + inserted.size(), limited.size())));
    RzMemo_Comment->setTextCursor(cursor);
}

void TfrmCal::Prepare() {
    move(IniData.calformleft, IniData.calformtop);
    NormalisedShown = false;
    UpdateCaption();
    const bool forward = Direction == 0;
    RzLabel_Heading->setText(forward ? QStringLiteral("Forward power calibration")
                                     : QStringLiteral("Relfected power calibration"));
    RzLabel_WattsLab->setVisible(!forward);
    RzSpinEdit_MismatchWatts->setVisible(!forward);
}

void TfrmCal::UpdateCaption() {
    const QFontMetrics metrics(font());
    const QString shown = ShortenPath(QDir::toNativeSeparators(FileName), kCaptionPathWidth,
                                      [&](const QString& s) { return metrics.horizontalAdvance(s); });
    setWindowTitle(QStringLiteral("MERLOW - calibration  [ ") + shown + QStringLiteral(" ]"));
}

void TfrmCal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    NewCalibration();
    RzBitBtn_Cal->setEnabled(true);
    TimerAdc.start();
}

void TfrmCal::NewCalibration() {
    NormalisedShown = false;
    FileName = QStringLiteral("untitled");
    UpdateCaption();
    std::array<CalGridRow, TCalGridModel::kRows> rows{};
    for (int i = 0; i < TCalGridModel::kRows; ++i)
        rows[i] = {i + 1, 0, 0.0};
    model_->SetRows(rows);
    RzSpinEdit_WattsLed->setValue(2.0);
    RzSpinEdit_WattsdB->setValue(0.40);
    RzSpinEdit_MismatchWatts->setValue(4.0);
    RzMemo_Comment->clear();
    GridToRecord();
}

CalibrationRecord TfrmCal::RecordFromGrid(CalibrationRecord record) const {
    for (int id = 1; id <= kCalPointCount; ++id) {
        const CalGridRow& row = model_->RowById(id);
        record.Points[id - 1] = {row.ADC, EncodeScaled(row.Watts, 100)};
    }
    record.WattsLed = EncodeScaled(RzSpinEdit_WattsLed->value(), 10);
    record.WattsdB = EncodeScaled(RzSpinEdit_WattsdB->value(), 100);
    record.MismatchWatts = EncodeScaled(RzSpinEdit_MismatchWatts->value(), 10);
    SetCommentText(record, CommentFromBox(RzMemo_Comment));
    return record;
}

void TfrmCal::GridToRecord() { EnteredRecord = RecordFromGrid(EnteredRecord); }

void TfrmCal::RecordToGrid(const CalibrationRecord& record) {
    std::array<CalGridRow, TCalGridModel::kRows> rows{};
    for (int r = 0; r < TCalGridModel::kRows; ++r)
        rows[r] = {r + 1, record.Points[r].ADC, DecodeScaled(record.Points[r].Watts, 100)};
    model_->SetRows(rows);
    RzSpinEdit_WattsLed->setValue(DecodeScaled(record.WattsLed, 10));
    RzSpinEdit_WattsdB->setValue(DecodeScaled(record.WattsdB, 100));
    RzSpinEdit_MismatchWatts->setValue(DecodeScaled(record.MismatchWatts, 10));
    RzMemo_Comment->setPlainText(CommentText(record).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TfrmCal::TimerAdcTimer() {
    LiveAdc = host_.LiveAdc(Direction);
    RzLEDDisplay->SetText(host_.NoValidReading() ? QStringLiteral("----") : QString::number(LiveAdc));
}

void TfrmCal::dxDBGridCalDblClick() {
    const QModelIndex current = proxy_->mapToSource(dxDBGridCal->currentIndex());
    if (!current.isValid())
        return;
    const int id = model_->RowById(current.row() + 1).Id;
    model_->SetAdc(id, id == 1 ? 0 : LiveAdc);
}

int TfrmCal::Selection() const { return RzRadioGroup_CalAB->checkedId(); }

void TfrmCal::SetSelection(int item) {
    if (Selection() != item)
        RzRadioGroup_CalAB->button(item)->setChecked(true);
}

bool TfrmCal::RunNormalise() {
    const NormaliseResult r = Normalise(EnteredRecord, NormalisedRecord);
    if (!r.Ok) {
        ShowMessage({kMessageTitle, r.Message, MessageIcon::Error, r.Button});
        return false;
    }
    Thresholds = r.Thresholds;
    ThresholdsX10 = r.ThresholdsX10;
    return true;
}

void TfrmCal::RzRadioGroup_CalABClick() {
    if (!NormalisedShown)
        GridToRecord();
    if (Selection() == 0) {
        NormalisedShown = false;
        RecordToGrid(EnteredRecord);
        RzBitBtn_Cal->setEnabled(true);
        return;
    }
    if (RunNormalise()) {
        RecordToGrid(NormalisedRecord);
        NormalisedShown = true;
        RzBitBtn_Cal->setEnabled(false);
        RefreshPlot();
    } else {
        SetSelection(0);
        NormalisedShown = false;
    }
}

void TfrmCal::RzBitBtn_NewClick() {
    NewCalibration();
    RzBitBtn_Cal->setEnabled(true);
    SetSelection(0);
    NormalisedShown = false;
}

void TfrmCal::RzBitBtn_CalClick() { SetSelection(1); }

QString TfrmCal::StartPath() const { return Direction == 0 ? IniData.fwdcalfile : IniData.refcalfile; }

void TfrmCal::RememberFile(const QString& path) {
    (Direction == 0 ? IniData.fwdcalfile : IniData.refcalfile) = path;
    WriteIniData();
}

void TfrmCal::RzBitBtn_SaveClick() {
    if (!NormalisedShown)
        GridToRecord();
    RunNormalise(); // a failure is shown; the file keeps the earlier derived fields
    const QString path = AskSaveFile(QStringLiteral("Save calibration to disc file"), StartPath());
    if (path.isEmpty())
        return;
    // The settings name the file only once it holds the calibration.
    if (!WriteCalibrationFile(path, EnteredRecord)) {
        ShowMessage({kMessageTitle, QStringLiteral("Failed to save .. ? folder doesn't exist ?"),
                     MessageIcon::Error, MessageButtons::Ok});
        return;
    }
    RememberFile(path);
    FileName = path;
    UpdateCaption();
}

void TfrmCal::RzBitBtn_OpenClick() {
    const QString path = AskOpenFile(QStringLiteral("Load calibration from disc file"), StartPath());
    if (path.isEmpty())
        return;
    // Captures and typed watts not yet in the record would be lost to the
    // rebuilt grid if the file does not open.
    if (!NormalisedShown)
        GridToRecord();
    if (ReadCalibrationFile(path, EnteredRecord)) {
        RememberFile(path);
    } else {
        ShowMessage({kMessageTitle, QStringLiteral("Faioed to save .. ? file doesn't exist ?"),
                     MessageIcon::Error, MessageButtons::Ok});
    }
    RecordToGrid(EnteredRecord);
    NormalisedShown = false;
    RzBitBtn_Cal->setEnabled(true);
    SetSelection(0);
    FileName = path;
    UpdateCaption();
}

// While an upload runs, the window's own event processing must not start a
// second one or close the window under it.
void TfrmCal::SetCommandsEnabled(bool enabled) {
    uploading_ = !enabled;
    for (QWidget* w : commands_)
        w->setEnabled(enabled);
    RzBitBtn_Cal->setEnabled(enabled && !NormalisedShown);
}

void TfrmCal::RzBitBtn_VantorClick() {
    if (uploading_)
        return;
    SetCommandsEnabled(false);
    SetSelection(1);
    QCoreApplication::processEvents();
    if (!NormalisedShown) {
        SetSelection(0);
        SetCommandsEnabled(true);
        return;
    }
    TUploadBuffer upload;
    upload.BuildUploadMessage(static_cast<CalDirection>(Direction), NormalisedRecord, Thresholds, ThresholdsX10);
    if (!upload.Fits()) {
        SetCommandsEnabled(true);
        ShowMessage(UploadTooLong(upload.MessageLength()));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const UploadExchangeResult result = SendUpload(host_.ModulePort(), upload.Message(), Timing,
                                                   [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); });
    // The verdict without the busy cursor; the commands come back after it,
    // so that clicks made while the thread was blocked meet a closed door.
    QApplication::restoreOverrideCursor();
    ShowMessage(result.WriteError.isEmpty() ? CheckUploadReply(result.Reply, upload.UploadChecksum())
                                            : UploadWriteFailed(result.WriteError));
    SetCommandsEnabled(true);
}

void TfrmCal::RzBitBtn_HelpClick() {
    host_.Help().SetChmFile(ProgramFolder() + kMainHelpFile);
    host_.Help().ShowContext(kHelpCalibrationEditor);
}

void TfrmCal::RefreshPlot() {
    QVector<QPointF> points, table;
    // The points as typed so far, normalised on a copy: the records change
    // only through the editor's own flows.
    CalibrationRecord entered = NormalisedShown ? EnteredRecord : RecordFromGrid(EnteredRecord);
    for (int r = 0; r < kCalPointCount; ++r)
        if (r == 0 || entered.Points[r].ADC != 0)
            points.append(QPointF(entered.Points[r].ADC, entered.Points[r].Watts / 100.0));
    CalibrationRecord preview;
    if (Normalise(entered, preview).Ok)
        for (const CalPoint& p : preview.Points)
            table.append(QPointF(p.ADC, p.Watts / 100.0));
    Plot->SetData(points, table);
}

// A stray Esc is not a decision to drop the calibration.
void TfrmCal::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmCal::done(int result) {
    if (uploading_)
        return;
    IniData.calformleft = x();
    IniData.calformtop = y();
    WriteCoordinates();
    TimerAdc.stop();
    QDialog::done(result);
}

} // namespace merlow
