#pragma once
// Loading and saving a declared section (settings/Binding.h) through the
// store.

#include "settings/Binding.h"
#include "settings/KeyStore.h"

#include <optional>

namespace merlow::settings {

// Reads each value of `section` into `out`, in the section's order; a value
// that is missing, or one it does not take, gets its preset or else the one
// `defaults` has.
template <typename Owner>
void Load(KeyStore& key, const Section<Owner>& section, Owner& out, const Owner& defaults = Owner{}) {
    for (const Binding<Owner>& value : section.values) {
        const std::optional<QString> stored = key.Value(section.name, value.name);
        if (!stored || !value.take(out, *stored))
            value.take(out, value.preset ? *value.preset : value.text(defaults));
    }
}

// Sets each value of `section` that is written; the caller flushes.
template <typename Owner> void Save(KeyStore& key, const Section<Owner>& section, const Owner& in) {
    for (const Binding<Owner>& value : section.values)
        if (!value.written || value.written(in))
            key.SetValue(section.name, value.name, value.text(in));
}

} // namespace merlow::settings
