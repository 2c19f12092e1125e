// Any file content: a record that decodes encodes back to the same bytes,
// and normalising it stays within defined arithmetic.
#include "calibration/Normalise.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    merlow::CalibrationRecord record;
    if (!merlow::DecodeCalibrationRecord(bytes, record))
        return 0;
    if (merlow::EncodeCalibrationRecord(record) != bytes.left(merlow::kCalibrationRecordSize))
        std::abort();
    merlow::CalibrationRecord normalised;
    const merlow::calibration::NormaliseResult r = merlow::calibration::Normalise(record, normalised);
    if (r.Ok && record.Table[0] != 0)
        std::abort();
    merlow::CommentText(record);
    return 0;
}
