#pragma once
// The one way the program asks the user something or tells a failure: a
// modal box with a title, a text, an icon and buttons. Windows install a
// real box; tests install a recorder; without either the text goes to
// standard error and the default answer is taken.

#include <QString>

#include <functional>

namespace merlow {

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, Abort, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Abort, Yes, No, Cancel };

struct MessageRequest {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
};

using MessageHandler = std::function<MessageAnswer(const MessageRequest&)>;

// Returns the handler that was installed before.
MessageHandler SetMessageHandler(MessageHandler handler);
MessageAnswer ShowMessage(const MessageRequest& request);

inline const QString kMessageTitle = QStringLiteral("MERLOW");

} // namespace merlow
