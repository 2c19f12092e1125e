#pragma once
// The message boxes a test's windows and flows would show, recorded in order
// and answered without a box.

#include "base/Messages.h"

#include <QStringList>

#include <functional>
#include <vector>

class MessageRecorder {
public:
    // A Yes/No question gets `questionAnswer`; every other box OK.
    explicit MessageRecorder(merlow::MessageAnswer questionAnswer = merlow::MessageAnswer::No)
        : questionAnswer_(questionAnswer) {}
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // What the windows and flows are handed; it refers to this recorder,
    // which must outlive them.
    merlow::MessageHandler Handler();

    void SetQuestionAnswer(merlow::MessageAnswer answer) { questionAnswer_ = answer; }
    // Answers each box with `answer` instead (still recorded).
    void AnswerWith(merlow::MessageHandler answer) { answer_ = std::move(answer); }

    std::vector<merlow::MessageRequest> Requests;
    QStringList Texts; // the same boxes' texts

private:
    merlow::MessageAnswer questionAnswer_;
    merlow::MessageHandler answer_;
};
