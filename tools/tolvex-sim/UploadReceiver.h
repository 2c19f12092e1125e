#pragma once
// The module's side of a calibration upload: collects the bytes after the
// header "$$TOLVEX$" + "F" or "R" and knows when that direction's pieces are
// complete.

#include <QByteArray>
#include <QRegularExpression>

class UploadReceiver {
public:
    // Feeds one byte; true once a whole message has arrived (see Message()).
    bool Feed(char byte);
    bool InProgress() const { return !buffer_.isEmpty(); }
    void Reset() { buffer_.clear(); }
    const QByteArray& Message() const { return buffer_; }
    char Direction() const { return buffer_.size() > 9 ? buffer_[9] : '?'; }
    long Checksum() const;

private:
    bool HeaderPrefixValid() const;
    QByteArray buffer_;
};
