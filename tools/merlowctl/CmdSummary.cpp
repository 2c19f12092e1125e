// merlowctl summary: the calibration summary of two files, written exactly as
// the program writes it before the summary editor loads it.

#include "Cli.h"

#include "config/ProgramSettings.h"
#include "summary/SummaryWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace merlow::cli {

using namespace merlow;
using namespace merlow::config;
using namespace merlow::summary;

namespace {

const QString kUsage = QStringLiteral(
    "usage: merlowctl summary FWDFILE REFFILE [-o OUT] [--pdf OUT.pdf] [--colour|--mono] [--tab-unit N]");

struct SummaryOptions {
    QString fwdFile, refFile;
    QString out;
    QString pdf;
    std::optional<bool> colour;
    int32_t tabUnit = 40;
};

SummaryOptions ParseSummaryOptions(const QStringList& args) {
    SummaryOptions o;
    VerbArguments in(args, kUsage);
    while (in.Next()) {
        if (in.Is("-o"))
            o.out = in.Value();
        else if (in.Is("--pdf"))
            o.pdf = in.Value();
        else if (in.Is("--tab-unit"))
            o.tabUnit = ParseIntOrFail(in.Value(), "N");
        else if (in.Is("--colour") || in.Is("--mono")) {
            if (o.colour && *o.colour != in.Is("--colour"))
                UsageError(kUsage);
            o.colour = in.Is("--colour");
        } else
            in.Word({&o.fwdFile, &o.refFile});
    }
    if (o.refFile.isEmpty())
        UsageError(kUsage);
    return o;
}

CalibrationRecord LoadExactRecordOrFail(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile() && info.size() != kCalibrationRecordSize)
        Failure(QStringLiteral("%1 is not a calibration file: it holds %2 bytes, not %3")
                    .arg(path)
                    .arg(info.size())
                    .arg(kCalibrationRecordSize));
    return LoadRecordOrFail(path);
}

bool ColourFromSettings() {
    return StoredSettings().PrintInColor;
}

// The build step of the summary editor, with its font and sizes, in memory.
QByteArray SummaryBytes(const CalibrationRecord& fwd, const CalibrationRecord& ref, bool colour, int32_t tabUnit) {
    SummaryWriter writer;
    writer.BaseFontSize = 9;
    writer.BaseFontName = QStringLiteral("Ariel");
    writer.TabUnit = tabUnit;
    try {
        return SummaryDocumentBytes(writer, fwd, ref, colour);
    } catch (const RtfWriteError& e) {
        Failure(QStringLiteral("Error creating RTF file (%1)").arg(QString::fromStdString(e.what())));
    }
}

void CopyToStandardOutput(const QByteArray& bytes) {
    if (std::fwrite(bytes.constData(), 1, bytes.size(), stdout) != static_cast<size_t>(bytes.size()) ||
        std::fflush(stdout) != 0)
        Failure(QStringLiteral("cannot write the summary to standard output"));
}

} // namespace

int RunSummary(const QStringList& args) {
    const SummaryOptions o = ParseSummaryOptions(args);
    const CalibrationRecord fwd = LoadExactRecordOrFail(o.fwdFile);
    const CalibrationRecord ref = LoadExactRecordOrFail(o.refFile);
    const bool colour = o.colour ? *o.colour : ColourFromSettings();
    // The summary is made whole in memory first: a file or standard output
    // gets all of it or nothing, and the PDF never reads back what was
    // written (a pipe would give nothing back).
    const QByteArray summary = SummaryBytes(fwd, ref, colour, o.tabUnit);
    if (!o.out.isEmpty()) {
        if (const QString error = WriteWholeFile(o.out, summary); !error.isEmpty())
            Failure(QStringLiteral("Error creating RTF file (%1)").arg(error));
    }
    if (!o.pdf.isEmpty())
        PrintSummaryPdf(summary, o.pdf);
    else if (o.out.isEmpty())
        CopyToStandardOutput(summary);
    return 0;
}

} // namespace merlow::cli
