/*
 * Wraps one QSettings store in typed reads and writes addressed by section and key. Bad or
 * unreadable values become a SettingsError of kind Read, and failed writes one of kind Write. Each
 * write or removal checks writability, syncs at once and checks the status, so a failure surfaces
 * at the call that caused it. A process-wide flag set by setWriteFailure() makes every write fail.
 * useFolder() must run before a Settings is built. Extended reals are stored as their first ten
 * raw bytes.
 */
#include "ui/settings.h"

#include <QSettings>
#include <cstring>
#include <limits>

namespace trafi {

// The ten-byte conversion below assumes long double is the extended format with a 64-bit mantissa.
static_assert(std::numeric_limits<long double>::digits == 64,
              "station coordinates need the 80-bit extended type");

const QString SettingsReadErrorText =
    QStringLiteral("Erreur en lisant les données de la base de registre !");
const QString SettingsWriteErrorText =
    QStringLiteral("Erreur en écrivant les données dans la base de registre !");
const QString SettingsErrorTitle = QStringLiteral("Attention !");

namespace {
// Shared by all Settings objects; checked by createSections, put and remove.
bool g_writeFailure = false;

QString fullKey(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}
} // namespace

SettingsError::SettingsError(Kind kind, const QString &what)
    : std::runtime_error(what.toStdString()), m_kind(kind)
{
}

QString SettingsError::userText() const
{
    // Any kind other than Read gets the write text.
    return m_kind == Read ? SettingsReadErrorText : SettingsWriteErrorText;
}

// This QSettings constructor uses the native format in user scope; setDefaultFormat() has no
// effect on it, so only the paths set in useFolder() redirect it.
Settings::Settings()
    : m_s(std::make_unique<QSettings>(QStringLiteral("Norvane Software"),
                                      QStringLiteral("TRAFILOG")))
{
}

Settings::~Settings() = default;

const QStringList &Settings::sectionNames()
{
    static const QStringList names{QStringLiteral("Impression"), QStringLiteral("Divers"),
                                   QStringLiteral("Saisie"), QStringLiteral("Station"),
                                   QStringLiteral("Spots")};
    return names;
}

void Settings::createSections()
{
    // A section of this store exists as soon as it holds a value; what start-up
    // needs to know is that the store can be reached and written.
    if (m_s->status() != QSettings::NoError)
        throw SettingsError(SettingsError::Read, QStringLiteral("settings store unreadable"));
    // Read status is checked first, so a store that is both unreadable and read-only reports Read.
    if (g_writeFailure || !m_s->isWritable())
        throw SettingsError(SettingsError::Write, QStringLiteral("settings store read-only"));
}

QVariant Settings::value(const QString &section, const QString &key) const
{
    // Only a damaged file is fatal here. A missing key comes back as an invalid QVariant, which
    // each reader turns into its default.
    if (m_s->status() == QSettings::FormatError)
        throw SettingsError(SettingsError::Read, QStringLiteral("settings store damaged"));
    return m_s->value(fullKey(section, key));
}

void Settings::put(const QString &section, const QString &key, const QVariant &v)
{
    if (g_writeFailure || !m_s->isWritable())
        throw SettingsError(SettingsError::Write, fullKey(section, key));
    m_s->setValue(fullKey(section, key), v);
    // Syncing right away makes a full disk or a locked file show up as a status error at this call
    // rather than later.
    m_s->sync();
    if (m_s->status() != QSettings::NoError)
        throw SettingsError(SettingsError::Write, fullKey(section, key));
}

QString Settings::readString(const QString &section, const QString &key, const QString &def) const
{
    const QVariant v = value(section, key);
    if (!v.isValid())
        return def;
    // A binary entry is not text, so reading it as a string is an error rather than a conversion.
    if (v.typeId() == QMetaType::QByteArray)
        throw SettingsError(SettingsError::Read, fullKey(section, key));
    if (v.typeId() == QMetaType::QStringList) // an unquoted text with commas
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

int Settings::readInteger(const QString &section, const QString &key, int def) const
{
    const QVariant v = value(section, key);
    if (!v.isValid())
        return def;
    bool ok = false;
    // Reads through text, so " 42 " gives 42. "3000000000" parses but lies outside int and throws,
    // as does "12abc".
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw SettingsError(SettingsError::Read, fullKey(section, key));
    return int(n);
}

qint16 Settings::readSmallInt(const QString &section, const QString &key, qint16 def) const
{
    // The default also goes through readInteger; a stored 40000 passes that check but fails this
    // one.
    const int n = readInteger(section, key, def);
    if (n < -32768 || n > 32767)
        throw SettingsError(SettingsError::Read, fullKey(section, key));
    return qint16(n);
}

bool Settings::readBool(const QString &section, const QString &key, bool def) const
{
    const QVariant v = value(section, key);
    if (!v.isValid())
        return def;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Compared case-insensitively: "TRUE" is true, "0" false, "2" true, and "yes" throws.
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("true"))
        return true;
    if (t == QLatin1String("false"))
        return false;
    bool ok = false;
    const int n = t.toInt(&ok); // registry booleans are numbers
    if (!ok)
        throw SettingsError(SettingsError::Read, fullKey(section, key));
    return n != 0;
}

double Settings::readFloat(const QString &section, const QString &key, double def) const
{
    const QVariant v = value(section, key);
    if (!v.isValid())
        return def;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok); // C locale: "." only
    if (!ok)
        throw SettingsError(SettingsError::Read, fullKey(section, key));
    return d;
}

QByteArray Settings::readBinary(const QString &section, const QString &key) const
{
    const QVariant v = value(section, key);
    if (!v.isValid())
        return {};
    if (v.typeId() != QMetaType::QByteArray)
        throw SettingsError(SettingsError::Read, fullKey(section, key));
    return v.toByteArray();
}

long double Settings::readExtended(const QString &section, const QString &key) const
{
    const QByteArray b = readBinary(section, key);
    // More than ten bytes is refused. Shorter input is zero-padded by bytesToExtended, so a
    // missing entry reads as zero.
    if (b.size() > 10)
        throw SettingsError(SettingsError::Read, fullKey(section, key));
    return bytesToExtended(b);
}

QString Settings::readNumbered(const QString &section, const QString &prefix, int n) const
{
    // The key is the prefix followed by the decimal number: prefix "Item" with 3 reads "Item3".
    return readString(section, prefix + QString::number(n), nil());
}

void Settings::writeString(const QString &section, const QString &key, const QString &value)
{
    put(section, key, value);
}

void Settings::writeInteger(const QString &section, const QString &key, int value)
{
    put(section, key, value);
}

void Settings::writeBool(const QString &section, const QString &key, bool value)
{
    put(section, key, value);
}

void Settings::writeFloat(const QString &section, const QString &key, double value)
{
    // Seventeen significant digits let every double read back unchanged through readFloat.
    put(section, key, QString::number(value, 'g', 17));
}

void Settings::writeBinary(const QString &section, const QString &key, const QByteArray &value)
{
    put(section, key, value);
}

void Settings::writeExtended(const QString &section, const QString &key, long double value)
{
    put(section, key, extendedToBytes(value));
}

void Settings::writeNumbered(const QString &section, const QString &prefix, int n,
                             const QString &value)
{
    put(section, prefix + QString::number(n), value);
}

bool Settings::contains(const QString &section, const QString &key) const
{
    // Looks only at the store, without the status or writability checks that the readers and
    // writers make.
    return m_s->contains(fullKey(section, key));
}

void Settings::remove(const QString &section, const QString &key)
{
    if (g_writeFailure || !m_s->isWritable())
        throw SettingsError(SettingsError::Write, fullKey(section, key));
    m_s->remove(fullKey(section, key));
    m_s->sync();
    if (m_s->status() != QSettings::NoError)
        throw SettingsError(SettingsError::Write, fullKey(section, key));
}

void Settings::removeSection(const QString &section)
{
    remove(section, QString()); // "section/" removes the whole group
}

void Settings::useFolder(const QString &folder)
{
    // setPath() leaves existing QSettings objects alone, so this must run before any Settings is
    // built. Both formats point at the folder because the constructor uses the native one.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

void Settings::setWriteFailure(bool fail)
{
    g_writeFailure = fail;
}

QByteArray Settings::extendedToBytes(long double v)
{
    unsigned char raw[sizeof(long double)] = {};
    std::memcpy(raw, &v, sizeof v);
    // Only the first ten bytes are kept; any further bytes of the long double are dropped.
    return QByteArray(reinterpret_cast<const char *>(raw), 10);
}

long double Settings::bytesToExtended(const QByteArray &bytes)
{
    unsigned char raw[sizeof(long double)] = {};
    // At most ten bytes are copied into a zeroed buffer, so shorter input leaves the high bytes
    // zero.
    std::memcpy(raw, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), 10)));
    long double v;
    std::memcpy(&v, raw, sizeof v);
    return v;
}

} // namespace trafi
