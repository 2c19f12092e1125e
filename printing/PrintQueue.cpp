/*
 * Asks CUPS whether the queue behind a Qt printer accepts jobs and turns a refusal into a sentence
 * for the user. Doubt counts as acceptance: a file output, an unknown queue or a missing option
 * gives an empty string.
 */
#include "printing/PrintQueue.h"

#include <QPrinter>

#include <cups/cups.h>

#include <memory>

namespace merlow::printing {
namespace {

bool IsQueue(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
}

struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};

// cupsGetOption gives null for an option the queue lacks, which becomes a null string here and so
// differs from "false".
QString Option(const cups_dest_t& dest, const char* name) {
    return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

} // namespace

QString QueueRefusal(const QPrinter& printer) {
    if (!IsQueue(printer))
        return {};
    const QByteArray name = printer.printerName().toUtf8();
    // The destination is a single allocated entry, so DestFree releases it with a count of 1.
    const std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
    if (!dest || Option(*dest, "printer-is-accepting-jobs") != QLatin1String("false"))
        return {};
    QString why = QStringLiteral("the printer %1 is not accepting jobs").arg(printer.printerName());
    if (const QString message = Option(*dest, "printer-state-message"); !message.isEmpty())
        why += QStringLiteral(" (%1)").arg(message);
    return why + QStringLiteral(". The print queue's administrator can let it accept them again.");
}

} // namespace merlow::printing
