#include "calibration/CalibrationEditor.h"

#include "calibration/PointCheck.h"
#include "calibration/ReferenceCapturePanel.h"
#include "calibration/UploadProgressWindow.h"

#include "base/ProgramFolders.h"
#include "base/Messages.h"
#include "base/ShortenPath.h"
#include "help/HtmlHelp.h"
#include "link/PowerDisplay.h"
#include "widgets/CalibrationPlot.h"
#include "widgets/LedCounter.h"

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
#include <QTimer>
#include <QVBoxLayout>

namespace merlow::calibration {
namespace {

const QString kLabelStyle = QStringLiteral("color: #800000;");
// A command that cannot be used now looks so.
const QString kButtonStyle =
    QStringLiteral("QPushButton { color: #0000ff; } QPushButton:disabled { color: #808080; }");
constexpr int kCaptionPathWidth = 260;
// Time for a window manager to frame a window just shown.
constexpr int kFramePlaceDelayMs = 200;

// A number box as the bench expects it: typing is limited to digits, one
// decimal separator and a leading sign, but the range is not enforced per
// keystroke ("55" stays "55" while typed); leaving the box reads the text,
// a non-number as 0, clamps it and shows it with the box's decimals. Page Up
// and Page Down move by ten units, as the boxes' page step.
class SpinEdit : public QDoubleSpinBox {
public:
    SpinEdit(double low, double high, double step, int decimals, QWidget* parent)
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
class WattsDelegate : public QStyledItemDelegate {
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
class CalibrationGrid : public QTableView {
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

} // namespace

CalibrationEditor::CalibrationEditor(CalibrationHost& host, CalDirection direction,
                                     const CalEditorSettings& settings, const MessageHandler& messages,
                                     QWidget* parent, CalEditorServices services)
    : QDialog(parent), services_(std::move(services)), host_(host), session_(direction, settings),
      messages_(messages) {
    setObjectName(QStringLiteral("frmCal"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (!services_.askSaveFile)
        services_.askSaveFile = [this](const QString& title, const QString& start) { return AskFile(true, title, start); };
    if (!services_.askOpenFile)
        services_.askOpenFile = [this](const QString& title, const QString& start) {
            return AskFile(false, title, start);
        };
    BuildControls();
    connect(&session_, &CalibrationSession::FieldsChanged, this, &CalibrationEditor::ShowFields);
    liveCountTimer_ = new QTimer(this);
    liveCountTimer_->setObjectName(QStringLiteral("LiveCountTimer"));
    liveCountTimer_->setInterval(200);
    connect(liveCountTimer_, &QTimer::timeout, this, &CalibrationEditor::ShowLiveCount);
}

// Children are destroyed after this body: a cell editor still open commits
// its text then, and that must not reach the half-destroyed window.
CalibrationEditor::~CalibrationEditor() {
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    QObject::disconnect(&session_.Model(), nullptr, this, nullptr);
    // The grid goes while the session's table it shows still exists.
    delete grid_;
}

QString CalibrationEditor::AskFile(bool save, const QString& title, const QString& start) {
    QFileDialog d(this, title, start, DialogFilter());
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d.setDefaultSuffix(session_.Direction == CalDirection::Forward ? QStringLiteral("fwd") : QStringLiteral("ref"));
    d.selectFile(start);
    return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
}

QString CalibrationEditor::DialogFilter() const {
    return session_.Direction == CalDirection::Forward ? QStringLiteral("Forward calibration files (*.fwd)")
                                                       : QStringLiteral("Reflected calibration files (*.ref)");
}

void CalibrationEditor::BuildControls() {
    CalibrationGridModel* model = &session_.Model();
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model);
    proxy_->setSortRole(Qt::EditRole);
    grid_ = new CalibrationGrid(this);
    grid_->setObjectName(QStringLiteral("dxDBGridCal"));
    grid_->setModel(proxy_);
    grid_->setItemDelegateForColumn(CalibrationGridModel::ColWatts, new WattsDelegate(grid_));
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSortingEnabled(true);
    grid_->sortByColumn(-1, Qt::AscendingOrder);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 2);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int widths[] = {45, 83, 73};
    for (int c = 0; c < 3; ++c)
        grid_->setColumnWidth(c, widths[c]);
    grid_->setFixedSize(45 + 83 + 73 + 4, grid_->horizontalHeader()->sizeHint().height() +
                                                    32 * grid_->verticalHeader()->defaultSectionSize() + 4);
    connect(grid_, &QTableView::doubleClicked, this, &CalibrationEditor::CaptureCurrentRow);
    connect(model, &QAbstractItemModel::dataChanged, this, &CalibrationEditor::RefreshPlot);
    connect(model, &QAbstractItemModel::modelReset, this, &CalibrationEditor::RefreshPlot);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grid_, 0, Qt::AlignTop);
    layout->addWidget(BuildSideControls());
    layout->addWidget(BuildMeasureColumn());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QGridLayout* CalibrationEditor::BuildButtons(QWidget* side) {
    auto* newButton = MakeButton("RzBitBtn_New", "New cal.", QStyle::SP_FileIcon, side);
    auto* openButton = MakeButton("RzBitBtn_Open", "Open from file", QStyle::SP_DialogOpenButton, side);
    auto* saveButton = MakeButton("RzBitBtn_Save", "Save to file", QStyle::SP_DialogSaveButton, side);
    normaliseButton_ = MakeButton("RzBitBtn_Cal", " ADC cal. 32*n", QStyle::SP_FileDialogContentsView, side);
    sendButton_ = MakeButton("RzBitBtn_Vantor", "Send to Vantor", QStyle::SP_ArrowRight, side);
    auto* helpButton = MakeButton("RzBitBtn_Help", "Help", QStyle::SP_DialogHelpButton, side);
    auto* exitButton = MakeButton("RzBitBtn_Exit", "Close and exit", QStyle::SP_DialogCloseButton, side);
    connect(newButton, &QPushButton::clicked, this, &CalibrationEditor::NewCalibration);
    connect(openButton, &QPushButton::clicked, this, &CalibrationEditor::OpenFile);
    connect(saveButton, &QPushButton::clicked, this, &CalibrationEditor::SaveFile);
    connect(normaliseButton_, &QPushButton::clicked, this, &CalibrationEditor::ShowNormalised);
    connect(sendButton_, &QPushButton::clicked, this, &CalibrationEditor::SendToModule);
    connect(helpButton, &QPushButton::clicked, this, &CalibrationEditor::ShowHelp);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::close);
    commands_ = {newButton, openButton, saveButton, normaliseButton_, sendButton_, exitButton};

    auto* buttons = new QGridLayout;
    QPushButton* order[] = {newButton, openButton, saveButton, normaliseButton_, sendButton_, helpButton};
    for (int i = 0; i < 6; ++i)
        buttons->addWidget(order[i], i / 2, i % 2);
    buttons->addWidget(exitButton, 3, 0, 1, 2);
    return buttons;
}

QGridLayout* CalibrationEditor::BuildBoxes(QWidget* side) {
    wattsPerLed_ = new SpinEdit(0, 40, 0.1, 1, side);
    wattsPerLed_->setObjectName(QStringLiteral("RzSpinEdit_WattsLed"));
    wattsPerDb_ = new SpinEdit(0, 8, 0.01, 2, side);
    wattsPerDb_->setObjectName(QStringLiteral("RzSpinEdit_WattsdB"));
    mismatchWatts_ = new SpinEdit(0, 500, 0.1, 1, side);
    mismatchWatts_->setObjectName(QStringLiteral("RzSpinEdit_MismatchWatts"));
    mismatchLabel_ = MakeLabel(QStringLiteral("Mismatch watts"), side);
    liveCount_ = new widgets::LedCounter(side);
    liveCount_->setObjectName(QStringLiteral("RzLEDDisplay"));
    // The session follows the boxes as they are committed.
    const std::pair<QDoubleSpinBox*, double CalEditFields::*> boxes[] = {
        {wattsPerLed_, &CalEditFields::WattsLed},
        {wattsPerDb_, &CalEditFields::WattsdB},
        {mismatchWatts_, &CalEditFields::MismatchWatts}};
    for (const auto& [box, field] : boxes)
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, field = field](double v) {
            session_.Fields.*field = v;
        });
    connect(wattsPerLed_, &QDoubleSpinBox::valueChanged, this, &CalibrationEditor::RefreshPlot);

    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel(QStringLiteral("Watts per LED"), side), 0, 0);
    grid->addWidget(wattsPerLed_, 0, 1);
    grid->addWidget(MakeLabel(QStringLiteral("Watts per 'dB over S0'"), side), 1, 0);
    grid->addWidget(wattsPerDb_, 1, 1);
    grid->addWidget(mismatchLabel_, 2, 0);
    grid->addWidget(mismatchWatts_, 2, 1);
    grid->addWidget(MakeLabel(QStringLiteral("ADC output"), side), 3, 0);
    grid->addWidget(liveCount_, 3, 1);
    return grid;
}

QWidget* CalibrationEditor::BuildSelector(QWidget* side) {
    auto* selector = new QGroupBox(QStringLiteral("Displayed calibration"), side);
    selector->setObjectName(QStringLiteral("RzRadioGroup_CalAB"));
    selector->setStyleSheet(QStringLiteral("QGroupBox { color: #800000; font-weight: bold; }"
                                           "QRadioButton { color: #0000ff; font-weight: normal; }"
                                           "QRadioButton:disabled { color: #808080; }"));
    selector_ = new QButtonGroup(selector);
    auto* selectorLayout = new QVBoxLayout(selector);
    const char* items[] = {"Data as entered", "Data normalised"};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(QLatin1String(items[i]), selector);
        selector_->addButton(radio, i);
        commands_.append(radio);
        selectorLayout->addWidget(radio);
    }
    selector_->button(0)->setChecked(true);
    connect(selector_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !showing_)
            SelectionChanged();
    });
    return selector;
}

QWidget* CalibrationEditor::BuildSideControls() {
    auto* side = new QWidget(this);
    heading_ = new QLabel(side);
    heading_->setObjectName(QStringLiteral("RzLabel_Heading"));
    heading_->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold; font-size: 16px;"));
    QGridLayout* buttons = BuildButtons(side);
    QGridLayout* boxes = BuildBoxes(side);

    comment_ = new QPlainTextEdit(side);
    comment_->setObjectName(QStringLiteral("RzMemo_Comment"));
    comment_->setFixedHeight(comment_->fontMetrics().height() * 4 + 10);
    connect(comment_, &QPlainTextEdit::textChanged, this, &CalibrationEditor::LimitComment);

    QWidget* selector = BuildSelector(side);

    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading_);
    column->addLayout(buttons);
    column->addLayout(boxes);
    column->addWidget(MakeLabel(QStringLiteral("Comment"), side));
    column->addWidget(comment_);
    column->addWidget(selector);
    column->addStretch(1);
    return side;
}

// The plot and the reference meter in a column of their own, so that the
// editor with the meter's messages fits a laptop's 768 lines.
QWidget* CalibrationEditor::BuildMeasureColumn() {
    auto* measure = new QWidget(this);
    plot_ = new widgets::CalibrationPlot(measure);
    plot_->setObjectName(QStringLiteral("CalibrationPlot"));
    auto* column = new QVBoxLayout(measure);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(plot_, 1);
    column->addWidget(BuildReferencePanel(measure));
    return measure;
}

QWidget* CalibrationEditor::BuildReferencePanel(QWidget* parent) {
    ReferencePanelHost panelHost;
    panelHost.takenCounts = [this] {
        QList<int32_t> counts;
        for (int id = 1; id <= kCalPointCount; ++id)
            counts.append(session_.Model().RowById(id).ADC);
        return counts;
    };
    panelHost.mayTake = [this] { return session_.CaptureEnabled() && !uploading_; };
    referencePanel_ = new ReferenceCapturePanel(host_.Serial(), session_.Direction, session_.Settings.Reference,
                                                std::move(panelHost), parent);
    connect(referencePanel_, &ReferenceCapturePanel::PointSettled, this, &CalibrationEditor::TakeReferencePoint);
    return referencePanel_;
}

// A settled point fills the next free row, which is shown selected, and
// the bell tells the technician at the transmitter to step the power on.
void CalibrationEditor::TakeReferencePoint(int32_t adc, double watts) {
    QList<SettledPoint> rows;
    for (int row = 2; row <= kCalPointCount; ++row)
        if (const CalGridRow& r = session_.Model().RowById(row); r.ADC != 0)
            rows.append({r.ADC, r.Watts});
    if (const QString why = PointRefusal({adc, watts}, rows); !why.isEmpty()) {
        referencePanel_->StopAutoCapture(
            QStringLiteral("Reference meter %1: %2").arg(referencePanel_->Settings().Url, why));
        return;
    }
    const int id = session_.FillNextFreeRow(adc, watts);
    if (id == 0) {
        referencePanel_->StopAutoCapture(QStringLiteral("Every row is filled: auto capture has ended"));
        return;
    }
    const QModelIndex cell = proxy_->mapFromSource(session_.Model().index(id - 1, CalibrationGridModel::ColWatts));
    grid_->setCurrentIndex(cell);
    grid_->scrollTo(cell);
    QApplication::beep();
    capturedUnsaved_ = true;
}

// At most 255 characters: what was just typed, pasted or dropped is cut to
// the room left, wherever it went; the text around it stays whole.
void CalibrationEditor::LimitComment() {
    const QString now = comment_->toPlainText();
    if (StoredLength(now) <= kCommentMaxLength) {
        commentShown_ = now;
        session_.Fields.Comment = now;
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
    session_.Fields.Comment = limited;
    const QSignalBlocker quiet(comment_);
    comment_->setPlainText(limited);
    QTextCursor cursor = comment_->textCursor();
    cursor.setPosition(static_cast<int>(std::min(head + inserted.size(), limited.size())));
    comment_->setTextCursor(cursor);
}

void CalibrationEditor::Prepare() {
    move(session_.Settings.Left, session_.Settings.Top);
    session_.NormalisedShown = false;
    UpdateCaption();
    const bool forward = session_.Direction == CalDirection::Forward;
    heading_->setText(forward ? QStringLiteral("Forward power calibration")
                                     : QStringLiteral("Relfected power calibration"));
    mismatchLabel_->setVisible(!forward);
    mismatchWatts_->setVisible(!forward);
}

void CalibrationEditor::UpdateCaption() {
    const QFontMetrics metrics(font());
    const QString shown = ShortenPath(QDir::toNativeSeparators(session_.FileName), kCaptionPathWidth,
                                      [&](const QString& s) { return metrics.horizontalAdvance(s); });
    setWindowTitle(QStringLiteral("MERLOW - calibration  [ ") + shown + QStringLiteral(" ]"));
}

// The stored place is the frame's (done() takes x() and y()). Placed before
// a window manager has framed the window, its client area goes there, and
// the window comes up lower by its title bar, to be stored higher at every
// opening: once the frame is known, the frame goes there.
void CalibrationEditor::PlaceFrameAsStored() {
    const QPoint place(session_.Settings.Left, session_.Settings.Top);
    if (frameGeometry().topLeft() != place)
        move(place);
}

void CalibrationEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    QTimer::singleShot(kFramePlaceDelayMs, this, &CalibrationEditor::PlaceFrameAsStored);
    session_.NewCalibration();
    ShowSession();
    liveCountTimer_->start();
}

// The boxes beside the grid as the session holds them.
void CalibrationEditor::ShowFields() {
    const CalEditFields fields = session_.Fields;
    wattsPerLed_->setValue(fields.WattsLed);
    wattsPerDb_->setValue(fields.WattsdB);
    mismatchWatts_->setValue(fields.MismatchWatts);
    if (comment_->toPlainText() != fields.Comment)
        comment_->setPlainText(fields.Comment);
    // What the boxes hold after their range and decimals, as before.
    session_.Fields.WattsLed = wattsPerLed_->value();
    session_.Fields.WattsdB = wattsPerDb_->value();
    session_.Fields.MismatchWatts = mismatchWatts_->value();
}

// The selector, the capture button and the caption after a flow.
void CalibrationEditor::ShowSession() {
    showing_ = true;
    if (Selection() != session_.Selection())
        selector_->button(session_.Selection())->setChecked(true);
    showing_ = false;
    normaliseButton_->setEnabled(!uploading_ && session_.CaptureEnabled());
    UpdateCaption();
    RefreshPlot();
}

void CalibrationEditor::ShowBox(const OptionalMessage& message) {
    if (message)
        messages_(*message);
}

void CalibrationEditor::ShowLiveCount() {
    session_.LiveAdc = host_.LiveAdc(session_.Direction);
    liveCount_->SetText(host_.NoValidReading() ? link::kNoReadingText : QString::number(session_.LiveAdc));
}

void CalibrationEditor::CaptureCurrentRow() {
    const QModelIndex current = proxy_->mapToSource(grid_->currentIndex());
    if (!current.isValid())
        return;
    session_.Capture(session_.Model().RowById(current.row() + 1).Id);
}

int CalibrationEditor::Selection() const { return selector_->checkedId(); }

void CalibrationEditor::SetSelection(int item) {
    if (Selection() != item)
        selector_->button(item)->setChecked(true);
}

void CalibrationEditor::SelectionChanged() {
    ShowBox(session_.Select(Selection()));
    ShowSession();
}

void CalibrationEditor::NewCalibration() {
    session_.NewCalibration();
    capturedUnsaved_ = false; // wiped on purpose
    session_.Select(ViewEntered);
    ShowSession();
}

void CalibrationEditor::ShowNormalised() { SetSelection(ViewNormalised); }

bool CalibrationEditor::SaveFile() {
    ShowBox(session_.PrepareSave());
    const QString path = services_.askSaveFile(QStringLiteral("Save calibration to disc file"), session_.SaveStart());
    if (path.isEmpty())
        return false;
    const OptionalMessage failure = session_.SaveTo(path);
    ShowBox(failure);
    UpdateCaption();
    if (!failure)
        capturedUnsaved_ = false;
    return !failure;
}

void CalibrationEditor::OpenFile() {
    const QString path = services_.askOpenFile(QStringLiteral("Load calibration from disc file"), session_.Settings.CalFile);
    if (path.isEmpty())
        return;
    const OptionalMessage failure = session_.OpenFrom(path);
    ShowBox(failure);
    if (!failure)
        capturedUnsaved_ = false; // the rows are the file's now
    ShowSession();
}

// While an upload runs, the window's own event processing must not start a
// second one or close the window under it.
void CalibrationEditor::SetCommandsEnabled(bool enabled) {
    uploading_ = !enabled;
    for (QWidget* w : commands_)
        w->setEnabled(enabled);
    normaliseButton_->setEnabled(enabled && session_.CaptureEnabled());
}

// The exchange runs on the serial worker's thread while a modal progress
// window keeps the program responsive.
void CalibrationEditor::SendToModule() {
    if (uploading_)
        return;
    SetCommandsEnabled(false);
    SetSelection(ViewNormalised);
    QCoreApplication::processEvents();
    const CalUploadStart start = session_.PrepareUpload();
    if (!start.Upload) {
        SetCommandsEnabled(true);
        ShowBox(start.Message);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // No live count comes while the port is busy: the capture display waits too.
    const bool counting = liveCountTimer_->isActive();
    liveCountTimer_->stop();
    UploadExchangeResult result;
    {
        UploadProgressWindow progress(host_.Serial(), start.Upload->Message(), session_.Timing, this);
        progress.exec();
        result = progress.Result();
    }
    QApplication::restoreOverrideCursor();
    if (counting)
        liveCountTimer_->start();
    // After an exchange the verdict comes first, then the commands, so that
    // clicks made meanwhile meet a closed door.
    if (!result.CalledOff) {
        const MessageRequest verdict = CalibrationSession::UploadVerdict(*start.Upload, result);
        ShowBox(verdict);
        NoteUpload(start.Upload->UploadChecksum(), result, verdict);
    }
    SetCommandsEnabled(true);
}

// Into the upload history, under the file's name; a history that cannot be
// written is said, the upload itself stands.
void CalibrationEditor::NoteUpload(int32_t checksum, const UploadExchangeResult& result, const MessageRequest& verdict) {
    const QString source = session_.FileName.isEmpty() ? QStringLiteral("(not saved)") : session_.FileName;
    const UploadEntry entry = UploadOf(session_.Direction, source, session_.EnteredRecord, checksum, result, verdict);
    if (const Result<> kept = UploadHistory(services_.uploadHistory).Append(entry); !kept)
        ShowBox(MessageRequest{kMessageTitle, kept.error(), MessageIcon::Warning, MessageButtons::Ok});
}

void CalibrationEditor::ShowHelp() {
    host_.Help().SetChmFile(DataFolder() + help::kMainHelpFile);
    host_.Help().ShowContext(help::kHelpCalibrationEditor);
}

void CalibrationEditor::RefreshPlot() {
    QVector<QPointF> points, table;
    session_.PlotData(points, table);
    plot_->SetData(points, table);
}

// A stray Esc is not a decision to drop the calibration.
void CalibrationEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Rows that auto capture filled took the technician a session at the
// transmitter: they are not closed away unasked.
bool CalibrationEditor::MayClose() {
    if (!capturedUnsaved_)
        return true;
    const MessageAnswer answer =
        messages_({kMessageTitle,
                   QStringLiteral("Rows filled by auto capture have not been saved.\n"
                                  "Save them before the editor closes?"),
                   MessageIcon::Question, MessageButtons::SaveDiscardCancel});
    if (answer == MessageAnswer::Yes)
        return SaveFile();
    return answer == MessageAnswer::No;
}

void CalibrationEditor::done(int result) {
    if (uploading_)
        return;
    referencePanel_->StopAutoCapture(); // nothing is filled while the question waits
    if (!MayClose())
        return;
    session_.Settings.Left = x();
    session_.Settings.Top = y();
    session_.Settings.Reference = referencePanel_->Settings();
    liveCountTimer_->stop();
    QDialog::done(result);
}

} // namespace merlow::calibration
