/*
 * Checks a file against a detached Ed25519 signature and words the reason when that fails. The key
 * is read first, then the signature, then the file, and the first step that fails decides the
 * answer. OpenSSL objects sit in smart pointers with their own free functions, so early returns
 * release them.
 */
#include "update/Signature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QFile>

#include <memory>

namespace merlow::update {
namespace {

constexpr qint64 kSignatureSize = 64;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

KeyPtr ReadEd25519Key(const QString& path) {
    KeyPtr none(nullptr, EVP_PKEY_free);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return none;
    const QByteArray pem = file.readAll();
    // The BIO reads from the memory of `pem` without copying it, so `pem` must outlive the read
    // below.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())),
                                                  BIO_free);
    KeyPtr key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    // The PEM reader takes public keys of other types too, such as RSA; those are turned away here
    // and end as NoKey.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return none;
    return key;
}

// Ed25519 is verified in one shot over the whole file: OpenSSL offers no
// streaming form of it, and the published signatures are over the file
// itself, not over a hash of it.
bool VerifyEd25519(EVP_PKEY* key, const QByteArray& signature, const QByteArray& data) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // No digest is named, because Ed25519 does its own hashing and OpenSSL refuses a separate one.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1)
        return false;
    // Only 1 means a match. Other values cover a mismatch as well as errors, so a plain non-zero
    // test would be wrong.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<size_t>(data.size())) == 1;
}

} // namespace

SignatureCheck VerifyFileSignature(const QString& filePath, const QString& signaturePath,
                                   const QString& publicKeyPath) {
    const KeyPtr key = ReadEd25519Key(publicKeyPath);
    if (!key)
        return SignatureCheck::NoKey;
    QFile sigFile(signaturePath);
    if (!sigFile.open(QIODevice::ReadOnly))
        return SignatureCheck::NoSignature;
    // Asks for one byte more than a signature has, so that a longer file shows: 65 bytes fail the
    // size test below, while reading just 64 would hide what follows them.
    const QByteArray signature = sigFile.read(kSignatureSize + 1);
    QFile file(filePath);
    if (signature.size() != kSignatureSize || !file.open(QIODevice::ReadOnly))
        return SignatureCheck::BadSignature;
    // Mapped, not read: the pages are the file's own, not a copy on the heap.
    // An empty file cannot be mapped and is checked as it is.
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped)
        return SignatureCheck::BadSignature;
    // `data` points into the mapping and owns nothing, so `file` must live until the check is
    // over. For an empty file the pointer is null and the size 0, which gives an empty array.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size);
    return VerifyEd25519(key.get(), signature, data) ? SignatureCheck::Verified
                                                     : SignatureCheck::BadSignature;
}

QString SignatureFailureText(SignatureCheck check, const QString& installerName) {
    QString reason;
    switch (check) {
    case SignatureCheck::Verified:
        return {};
    case SignatureCheck::NoKey:
        reason = QStringLiteral("No publisher key is installed with this program, so no update can be verified.");
        break;
    case SignatureCheck::NoSignature:
        reason = QStringLiteral("The publisher's signature (") + installerName +
                 QStringLiteral(".sig) could not be downloaded.");
        break;
    case SignatureCheck::BadSignature:
        reason = QStringLiteral("The publisher's signature does not match the downloaded file.");
        break;
    }
    return installerName + QStringLiteral(" failed verification and will not be started.\n\r") + reason;
}

} // namespace merlow::update
