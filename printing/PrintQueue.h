#pragma once
// What the system's print queue (CUPS) says of a job for a printer: a queue
// that refuses jobs takes none and says so only in its own log, and Qt's
// printing does not pass that on.

#include <QString>

class QPrinter;

namespace merlow::printing {

// Why the printer's queue will not take a job now; empty when it will, and
// for output to a file or a printer that is no CUPS queue.
QString QueueRefusal(const QPrinter& printer);

} // namespace merlow::printing
