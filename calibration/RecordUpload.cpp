/*
 * Takes one record through building the message, sending it, judging the reply and noting the
 * outcome. A message that cannot be built, or an upload called off, ends early with no history
 * entry.
 */
#include "calibration/RecordUpload.h"

#include "calibration/UploadHistory.h"
#include "calibration/UploadProgressWindow.h"

namespace merlow::calibration {

bool UploadRecord(const RecordUpload& up, CalDirection direction, const CalibrationRecord& record,
                  const QString& source) {
    const auto say = [&](const QString& text) {
        up.messages({kMessageTitle, text, MessageIcon::Warning, MessageButtons::Ok});
    };
    const Result<UploadBuffer> message = UploadMessageFor(direction, record);
    if (!message) {
        say(message.error());
        return false;
    }
    UploadExchangeResult result;
    {
        // The inner scope destroys the progress window before the verdict is shown.
        UploadProgressWindow progress(up.serial, message->Message(), up.timing, up.parent);
        progress.exec();
        result = progress.Result();
    }
    if (result.CalledOff)
        return false;
    const MessageRequest verdict = result.WriteError.isEmpty()
                                       ? CheckUploadReply(result.Reply, message->UploadChecksum())
                                       : UploadWriteFailed(result.WriteError);
    up.messages(verdict);
    const UploadEntry entry = UploadOf(direction, source, record, message->UploadChecksum(), result, verdict);
    // A history that cannot be written is reported but does not change the answer, which depends
    // on the upload alone.
    if (const Result<> kept = UploadHistory(up.historyFile).Append(entry); !kept)
        say(kept.error());
    return entry.Succeeded();
}

} // namespace merlow::calibration
