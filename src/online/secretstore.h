#pragma once
// Secrets (the cluster password) live in the system keychain, never in the
// settings file. Reads and writes are asynchronous: the answer comes back on
// the user-interface thread through the callback.
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace trafi {

class SecretStore {
public:
    // found false: no secret under that key (or the keychain is unavailable,
    // with its reason in error).
    using ReadDone = std::function<void(bool found, const QString &value, const QString &error)>;
    using WriteDone = std::function<void(bool ok, const QString &error)>;

    virtual ~SecretStore();
    // context: the callback is dropped when it is destroyed first.
    virtual void read(const QString &key, QObject *context, ReadDone done) = 0;
    virtual void write(const QString &key, const QString &value, WriteDone done) = 0;
};

// The process-wide store: the system keychain unless a test set another.
SecretStore &Secrets();
// Takes ownership; nullptr restores the keychain.
void SetSecrets(SecretStore *store);

// For tests: keeps the secrets in memory and answers at once.
class MemorySecretStore : public SecretStore {
public:
    void read(const QString &key, QObject *context, ReadDone done) override;
    void write(const QString &key, const QString &value, WriteDone done) override;
    QHash<QString, QString> values;
    QString failWith;  // non-empty: every call fails with this reason
};

}  // namespace trafi
