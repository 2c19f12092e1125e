#pragma once
// How the page setup's controls show a setting and write it back: each
// binding remembers what its control showed at first and writes only when
// the control shows something else, so an untouched control never rounds or
// clamps the value it was given. A field is named by an accessor that works
// on a const and a non-const settings object alike:
//   [](auto& s) -> auto& { return s.PrinterPage.GrayShading; }

#include "settings/UPrintPage.h"
#include "summary/ULengthBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <functional>
#include <type_traits>
#include <vector>

namespace merlow {

class TSettingBindings {
public:
    template <class Read, class Write> void Keep(Read read, Write write) {
        stores_.push_back([read, write, initial = read()](TPrintReportSettings& s) {
            if (const auto now = read(); !(now == initial))
                write(s, now);
        });
    }
    void Store(TPrintReportSettings& settings) const {
        for (const auto& store : stores_)
            store(settings);
    }

private:
    std::vector<std::function<void(TPrintReportSettings&)>> stores_;
};

// Choice lists: an entry's value is its enumeration's number or paper code.
inline void AddChoice(QComboBox* box, const QString& text, int value) { box->addItem(text, value); }
inline void SelectChoice(QComboBox* box, int value) { box->setCurrentIndex(box->findData(value)); }
inline int ChosenValue(const QComboBox* box) { return box->currentData().toInt(); }

template <class Field>
void BindChoice(TSettingBindings& b, const TPrintReportSettings& s, QComboBox* box, Field field) {
    using Value = std::remove_cvref_t<decltype(field(s))>;
    SelectChoice(box, int(field(s)));
    b.Keep([box] { return ChosenValue(box); }, [field](TPrintReportSettings& t, int v) { field(t) = Value(v); });
}

template <class Field>
void BindCheck(TSettingBindings& b, const TPrintReportSettings& s, QCheckBox* box, Field field) {
    box->setChecked(field(s));
    b.Keep([box] { return box->isChecked(); }, [field](TPrintReportSettings& t, bool v) { field(t) = v; });
}

template <class Field>
void BindNumber(TSettingBindings& b, const TPrintReportSettings& s, QSpinBox* box, Field field) {
    box->setValue(field(s));
    b.Keep([box] { return box->value(); }, [field](TPrintReportSettings& t, int v) { field(t) = v; });
}

template <class Field>
void BindLength(TSettingBindings& b, const TPrintReportSettings& s, TLengthBox* box, Field field) {
    box->SetLength(field(s));
    b.Keep([box] { return box->Length(); }, [field](TPrintReportSettings& t, int32_t v) { field(t) = v; });
}

} // namespace merlow
