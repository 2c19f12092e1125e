/*
 * Passes each message to one process-wide handler or, while none is set, prints it to standard
 * error and answers at once, so a program without windows never waits for a button.
 */
#include "base/Messages.h"

#include <cstdio>

namespace merlow {
namespace {

MessageAnswer DefaultAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::Abort:
        return MessageAnswer::Abort;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::YesNoCancel:
        return MessageAnswer::Cancel;
    }
    return MessageAnswer::Ok;
}

// A local static is built on first use, so even an initialiser that runs before main finds it
// ready.
MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}

} // namespace

// Returns the former handler so that a caller can put it back; an empty one brings back the
// printed fallback.
MessageHandler SetMessageHandler(MessageHandler handler) {
    MessageHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

MessageAnswer ShowMessage(const MessageRequest& request) {
    if (Handler())
        return Handler()(request);
    std::fprintf(stderr, "%s: %s\n", qPrintable(request.title), qPrintable(request.text));
    return DefaultAnswer(request.buttons);
}

} // namespace merlow
