/*
 * Supplies the update tests with a configuration file, recording services, Ed25519 keys and
 * installer scripts of a chosen size. A test writes the configuration, passes its path to
 * Services() and gives the result to the flow; the callbacks look at the UpdateSeams object when
 * they are called, so its setters still work after the flow is built. Setup that fails throws,
 * which ends the test at once.
 */
#include "tests/update/UpdateFixtures.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <stdexcept>

using namespace merlow;
using namespace merlow::update;

QString UpdateKeyDir::FilePath() const { return dir_.filePath(QStringLiteral("Dalmo/merlow.conf")); }

// Replaces the whole file, so an entry missing from `text` is gone after a second Write.
void UpdateKeyDir::Write(const QByteArray& text) {
    QDir().mkpath(dir_.filePath(QStringLiteral("Dalmo")));
    QFile file(FilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        throw std::runtime_error("cannot write the machine-wide key");
}

UpdateSeams::UpdateSeams(const QString& password) : password_(password) {}

UpdateServices UpdateSeams::Services(const QString& keyFile) {
    UpdateServices services;
    services.keyFile = keyFile;
    services.readFtpPassword = [this](QObject* context, const FtpPasswordDone& done) {
        // A negative delay answers inside the call itself; 0 or more answers from the event loop,
        // and `context` cancels the timer when it is destroyed.
        if (passwordDelayMs_ < 0)
            done(password_);
        else
            QTimer::singleShot(passwordDelayMs_, context, [done, password = password_] { done(password); });
    };
    services.publisherKeyPath = [this] {
        return keyPath_.isEmpty() ? SystemUpdateServices().publisherKeyPath() : keyPath_;
    };
    services.startProgram = [this](const QString& program, const QString& folder) {
        // Recorded before the refusal is looked at, so a refused start still shows in Started().
        started_.emplace_back(program, folder);
        return !launchFails_ && StartDetachedProgram(program, folder);
    };
    services.openPackage = [this](const QString& path) {
        opened_.append(path);
        return !launchFails_;
    };
    services.endProgram = [this] { ++programEnds_; };
    return services;
}

struct PublisherKey::Impl {
    EVP_PKEY* key = nullptr;
};

PublisherKey::PublisherKey() : impl_(std::make_unique<Impl>()) {
    impl_->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!impl_->key)
        throw std::runtime_error("no Ed25519 key");
}

// Defined here because unique_ptr needs the complete Impl to delete it.
PublisherKey::~PublisherKey() { EVP_PKEY_free(impl_->key); }

namespace {

void WritePem(const QString& path, const std::function<int(BIO*)>& write) {
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QFile file(path);
    // `data` points into the BIO's own memory, so the BIO is freed only after the write.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(data, size) == size;
    BIO_free(bio);
    if (!ok)
        throw std::runtime_error("cannot write a key");
}

} // namespace

void PublisherKey::WritePublicPem(const QString& path) const {
    WritePem(path, [this](BIO* bio) { return PEM_write_bio_PUBKEY(bio, impl_->key); });
}

void PublisherKey::WritePrivatePem(const QString& path) const {
    WritePem(path, [this](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, impl_->key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

QByteArray PublisherKey::Sign(const QByteArray& data) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t length = 64;
    // Ed25519 does its own hashing: OpenSSL wants a null digest here and the one-shot
    // EVP_DigestSign.
    const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, impl_->key) == 1 &&
                    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                                   reinterpret_cast<const unsigned char*>(data.constData()),
                                   static_cast<size_t>(data.size())) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok || length != 64)
        throw std::runtime_error("signing failed");
    return signature;
}

QByteArray TestInstaller(qint64 size) {
    // The closing # turns the padding into a shell comment. The text before it takes 40 bytes, so
    // a size of 300000 gets 299959 x's and a newline; `size` must be at least 41.
    QByteArray script = QByteArrayLiteral("#!/bin/sh\necho ran > ") + kRanMarker + "\nexit 0\n#";
    script.append(QByteArray(size - script.size() - 1, 'x'));
    script.append('\n');
    return script;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

