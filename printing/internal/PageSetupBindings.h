#pragma once
// The page setup's bindings: every value of the print profile that names a
// control (printing/PrintProfile.h) is shown in that control as its stored
// text and written back through the profile's own conversion, and the
// header's and footer's lines, which the profile does not store, are shown
// in their boxes. A row remembers what its control showed at first and
// writes only when the control shows something else, so an untouched
// control never rounds or clamps the value it was given.

#include "printing/PrintPage.h"

#include <QComboBox>

#include <functional>
#include <memory>
#include <vector>

namespace merlow::printing {

struct PageSetupControls;

// Choice lists: an entry's data is the stored text it stands for.
inline void SelectChoice(QComboBox* box, const QString& stored) { box->setCurrentIndex(box->findData(stored)); }
inline QString ChosenText(const QComboBox* box) { return box->currentData().toString(); }
inline int ChosenValue(const QComboBox* box) { return ChosenText(box).toInt(); }

class PageSetupBindings {
public:
    struct Row {
        std::function<void(const ReportSettings&)> show;            // the setting into the control
        std::function<QString()> read;                              // what the control shows now
        std::function<void(ReportSettings&, const QString&)> write; // a changed value into the setting
    };

    void Add(Row row) { rows_.push_back({std::move(row), {}}); }
    // Shows every setting, row by row.
    void Show(const ReportSettings& settings);
    // Writes the settings whose controls show something else than Show left.
    void Store(ReportSettings& settings) const;

private:
    struct Kept {
        Row row;
        QString shown;
    };
    std::vector<Kept> rows_;
};

// Fills each choice list of `dialog` that a profile value names with that
// value's choices.
void FillChoices(QObject& dialog);
// The rows of the dialog's controls, found in `dialog` by the names the
// profile gives.
std::unique_ptr<PageSetupBindings> PageSetupTable(PageSetupControls& controls, QObject& dialog);

} // namespace merlow::printing
