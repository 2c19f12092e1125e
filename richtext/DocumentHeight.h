#pragma once
// How tall a document stands at a width, and a bound of it that needs no
// layout: Qt's layout of a very long document takes seconds, and one taller
// than its fixed-point coordinates can hold never ends.

#include <QFont>
#include <QTextCharFormat>
#include <QTextDocument>

#include <functional>
#include <optional>

namespace merlow::richtext {

// One line of text in the format's font, the default font filling in what
// the format leaves unset: no paragraph starting with it stands lower.
qreal LineHeight(const QTextCharFormat& format, const QFont& defaultFont);

// A height the document reaches at least, whatever the width: every
// paragraph takes at least one line as tall as its first character's font.
// None where paragraphs may stand side by side or lines may be set lower
// than their font (tables, frames, a set line height).
std::optional<qreal> HeightAtLeast(const QTextDocument& doc);

// Whether the document, laid out at `width`, stands taller than `limit`:
// decided by the bound when it already exceeds the limit, else by laying
// the document out, up to where it passes the limit. `pulse`, if any, is
// called every few tenths of a second meanwhile, so that a window can
// paint; it must leave the document alone.
bool TallerThan(QTextDocument& doc, int width, qreal limit, const std::function<void()>& pulse = {});

} // namespace merlow::richtext
