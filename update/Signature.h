#pragma once
// The publisher's signature of a downloaded installer: an Ed25519 detached
// signature (64 bytes, the file installer name + ".sig") checked against
// the publisher's public key (the program's is "publisher.pem" in the data
// folder).

#include <QString>

namespace merlow::update {

enum class SignatureCheck { Verified, NoKey, NoSignature, BadSignature };

SignatureCheck VerifyFileSignature(const QString& filePath, const QString& signaturePath,
                                   const QString& publicKeyPath);

// The warning shown when an installer is not started, naming the reason.
QString SignatureFailureText(SignatureCheck check, const QString& installerName);

} // namespace merlow::update
