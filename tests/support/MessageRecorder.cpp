/*
 * Records each request before answering it; the answer is chosen per call, so later setter calls
 * also reach handlers already handed out.
 */
#include "tests/support/MessageRecorder.h"

using merlow::MessageAnswer;
using merlow::MessageRequest;

merlow::MessageHandler MessageRecorder::Handler() {
    return [this](const MessageRequest& request) {
        Requests.push_back(request);
        Texts.push_back(request.text);
        if (answer_)
            return answer_(request);
        return request.buttons == merlow::MessageButtons::YesNo ? questionAnswer_ : MessageAnswer::Ok;
    };
}
