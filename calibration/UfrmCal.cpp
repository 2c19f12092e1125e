/*
 * Runs the calibration editor: a grid of counts and watts with number boxes, a comment, a plot and
 * command buttons, all laid over one session object that holds the data. Committed box edits go
 * straight into session_.Fields, and changes made by the session come back through FieldsChanged
 * to ShowFields(). After a command, ShowSession() brings the selector, capture button, caption and
 * plot into line with the session. A timer fetches the live count from the host, and a double
 * click in the grid captures into that row. During an upload uploading_ locks the commands and
 * keeps the window from closing.
 */
#include "calibration/UfrmCal.h"

#include "calibration/UploadProgressWindow.h"

#include "base/UGlobals.h"
#include "base/UMessages.h"
#include "base/UShortenPath.h"
#include "help/UHtmlHelp.h"
#include "link/UPowerDisplay.h"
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
#include <QVBoxLayout>

namespace merlow {
namespace {

const QString kLabelStyle = QStringLiteral("color: #800000;");
const QString kButtonStyle = QStringLiteral("color: #0000ff;");
// In pixels, as measured with the window's font in UpdateCaption().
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
        // With tracking off, valueChanged comes only when a value is committed, so the session
        // never sees the 5 on the way to 55.
        setKeyboardTracking(false);
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }

    QValidator::State validate(QString& text, int&) const override {
        // Escaped because a "." in the pattern would otherwise match any character.
        const QString point = QRegularExpression::escape(locale().decimalPoint());
        const QRegularExpression typed(QStringLiteral("^[+-]?[0-9]*(%1[0-9]*)?$").arg(point));
        // Unfinished text such as "", "-" or "4." passes as acceptable, and so does a number out
        // of range; "1e3" or "4.5.1" is refused at the keystroke. Range and meaning are left to
        // Settle().
        return typed.match(text).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
    }
    double valueFromText(const QString& text) const override {
        bool ok = false;
        const double v = locale().toDouble(text.trimmed(), &ok);
        // Text that passes validate() without being a number, such as a lone "-", ends up here as
        // 0.
        return ok ? v : 0.0;
    }
    void fixup(QString&) const override {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) {
            // setValue() keeps the range, so Page Up at 35 in a box that ends at 40 gives 40.
            setValue(value() + (e->key() == Qt::Key_PageUp ? 10 : -10));
            return;
        }
        // Settled before the base class handles the key, so that it finds a clamped number: 55 in
        // a box up to 40 has become 40 by then.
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
        // Standard notation keeps exponents out, so "1e3" cannot be typed; at most six decimals
        // are taken.
        auto* validator = new QDoubleValidator(-1e7, 1e7, 6, edit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(validator);
        edit->setAlignment(Qt::AlignCenter);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Zero opens as an empty editor, the counterpart of setModelData(), which stores empty
        // text as 0. Twelve significant digits hide the binary tail of values such as 0.1.
        const double w = index.data(Qt::EditRole).toDouble();
        static_cast<QLineEdit*>(editor)->setText(w == 0 ? QString() : QLocale().toString(w, 'g', 12));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        bool ok = false;
        const double w = text.isEmpty() ? 0 : QLocale().toDouble(text, &ok);
        // ok stays false for empty text, which is why emptiness is tested by itself; text that
        // cannot be read is stored as 0.
        model->setData(index, text.isEmpty() || ok ? w : 0.0, Qt::EditRole);
    }
};

// Enter opens the cell's editor, as typing does.
class TCalGrid : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // While an editor is open, Enter is left to the base class. Without a current cell the
        // flags are empty, so the key goes there as well.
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

TfrmCal::TfrmCal(TCalibrationHost& host, CalDirection direction, const CalEditorSettings& settings,
                 QWidget* parent)
    : QDialog(parent), host_(host), session_(direction, settings) {
    setObjectName(QStringLiteral("frmCal"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The save and open commands ask through these two members instead of calling AskFile()
    // directly; an empty answer means the user cancelled.
    AskSaveFile = [this](const QString& title, const QString& start) { return AskFile(true, title, start); };
    AskOpenFile = [this](const QString& title, const QString& start) { return AskFile(false, title, start); };
    // The controls must exist before FieldsChanged is connected, since ShowFields() writes to
    // them.
    BuildControls();
    connect(&session_, &TCalEditSession::FieldsChanged, this, &TfrmCal::ShowFields);
    // Only the interval is set here; the first showEvent() starts the timer.
    TimerAdc.setInterval(200);
    connect(&TimerAdc, &QTimer::timeout, this, &TfrmCal::TimerAdcTimer);
}

// Children are destroyed after this body: a cell editor still open commits
// its text then, and that must not reach the half-destroyed window.
TfrmCal::~TfrmCal() {
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // The session is built without this window as its parent, so the loop over the children does
    // not reach its model.
    QObject::disconnect(&session_.Model(), nullptr, this, nullptr);
    // The grid goes while the session's table it shows still exists.
    delete dxDBGridCal;
}

QString TfrmCal::AskFile(bool save, const QString& title, const QString& start) {
    QFileDialog d(this, title, start, DialogFilter());
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Added to a name typed without an extension: "beam" becomes "beam.fwd" for forward and
    // "beam.ref" for reflected. It has to agree with DialogFilter(), or the saved file would not
    // be listed when opening.
    d.setDefaultSuffix(session_.Direction == CalDirection::Forward ? QStringLiteral("fwd") : QStringLiteral("ref"));
    d.selectFile(start);
    return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
}

QString TfrmCal::DialogFilter() const {
    return session_.Direction == CalDirection::Forward ? QStringLiteral("Forward calibration files (*.fwd)")
                                                       : QStringLiteral("Reflected calibration files (*.ref)");
}

void TfrmCal::BuildControls() {
    TCalGridModel* model = &session_.Model();
    proxy_ = new QSortFilterProxyModel(this);
    // Sorting happens in the proxy and leaves the session's table in its own order. A grid row is
    // therefore not a table row, and anything that starts from a grid index has to go through
    // mapToSource().
    proxy_->setSourceModel(model);
    // Watts are read and written as numbers under this role; sorted as text, "100" would come
    // before "20".
    proxy_->setSortRole(Qt::EditRole);
    dxDBGridCal = new TCalGrid(this);
    dxDBGridCal->setObjectName(QStringLiteral("dxDBGridCal"));
    dxDBGridCal->setModel(proxy_);
    dxDBGridCal->setItemDelegateForColumn(TCalGridModel::ColWatts, new TWattsDelegate(dxDBGridCal));
    // Double click is left out of the triggers because it captures the live count instead of
    // opening an editor.
    dxDBGridCal->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    dxDBGridCal->setSelectionMode(QAbstractItemView::SingleSelection);
    dxDBGridCal->setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's current column; column -1 puts the rows back
    // into the table's own order until the user clicks a header.
    dxDBGridCal->sortByColumn(-1, Qt::AscendingOrder);
    dxDBGridCal->verticalHeader()->hide();
    dxDBGridCal->verticalHeader()->setDefaultSectionSize(dxDBGridCal->fontMetrics().height() + 2);
    dxDBGridCal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGridCal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // These widths appear again in the fixed size below, so a change has to be made in both
    // places.
    const int widths[] = {45, 83, 73};
    for (int c = 0; c < 3; ++c)
        dxDBGridCal->setColumnWidth(c, widths[c]);
    // With both scroll bars off, the grid has to be large enough for its whole content: 45 + 83 +
    // 73 + 4 = 205 pixels wide, and high enough for the header and 32 rows.
    dxDBGridCal->setFixedSize(45 + 83 + 73 + 4, dxDBGridCal->horizontalHeader()->sizeHint().height() +
                                                    32 * dxDBGridCal->verticalHeader()->defaultSectionSize() + 4);
    connect(dxDBGridCal, &QTableView::doubleClicked, this, &TfrmCal::dxDBGridCalDblClick);
    // A single edited cell and a reloaded table arrive as different signals, and the plot has to
    // follow both.
    connect(model, &QAbstractItemModel::dataChanged, this, &TfrmCal::RefreshPlot);
    connect(model, &QAbstractItemModel::modelReset, this, &TfrmCal::RefreshPlot);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(dxDBGridCal, 0, Qt::AlignTop);
    layout->addWidget(BuildSideControls());
    // The window keeps to its layout's size hint, so it cannot be resized by hand and adjusts when
    // Prepare() hides the mismatch row.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QGridLayout* TfrmCal::BuildButtons(QWidget* side) {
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
    // The widgets SetCommandsEnabled() locks during an upload. Help is left out and stays enabled.
    // This assignment replaces the whole list, so it must run before BuildSelector() appends the
    // radio buttons.
    commands_ = {newButton, openButton, saveButton, RzBitBtn_Cal, RzBitBtn_Vantor, exitButton};

    auto* buttons = new QGridLayout;
    QPushButton* order[] = {newButton, openButton, saveButton, RzBitBtn_Cal, RzBitBtn_Vantor, helpButton};
    // Fills two columns row by row: button 3 lands in row 1, column 1. The exit button then takes
    // both columns of row 3.
    for (int i = 0; i < 6; ++i)
        buttons->addWidget(order[i], i / 2, i % 2);
    buttons->addWidget(exitButton, 3, 0, 1, 2);
    return buttons;
}

QGridLayout* TfrmCal::BuildBoxes(QWidget* side) {
    RzSpinEdit_WattsLed = new TSpinEdit(0, 40, 0.1, 1, side);
    RzSpinEdit_WattsLed->setObjectName(QStringLiteral("RzSpinEdit_WattsLed"));
    RzSpinEdit_WattsdB = new TSpinEdit(0, 8, 0.01, 2, side);
    RzSpinEdit_WattsdB->setObjectName(QStringLiteral("RzSpinEdit_WattsdB"));
    RzSpinEdit_MismatchWatts = new TSpinEdit(0, 500, 0.1, 1, side);
    RzSpinEdit_MismatchWatts->setObjectName(QStringLiteral("RzSpinEdit_MismatchWatts"));
    RzLabel_WattsLab = MakeLabel(QStringLiteral("Mismatch watts"), side);
    RzLEDDisplay = new TLedCounter(side);
    RzLEDDisplay->setObjectName(QStringLiteral("RzLEDDisplay"));
    // The session follows the boxes as they are committed.
    const std::pair<QDoubleSpinBox*, double CalEditFields::*> boxes[] = {
        {RzSpinEdit_WattsLed, &CalEditFields::WattsLed},
        {RzSpinEdit_WattsdB, &CalEditFields::WattsdB},
        {RzSpinEdit_MismatchWatts, &CalEditFields::MismatchWatts}};
    // Each lambda keeps its own copy of the member pointer, as the array is gone by the time a
    // value changes.
    for (const auto& [box, field] : boxes)
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, field = field](double v) {
            session_.Fields.*field = v;
        });
    // Connected after the lambdas above, and slots run in the order of connection, so the plot is
    // drawn with the new watts per LED already in the session.
    connect(RzSpinEdit_WattsLed, &QDoubleSpinBox::valueChanged, this, &TfrmCal::RefreshPlot);

    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel(QStringLiteral("Watts per LED"), side), 0, 0);
    grid->addWidget(RzSpinEdit_WattsLed, 0, 1);
    grid->addWidget(MakeLabel(QStringLiteral("Watts per 'dB over S0'"), side), 1, 0);
    grid->addWidget(RzSpinEdit_WattsdB, 1, 1);
    grid->addWidget(RzLabel_WattsLab, 2, 0);
    grid->addWidget(RzSpinEdit_MismatchWatts, 2, 1);
    grid->addWidget(MakeLabel(QStringLiteral("ADC output"), side), 3, 0);
    grid->addWidget(RzLEDDisplay, 3, 1);
    return grid;
}

QWidget* TfrmCal::BuildSelector(QWidget* side) {
    auto* selector = new QGroupBox(QStringLiteral("Displayed calibration"), side);
    selector->setObjectName(QStringLiteral("RzRadioGroup_CalAB"));
    selector->setStyleSheet(QStringLiteral("QGroupBox { color: #800000; font-weight: bold; }"
                                           "QRadioButton { color: #0000ff; font-weight: normal; }"));
    RzRadioGroup_CalAB = new QButtonGroup(selector);
    auto* selectorLayout = new QVBoxLayout(selector);
    const char* items[] = {"Data as entered", "Data normalised"};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(QLatin1String(items[i]), selector);
        // The ids are what Selection() returns and what session_.Select() is given, so the order
        // of the items must agree with the session's view constants.
        RzRadioGroup_CalAB->addButton(radio, i);
        commands_.append(radio);
        selectorLayout->addWidget(radio);
    }
    // Checked before the signal is connected, so building the window does not run a selection.
    RzRadioGroup_CalAB->button(0)->setChecked(true);
    // Each change toggles two buttons, the old one off and the new one on; only the second counts.
    // Listening to toggles instead of clicks lets SetSelection() start the same flow from code,
    // while showing_ mutes the changes ShowSession() makes.
    connect(RzRadioGroup_CalAB, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !showing_)
            RzRadioGroup_CalABClick();
    });
    return selector;
}

QWidget* TfrmCal::BuildSideControls() {
    auto* side = new QWidget(this);
    RzLabel_Heading = new QLabel(side);
    RzLabel_Heading->setObjectName(QStringLiteral("RzLabel_Heading"));
    RzLabel_Heading->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold; font-size: 16px;"));
    // BuildButtons() has to come before BuildSelector(), which appends to the commands_ list made
    // there.
    QGridLayout* buttons = BuildButtons(side);
    QGridLayout* boxes = BuildBoxes(side);

    RzMemo_Comment = new QPlainTextEdit(side);
    RzMemo_Comment->setObjectName(QStringLiteral("RzMemo_Comment"));
    RzMemo_Comment->setFixedHeight(RzMemo_Comment->fontMetrics().height() * 4 + 10);
    connect(RzMemo_Comment, &QPlainTextEdit::textChanged, this, &TfrmCal::LimitComment);

    QWidget* selector = BuildSelector(side);
    Plot = new TCalibrationPlot(side);
    Plot->setObjectName(QStringLiteral("CalibrationPlot"));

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
    // The length is counted with two characters per line break: "ab" and "cd" on two lines make 6,
    // not 5. Text that fits becomes the reference for the next change.
    if (StoredLength(now) <= kCommentMaxLength) {
        commentShown_ = now;
        session_.Fields.Comment = now;
        return;
    }
    const QString& before = commentShown_;
    // The change is found by comparing the old and new text: what they share at the front is the
    // head, what they share at the back is the tail, and what lies between in the new text was
    // inserted.
    qsizetype head = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head])
        ++head;
    qsizetype tail = 0;
    // Taking head off both lengths keeps the two parts from overlapping. When "abab" becomes
    // "ababab", head is 4, tail stays 0 and the inserted part is "ab"; without the limit the same
    // letters would count twice.
    while (tail < before.size() - head && tail < now.size() - head &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const QString kept = before.left(head) + before.right(tail);
    QString inserted = now.mid(head, now.size() - head - tail);
    // Cut from its end, so the start of a paste survives: with 250 characters kept, a paste of 10
    // on one line loses its last 5.
    while (!inserted.isEmpty() && StoredLength(kept) + StoredLength(inserted) > kCommentMaxLength)
        inserted.chop(1);
    QString limited = before.left(head) + inserted + before.right(tail);
    while (StoredLength(limited) > kCommentMaxLength) // only if the text was too long already
        limited.chop(1);
    // before refers to commentShown_, so this assignment must stay below its last use.
    commentShown_ = limited;
    session_.Fields.Comment = limited;
    // Without the blocker setPlainText() would come back into this method through textChanged. As
    // the signal is muted, the session's comment is set by hand above.
    const QSignalBlocker quiet(RzMemo_Comment);
    RzMemo_Comment->setPlainText(limited);
    QTextCursor cursor = RzMemo_Comment->textCursor();
    // setPlainText() sends the cursor to the start; it goes back behind the inserted text, or to
    // the end if the result was cut shorter than that.
    cursor.setPosition(static_cast<int>(std::min(head + inserted.size(), limited.size())));
    RzMemo_Comment->setTextCursor(cursor);
}

void TfrmCal::Prepare() {
    // The position is the one done() stored in the settings when the window was last closed.
    move(session_.Settings.Left, session_.Settings.Top);
    session_.NormalisedShown = false;
    UpdateCaption();
    const bool forward = session_.Direction == CalDirection::Forward;
    RzLabel_Heading->setText(forward ? QStringLiteral("Forward power calibration")
                                     : QStringLiteral("Relfected power calibration"));
    // The mismatch watts belong to the reflected direction only; forward hides both label and box.
    RzLabel_WattsLab->setVisible(!forward);
    RzSpinEdit_MismatchWatts->setVisible(!forward);
}

void TfrmCal::UpdateCaption() {
    const QFontMetrics metrics(font());
    // The path is measured in pixels of the window's font, not in characters, so the shortened
    // text fits whatever letters it holds.
    const QString shown = ShortenPath(QDir::toNativeSeparators(session_.FileName), kCaptionPathWidth,
                                      [&](const QString& s) { return metrics.horizontalAdvance(s); });
    setWindowTitle(QStringLiteral("MERLOW - calibration  [ ") + shown + QStringLiteral(" ]"));
}

void TfrmCal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event also comes when the window is restored after being minimised; starting a new
    // calibration again then would drop the captures.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    session_.NewCalibration();
    ShowSession();
    TimerAdc.start();
}

// The boxes beside the grid as the session holds them.
void TfrmCal::ShowFields() {
    // A copy, because the boxes write back into session_.Fields through their signals while they
    // are being filled.
    const CalEditFields fields = session_.Fields;
    RzSpinEdit_WattsLed->setValue(fields.WattsLed);
    RzSpinEdit_WattsdB->setValue(fields.WattsdB);
    RzSpinEdit_MismatchWatts->setValue(fields.MismatchWatts);
    // Setting equal text would still move the cursor to the start, so it is skipped. Text that is
    // set runs through LimitComment(), which may shorten it and stores the result in the session.
    if (RzMemo_Comment->toPlainText() != fields.Comment)
        RzMemo_Comment->setPlainText(fields.Comment);
    // What the boxes hold after their range and decimals, as before.
    session_.Fields.WattsLed = RzSpinEdit_WattsLed->value();
    // The signals alone would not do: if this box stands at 8, its upper limit, and is given 9.5,
    // it stays at 8 and emits nothing, which would leave 9.5 in the session.
    session_.Fields.WattsdB = RzSpinEdit_WattsdB->value();
    session_.Fields.MismatchWatts = RzSpinEdit_MismatchWatts->value();
}

// The selector, the capture button and the caption after a flow.
void TfrmCal::ShowSession() {
    // While this is set, checking a radio button only shows the session's view and does not run
    // session_.Select() again.
    showing_ = true;
    if (Selection() != session_.Selection())
        RzRadioGroup_CalAB->button(session_.Selection())->setChecked(true);
    showing_ = false;
    // The same condition as in SetCommandsEnabled(), needed here because this method also runs
    // while an upload is being prepared.
    RzBitBtn_Cal->setEnabled(!uploading_ && session_.CaptureEnabled());
    UpdateCaption();
    RefreshPlot();
}

void TfrmCal::ShowBox(const OptionalMessage& message) {
    if (message)
        ShowMessage(*message);
}

void TfrmCal::TimerAdcTimer() {
    // The count is left in the session, so it is refreshed on each tick and is as old as the last
    // one.
    session_.LiveAdc = host_.LiveAdc(session_.Direction);
    RzLEDDisplay->SetText(host_.NoValidReading() ? kNoReadingText : QString::number(session_.LiveAdc));
}

void TfrmCal::dxDBGridCalDblClick() {
    // Translates the sorted grid row into the session's row. Ids are looked up from 1, so table
    // row 0 asks for RowById(1).
    const QModelIndex current = proxy_->mapToSource(dxDBGridCal->currentIndex());
    if (!current.isValid())
        return;
    session_.Capture(session_.Model().RowById(current.row() + 1).Id);
}

int TfrmCal::Selection() const { return RzRadioGroup_CalAB->checkedId(); }

void TfrmCal::SetSelection(int item) {
    // Checking the other button starts the whole selection flow through idToggled; if the view is
    // already shown, nothing runs.
    if (Selection() != item)
        RzRadioGroup_CalAB->button(item)->setChecked(true);
}

void TfrmCal::RzRadioGroup_CalABClick() {
    ShowBox(session_.Select(Selection()));
    // The selector is set from the session afterwards, so if the session stays with its old view,
    // the radio button goes back to it.
    ShowSession();
}

void TfrmCal::RzBitBtn_NewClick() {
    session_.NewCalibration();
    // Selected in the session directly; ShowSession() then moves the radio button without starting
    // a second selection.
    session_.Select(ViewEntered);
    ShowSession();
}

// Does the same as choosing "Data normalised" by hand, messages included.
void TfrmCal::RzBitBtn_CalClick() { SetSelection(ViewNormalised); }

void TfrmCal::RzBitBtn_SaveClick() {
    // Runs before the file question, so its message appears first, and it has taken place even
    // when the user then cancels.
    ShowBox(session_.PrepareSave());
    const QString path = AskSaveFile(QStringLiteral("Save calibration to disc file"), session_.SaveStart());
    if (path.isEmpty())
        return;
    ShowBox(session_.SaveTo(path));
    UpdateCaption();
}

void TfrmCal::RzBitBtn_OpenClick() {
    const QString path = AskOpenFile(QStringLiteral("Load calibration from disc file"), session_.Settings.CalFile);
    if (path.isEmpty())
        return;
    ShowBox(session_.OpenFrom(path));
    // Runs whether or not OpenFrom() returned a message, so the window shows the state the session
    // is actually in.
    ShowSession();
}

// While an upload runs, the window's own event processing must not start a
// second one or close the window under it.
void TfrmCal::SetCommandsEnabled(bool enabled) {
    // Set before the widgets change, since done(), ShowSession() and the upload command go by this
    // flag and not by the buttons.
    uploading_ = !enabled;
    for (QWidget* w : commands_)
        w->setEnabled(enabled);
    // The loop has just enabled this button along with the rest; it may only stay so if the
    // session allows a capture.
    RzBitBtn_Cal->setEnabled(enabled && session_.CaptureEnabled());
}

// The exchange runs on the serial worker's thread while a modal progress
// window keeps the program responsive.
void TfrmCal::RzBitBtn_VantorClick() {
    if (uploading_)
        return;
    // Locked before processEvents() below, so clicks already waiting meet disabled buttons.
    SetCommandsEnabled(false);
    // The upload is prepared from the normalised view. If another view is showing, this runs the
    // full selection first, including any message it has.
    SetSelection(ViewNormalised);
    QCoreApplication::processEvents();
    const CalUploadStart start = session_.PrepareUpload();
    // Without an upload there is only a message to show. The commands are released first, and the
    // cursor and timer have not been touched yet, so nothing else needs undoing.
    if (!start.Upload) {
        SetCommandsEnabled(true);
        ShowBox(start.Message);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // No live count comes while the port is busy: the capture display waits too.
    const bool counting = TimerAdc.isActive();
    // Restarted further down only if it was running before.
    TimerAdc.stop();
    UploadExchangeResult result;
    {
        // The inner block ends the progress window's life before the cursor is restored and the
        // verdict appears; the result is copied out while the window still exists.
        UploadProgressWindow progress(host_.Serial(), start.Upload->Message(), session_.Timing, this);
        progress.exec();
        result = progress.Result();
    }
    // Override cursors are stacked, so each one set needs exactly one restore.
    QApplication::restoreOverrideCursor();
    if (counting)
        TimerAdc.start();
    // After an exchange the verdict comes first, then the commands, so that
    // clicks made meanwhile meet a closed door.
    if (!result.CalledOff)
        ShowBox(TCalEditSession::UploadVerdict(*start.Upload, result));
    SetCommandsEnabled(true);
}

void TfrmCal::RzBitBtn_HelpClick() {
    // The help object belongs to the host, so the file is named anew each time before the page is
    // asked for.
    host_.Help().SetChmFile(DataFolder() + kMainHelpFile);
    host_.Help().ShowContext(kHelpCalibrationEditor);
}

void TfrmCal::RefreshPlot() {
    QVector<QPointF> points, table;
    session_.PlotData(points, table);
    Plot->SetData(points, table);
}

// A stray Esc is not a decision to drop the calibration.
void TfrmCal::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Ends the key here; QDialog would turn a plain Esc into reject() and close the window.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmCal::done(int result) {
    // The exit button and the title bar's close button both arrive here by way of QDialog's
    // reject(), so this one test keeps the window open during an upload.
    if (uploading_)
        return;
    // Stored while the window is still in place, for Prepare() to use next time.
    session_.Settings.Left = x();
    session_.Settings.Top = y();
    TimerAdc.stop();
    QDialog::done(result);
}

} // namespace merlow
