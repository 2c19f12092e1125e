#include "UploadReceiver.h"

namespace {

const QByteArray kHeader = "$$TOLVEX$";

// A number padded to its width may carry a minus sign after the zeros; the
// last piece of either direction is always four characters.
const QRegularExpression kForward(
    QStringLiteral(R"(^\$\$TOLVEX\$F(A\d\dW[-0-9]+){32}(U\d\dV[-0-9]+){12}D[-0-9]{4}$)"));
const QRegularExpression kReflected(QStringLiteral(
    R"(^\$\$TOLVEX\$R(A\d\dW[-0-9]+){32}(U\d\dV[-0-9]+){12}(W\d\dX[-0-9]+){12}D[-0-9]{4}M[-0-9]{4}$)"));

} // namespace

bool UploadReceiver::HeaderPrefixValid() const {
    const qsizetype n = std::min<qsizetype>(buffer_.size(), kHeader.size());
    if (buffer_.left(n) != kHeader.left(n))
        return false;
    return buffer_.size() <= kHeader.size() || buffer_[9] == 'F' || buffer_[9] == 'R';
}

bool UploadReceiver::Feed(char byte) {
    buffer_.append(byte);
    if (!HeaderPrefixValid()) {
        // Resynchronise on a fresh "$".
        buffer_ = byte == '$' ? QByteArray(1, '$') : QByteArray();
        return false;
    }
    if (buffer_.size() < 10)
        return false;
    const QString text = QString::fromLatin1(buffer_);
    const QRegularExpression& grammar = buffer_[9] == 'F' ? kForward : kReflected;
    return grammar.match(text).hasMatch();
}

long UploadReceiver::Checksum() const {
    long sum = 0;
    for (char c : buffer_)
        sum += static_cast<unsigned char>(c);
    return sum;
}
