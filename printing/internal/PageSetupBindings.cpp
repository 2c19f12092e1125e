/*
 * Links the page setup's controls to the report settings through texts. PageSetupTable finds the
 * control for each profile value, TextOf wraps it in a pair of show and read functions, and the
 * table keeps these as rows. Call FillChoices first, then Show, and Store when the user accepts:
 * Show adds an entry to an empty choice list, and FillChoices would then pass that list over. The
 * rows hold plain pointers to the controls, so the table must not be used after the dialog's
 * controls are gone.
 */
#include "printing/internal/PageSetupBindings.h"

#include "printing/PageSetupDialog.h"
#include "printing/PrintProfile.h"
#include "printing/internal/LengthBox.h"
#include "printing/internal/TitleEditor.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <utility>

namespace merlow::printing {

void PageSetupBindings::Show(const ReportSettings& settings) {
    for (Kept& kept : rows_) {
        kept.row.show(settings);
        // Keeps what the control reads back, not what it was given. A spin box ending at 100 that
        // is given 150 reads 100, so Store sees no change and the 150 stays in the settings.
        kept.shown = kept.row.read();
    }
}

// Compares with the texts Show kept, so Show must have run before: until then these are empty, and
// an untouched control with a text would count as changed. The kept texts are not renewed here, so
// a second Store writes the same changes again.
void PageSetupBindings::Store(ReportSettings& settings) const {
    for (const Kept& kept : rows_)
        if (const QString now = kept.row.read(); now != kept.shown)
            kept.row.write(settings, now);
}

namespace {

using Table = PageSetupBindings;

// A control showing a stored text and giving back what it shows as one.
struct ControlText {
    std::function<void(const QString&)> show;
    std::function<QString()> read;
};

// An editable box trades in the text it displays; a fixed list trades in its entries' data, so
// labels can differ from the stored texts.
ControlText ComboText(QComboBox* box) {
    if (box->isEditable())
        return {[box](const QString& text) { box->setEditText(text); }, [box] { return box->currentText(); }};
    return {[box](const QString& text) {
                // A value the list lacks (a paper code of its own) gets an entry.
                if (box->findData(text) < 0) {
                    // The box may carry a pattern for such an entry's label; without one the
                    // stored text itself is shown. The data is the plain text in both cases, which
                    // lets SelectChoice find it.
                    const QString other = box->property("otherLabel").toString();
                    box->addItem(other.isEmpty() ? text : other.arg(text), text);
                }
                SelectChoice(box, text);
            },
            [box] { return ChosenText(box); }};
}

// Chooses the conversion by the control's class once, when the table is built. Numbers go through
// toInt, so a text that is no number shows as 0, within the box's range.
ControlText TextOf(QObject* control) {
    // Reads the exact length instead of the displayed number, so a change of units alone does not
    // make the row differ.
    if (auto* box = qobject_cast<LengthBox*>(control))
        return {[box](const QString& text) { box->SetLength(text.toInt()); },
                [box] { return QString::number(box->Length()); }};
    if (auto* box = qobject_cast<QSpinBox*>(control))
        return {[box](const QString& text) { box->setValue(text.toInt()); },
                [box] { return QString::number(box->value()); }};
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return {[box](const QString& text) { box->setChecked(text != QLatin1String("0")); },
                [box] { return QString::number(box->isChecked() ? 1 : 0); }};
    if (auto* box = qobject_cast<QComboBox*>(control))
        return ComboText(box);
    if (auto* group = qobject_cast<QButtonGroup*>(control))
        return {[group](const QString& text) {
                    // The button whose "stored" property equals the text is checked. With no match
                    // the group stays as it was, and with none checked it reads as an empty text.
                    for (QAbstractButton* button : group->buttons())
                        if (button->property("stored").toString() == text)
                            button->setChecked(true);
                },
                [group] {
                    const QAbstractButton* checked = group->checkedButton();
                    return checked ? checked->property("stored").toString() : QString();
                }};
    // A control of our own that shows the stored text itself.
    return {[control](const QString& text) { control->setProperty("storedText", text); },
            [control] { return control->property("storedText").toString(); }};
}

// A title part's lines, one per line of the box; an empty box is no lines.
// The profile does not store them: the page setup edits them for the
// report at hand.
template <class Field> Table::Row Lines(QPlainTextEdit* edit, Field field) {
    // The field function is called with const settings to show and with changeable ones to write,
    // which is why the callers pass generic lambdas returning a reference.
    return {[=](const ReportSettings& s) { edit->setPlainText(field(s).join(QLatin1Char('\n'))); },
            [=] { return edit->toPlainText(); },
            [=](ReportSettings& s, const QString& text) {
                // Splitting an empty text would give a list of one empty line, hence the separate
                // case. Blank lines between others are kept.
                field(s) = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
            }};
}

// The editor's boxes 0, 1 and 2 stand for the left, center and right parts.
template <class Title> void AddLines(Table& table, TitleEditor* e, Title title) {
    table.Add(Lines(e->Text[0], [=](auto& s) -> auto& { return title(s).LeftTitle; }));
    table.Add(Lines(e->Text[1], [=](auto& s) -> auto& { return title(s).CenterTitle; }));
    table.Add(Lines(e->Text[2], [=](auto& s) -> auto& { return title(s).RightTitle; }));
}

} // namespace

void FillChoices(QObject& dialog) {
    for (const PrintValue& value : PrintProfileValues()) {
        auto* box = value.shownBy.isEmpty() ? nullptr : dialog.findChild<QComboBox*>(value.shownBy);
        // Editable boxes show the stored text itself and need no choices. A list that already has
        // entries is left alone, so calling this twice does not double them.
        if (!box || box->isEditable() || box->count() > 0)
            continue;
        for (const auto& [text, label] : value.choices)
            box->addItem(label, text);
    }
}

std::unique_ptr<PageSetupBindings> PageSetupTable(PageSetupControls& d, QObject& dialog) {
    auto table = std::make_unique<PageSetupBindings>();
    for (const PrintValue& value : PrintProfileValues()) {
        if (value.shownBy.isEmpty())
            continue;
        QObject* control = dialog.findChild<QObject*>(value.shownBy);
        // Stops a debug build on a name that matches no control; a release build skips the value,
        // which then keeps its setting through Store.
        Q_ASSERT_X(control, "PageSetupTable", "a profile value names a control the page setup lacks");
        if (!control)
            continue;
        const ControlText shown = TextOf(control);
        // The row refers to the profile's value without copying it, so the list behind
        // PrintProfileValues has to outlive the table.
        table->Add({[&value, shown](const ReportSettings& s) { shown.show(value.text(s)); }, shown.read,
                    [&value](ReportSettings& s, const QString& text) { value.take(s, text); }});
    }
    // The title lines are no profile values, so their rows are added by hand.
    AddLines(*table, d.Header, [](auto& s) -> auto& { return s.PrinterPage.PageHeader; });
    AddLines(*table, d.Footer, [](auto& s) -> auto& { return s.PrinterPage.PageFooter; });
    return table;
}

} // namespace merlow::printing
