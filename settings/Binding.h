#pragma once
// A settings struct's stored form, declared once beside the struct: for each
// value the name it is stored under, its text as stored, and which texts it
// takes. Loading (with the defaults for what is missing or does not read),
// saving and listing all go by that declaration.

#include "base/DecimalText.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace merlow::settings {

// How a value is listed (merlowctl settings): as text, a whole number, a
// yes/no or a decimal number.
enum class ValueKind { Text, Integer, Flag, Decimal };

template <typename Owner> struct Binding {
    QString name; // as stored; read without regard to case
    ValueKind kind = ValueKind::Text;
    std::function<QString(const Owner&)> text;         // the value as stored
    std::function<bool(Owner&, const QString&)> take;  // false: a text this value does not take
    std::function<bool(const Owner&)> written;         // unset: always; false: left as it is in the store
    std::optional<QString> preset = {};                // the default as stored; unset: the defaults' value
    QString shownBy = {};                              // the object name of the control that edits it, if any
    std::vector<std::pair<QString, QString>> choices = {}; // for a control: each text it takes and its label
};

template <typename Owner> struct Section {
    QString name; // as stored
    std::vector<Binding<Owner>> values;
};

// A text, taken as it stands; with `blankIsDefault`, one of spaces only is
// not taken.
template <typename Owner> Binding<Owner> Text(const char* name, QString Owner::*field, bool blankIsDefault = false) {
    return {QString::fromLatin1(name), ValueKind::Text, [field](const Owner& o) { return o.*field; },
            [field, blankIsDefault](Owner& o, const QString& text) {
                if (blankIsDefault && text.trimmed().isEmpty())
                    return false;
                o.*field = text;
                return true;
            },
            {}};
}

// A whole number in decimal within [low, high] (and, when given, one that
// `allowed` takes).
template <typename Owner>
Binding<Owner> Integer(const char* name, int32_t Owner::*field, int32_t low = std::numeric_limits<int32_t>::min(),
                       int32_t high = std::numeric_limits<int32_t>::max(),
                       std::function<bool(int32_t)> allowed = {}) {
    return {QString::fromLatin1(name), ValueKind::Integer,
            [field](const Owner& o) { return QString::number(o.*field); },
            [field, low, high, allowed](Owner& o, const QString& text) {
                const std::optional<int32_t> value = ParseDecimal(text);
                if (!value || *value < low || *value > high || (allowed && !allowed(*value)))
                    return false;
                o.*field = *value;
                return true;
            },
            {}};
}

// Yes or no, stored as 1 or 0; any other whole number is yes.
template <typename Owner> Binding<Owner> Flag(const char* name, bool Owner::*field) {
    return {QString::fromLatin1(name), ValueKind::Flag,
            [field](const Owner& o) { return QString::number(o.*field ? 1 : 0); },
            [field](Owner& o, const QString& text) {
                const std::optional<int32_t> value = ParseDecimal(text);
                if (!value)
                    return false;
                o.*field = *value != 0;
                return true;
            },
            {}};
}

// A decimal number within [low, high], stored in the C locale's form.
template <typename Owner> Binding<Owner> Decimal(const char* name, double Owner::*field, double low, double high) {
    return {QString::fromLatin1(name), ValueKind::Decimal,
            [field](const Owner& o) { return QString::number(o.*field); },
            [field, low, high](Owner& o, const QString& text) {
                bool ok = false;
                const double value = text.toDouble(&ok);
                if (!ok || !(value >= low && value <= high))
                    return false;
                o.*field = value;
                return true;
            },
            {}};
}

// One of a few texts, each naming a value; read without regard to case.
template <typename Owner, typename Value>
Binding<Owner> Choice(const char* name, Value Owner::*field, std::vector<std::pair<QString, Value>> texts) {
    return {QString::fromLatin1(name), ValueKind::Text,
            [field, texts](const Owner& o) {
                for (const auto& [text, value] : texts)
                    if (value == o.*field)
                        return text;
                return texts.front().first;
            },
            [field, texts](Owner& o, const QString& stored) {
                for (const auto& [text, value] : texts)
                    if (stored.compare(text, Qt::CaseInsensitive) == 0) {
                        o.*field = value;
                        return true;
                    }
                return false;
            },
            {}};
}

// The same binding, written only when `when` holds for the value saved.
template <typename Owner> Binding<Owner> WrittenWhen(Binding<Owner> binding, std::function<bool(const Owner&)> when) {
    binding.written = std::move(when);
    return binding;
}

// The same binding, read only: the program never writes it.
template <typename Owner> Binding<Owner> ReadOnly(Binding<Owner> binding) {
    return WrittenWhen<Owner>(std::move(binding), [](const Owner&) { return false; });
}

} // namespace merlow::settings
