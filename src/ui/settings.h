#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

class QSettings;

namespace trafi {

// Thrown by Settings when a value cannot be read (wrong type, out of range)
// or when the store cannot be written. Callers catch it near the user action
// and show SettingsReadErrorText / SettingsWriteErrorText titled "Attention !".
class SettingsError : public std::runtime_error {
public:
    enum Kind { Read, Write };
    SettingsError(Kind kind, const QString &what);
    Kind kind() const { return m_kind; }
    // The French message the user sees for this failure.
    QString userText() const;

private:
    Kind m_kind;
};

extern const QString SettingsReadErrorText;   // "Erreur en lisant les données ..."
extern const QString SettingsWriteErrorText;  // "Erreur en écrivant les données ..."
extern const QString SettingsErrorTitle;      // "Attention !"

// The per-user settings store "Software\Norvane Software\TRAFILOG".
// Every read takes a default used when the value is missing; a value that is
// present but cannot be converted throws SettingsError(Read). Writes are
// flushed at once so that a sequence stopped by a failure keeps what was
// written before it; a store that cannot be written throws SettingsError(Write).
// Several Settings objects may live at once: they share one store.
class Settings {
public:
    Settings();
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    static const QStringList &sectionNames(); // Impression, Divers, Saisie, Station, Spots

    // Start-up: checks the store can be used and creates the sections.
    void createSections();

    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    // 16-bit signed value: a stored value outside -32768..32767 is a read error.
    qint16 readSmallInt(const QString &section, const QString &key, qint16 def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    double readFloat(const QString &section, const QString &key, double def) const;
    // Raw binary value (missing: empty array).
    QByteArray readBinary(const QString &section, const QString &key) const;
    // 10-byte little-endian 80-bit extended value; missing reads 0.
    long double readExtended(const QString &section, const QString &key) const;

    // Numbered keys: prefix + n; a missing entry reads "nil".
    QString readNumbered(const QString &section, const QString &prefix, int n) const;
    static QString nil() { return QStringLiteral("nil"); }

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void writeFloat(const QString &section, const QString &key, double value);
    void writeBinary(const QString &section, const QString &key, const QByteArray &value);
    void writeExtended(const QString &section, const QString &key, long double value);
    void writeNumbered(const QString &section, const QString &prefix, int n, const QString &value);

    bool contains(const QString &section, const QString &key) const;
    void remove(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // Tests (and tools) point every store of the process at a folder.
    static void useFolder(const QString &folder);
    // Makes every later write fail (tests of the write-error paths).
    static void setWriteFailure(bool fail);

    static QByteArray extendedToBytes(long double v);
    static long double bytesToExtended(const QByteArray &bytes);

private:
    QVariant value(const QString &section, const QString &key) const;
    void put(const QString &section, const QString &key, const QVariant &v);
    std::unique_ptr<QSettings> m_s;
};

} // namespace trafi
