#pragma once
// The one way the program asks the user something or tells a failure: a
// modal box with a title, a text, an icon and buttons. Each window is handed
// the handler that shows them (real boxes in the program, a recorder in
// tests) and passes it on to the windows it opens.

#include <QString>

#include <functional>

namespace merlow {

enum class MessageIcon { Information, Warning, Error, Question };
// SaveDiscardCancel answers Yes for Save and No for Discard.
enum class MessageButtons { Ok, Abort, YesNo, YesNoCancel, SaveDiscardCancel };
enum class MessageAnswer { Ok, Abort, Yes, No, Cancel };

struct MessageRequest {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
};

using MessageHandler = std::function<MessageAnswer(const MessageRequest&)>;

inline const QString kMessageTitle = QStringLiteral("MERLOW");

} // namespace merlow
