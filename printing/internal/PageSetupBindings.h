#pragma once
// The page setup's binding table: one row per control, in the order the
// dialog shows them, each naming the control, the setting it edits and how
// the control shows and reads it. The same rows show the settings and write
// them back. A row remembers what its control showed at first and writes
// only when the control shows something else, so an untouched control never
// rounds or clamps the value it was given.

#include "printing/PrintPage.h"

#include <QComboBox>

#include <functional>
#include <memory>
#include <vector>

namespace merlow::printing {

struct PageSetupControls;

// Choice lists: an entry's value is its enumeration's number or paper code.
inline void AddChoice(QComboBox* box, const QString& text, int value) { box->addItem(text, value); }
inline void SelectChoice(QComboBox* box, int value) { box->setCurrentIndex(box->findData(value)); }
inline int ChosenValue(const QComboBox* box) { return box->currentData().toInt(); }

class PageSetupBindings {
public:
    // One row. `Value` is what the control shows, compared to tell a change.
    template <class Value> struct Row {
        std::function<void(const ReportSettings&)> show; // the setting into the control
        std::function<Value()> read;                            // what the control shows now
        std::function<void(ReportSettings&, const Value&)> write; // a changed value into the setting
    };

    template <class Value> void Add(Row<Value> row) { rows_.push_back(std::make_unique<Kept<Value>>(std::move(row))); }

    // Shows every setting, row by row.
    void Show(const ReportSettings& settings);
    // Writes the settings whose controls show something else than Show left.
    void Store(ReportSettings& settings) const;

private:
    struct AnyRow {
        virtual ~AnyRow() = default;
        virtual void Show(const ReportSettings& settings) = 0;
        virtual void Store(ReportSettings& settings) const = 0;
    };
    template <class Value> struct Kept : AnyRow {
        explicit Kept(Row<Value> r) : row(std::move(r)) {}
        void Show(const ReportSettings& settings) override {
            row.show(settings);
            shown = row.read();
        }
        void Store(ReportSettings& settings) const override {
            if (const Value now = row.read(); !(now == shown))
                row.write(settings, now);
        }
        Row<Value> row;
        Value shown{};
    };

    std::vector<std::unique_ptr<AnyRow>> rows_;
};

// The table of the dialog's controls.
std::unique_ptr<PageSetupBindings> PageSetupTable(PageSetupControls& controls);

} // namespace merlow::printing
