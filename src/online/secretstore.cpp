/*
 * Gives the program a single process-wide secret store. By default it is the system keychain, and
 * a test store can replace it. Secrets() creates the keychain store on first use behind a static
 * unique_ptr, and SetSecrets swaps in another. KeychainStore starts a QtKeychain job per call and
 * answers when the job's finished signal arrives. MemorySecretStore answers at once from its hash,
 * or fails every call with failWith.
 */
#include "online/secretstore.h"

#include <QCoreApplication>
#include <QPointer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace trafi {

namespace {

const QString kService = QStringLiteral("TRAFILOG");

class KeychainStore : public SecretStore {
public:
    void read(const QString &key, QObject *context, ReadDone done) override
    {
        // The job is parented to the application and deletes itself after finishing, so it
        // outlives the caller.
        auto *job = new QKeychain::ReadPasswordJob(kService, qApp);
        job->setAutoDelete(true);
        job->setKey(key);
        // The QPointer clears when context is destroyed, and the answer is then dropped. A null
        // context therefore never receives an answer.
        QPointer<QObject> ctx(context);
        QObject::connect(job, &QKeychain::Job::finished, qApp,
                         [ctx, done = std::move(done)](QKeychain::Job *j) {
                             if (!ctx)
                                 return;
                             auto *r = static_cast<QKeychain::ReadPasswordJob *>(j);
                             // A missing entry gives found false with an empty error, so callers
                             // can tell it from a real keychain failure, which carries
                             // errorString.
                             if (r->error() == QKeychain::NoError)
                                 done(true, r->textData(), QString());
                             else
                                 done(false, QString(),
                                      r->error() == QKeychain::EntryNotFound ? QString()
                                                                             : r->errorString());
                         });
        job->start();
    }

    void write(const QString &key, const QString &value, WriteDone done) override
    {
        auto *job = new QKeychain::WritePasswordJob(kService, qApp);
        job->setAutoDelete(true);
        job->setKey(key);
        job->setTextData(value);
        QObject::connect(job, &QKeychain::Job::finished, qApp,
                         [done = std::move(done)](QKeychain::Job *j) {
                             // write has no context, and done may be empty.
                             if (done)
                                 done(j->error() == QKeychain::NoError, j->errorString());
                         });
        job->start();
    }
};

// The function-local static stays empty until Secrets or SetSecrets fills it.
std::unique_ptr<SecretStore> &current()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}

}  // namespace

SecretStore::~SecretStore() = default;

SecretStore &Secrets()
{
    auto &s = current();
    if (!s)
        s = std::make_unique<KeychainStore>();
    return *s;
}

void SetSecrets(SecretStore *store)
{
    // reset deletes the previous store. After nullptr, the next Secrets() call creates a keychain
    // store again.
    current().reset(store);
}

void MemorySecretStore::read(const QString &key, QObject *, ReadDone done)
{
    // failWith wins over any stored value. An unknown key answers like the keychain's not-found:
    // found false and an empty error. The context is not used because the answer is synchronous.
    if (!failWith.isEmpty())
        done(false, QString(), failWith);
    else if (values.contains(key))
        done(true, values.value(key), QString());
    else
        done(false, QString(), QString());
}

void MemorySecretStore::write(const QString &key, const QString &value, WriteDone done)
{
    // A failing store leaves values unchanged.
    if (failWith.isEmpty())
        values.insert(key, value);
    if (done)
        done(failWith.isEmpty(), failWith);
}

}  // namespace trafi
