/*
 * Checks the settings store: it lives in the folder given to useFolder, a missing key returns the
 * caller's default, and values written through one Settings object are read back by another. Long
 * doubles are stored as ten bytes. An unreadable stored value raises a Read SettingsError, and a
 * forced write failure raises a Write one. Each test starts from an empty store with no simulated
 * failure, because init clears both. ReadDefaultData is checked to fill a TDefaultData field by
 * field and to stop at the first value it cannot read.
 */
#include "ui/settings.h"
#include "ui/defaults.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;

class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useFolder(m_dir.path());
    }
    void init()
    {
        // The simulated write failure is a static switch shared by every Settings object, so it is
        // turned off before each test. If a test failed while it was on, the next test's writes
        // would throw.
        Settings::setWriteFailure(false);
        // Clears the store directly through QSettings, so each test starts with no keys at all.
        QSettings("Norvane Software", "TRAFILOG").clear();
    }

    void storeLivesInTheFolder()
    {
        Settings s;
        s.createSections();
        s.writeString("Divers", "OldPath", "x");
        // QSettings reports the file it writes to. Its absolute path must start with the temporary
        // folder's, which shows that useFolder redirected the store.
        QVERIFY(QFileInfo(QSettings("Norvane Software", "TRAFILOG").fileName())
                    .absoluteFilePath()
                    .startsWith(QFileInfo(m_dir.path()).absoluteFilePath()));
    }

    void missingValuesGiveDefaults()
    {
        Settings s;
        QCOMPARE(s.readString("Saisie", "Bande", "20m"), QString("20m"));
        QCOMPARE(s.readInteger("Divers", "MainLeft", 10), 10);
        QCOMPARE(s.readBool("Divers", "Conseils", true), true);
        QCOMPARE(s.readFloat("Impression", "Hauteur", 37.5), 37.5);
        QCOMPARE(double(s.readExtended("Station", "Longitude")), 0.0);
        // readNumbered takes no caller default. An absent numbered key reads as the text "nil",
        // not as an empty string.
        QCOMPARE(s.readNumbered("Divers", "ProgramName", 3), QString("nil"));
    }

    void valuesRoundTrip()
    {
        Settings s;
        s.writeString("Impression", "Phr1", "73's, and good Dx é");
        s.writeInteger("Divers", "MainTop", -12);
        s.writeBool("Saisie", "TempsReel", false);
        s.writeFloat("Impression", "Espace", 2.5);
        // writeNumbered appends the index to the name, so index 0 of MRUFile is stored under the
        // key MRUFile0. That is the key removed below.
        s.writeNumbered("Divers", "MRUFile", 0, "/tmp/a.tfb");
        Settings other; // a second object sees the same store
        QCOMPARE(other.readString("Impression", "Phr1", ""), QString("73's, and good Dx é"));
        QCOMPARE(other.readInteger("Divers", "MainTop", 0), -12);
        QCOMPARE(other.readBool("Saisie", "TempsReel", true), false);
        QCOMPARE(other.readFloat("Impression", "Espace", 0), 2.5);
        QCOMPARE(other.readNumbered("Divers", "MRUFile", 0), QString("/tmp/a.tfb"));
        // A removal made through one object is seen by the other: s reads "nil" afterwards.
        other.remove("Divers", "MRUFile0");
        QCOMPARE(s.readNumbered("Divers", "MRUFile", 0), QString("nil"));
    }

    void extendedValuesAreTenLittleEndianBytes_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1") << 1.0 << QByteArray::fromHex("0000000000000080ff3f");
        QTest::newRow("-2") << -2.0 << QByteArray::fromHex("000000000000008000c0");
        QTest::newRow("0") << 0.0 << QByteArray(10, '\0');
    }
    void extendedValuesAreTenLittleEndianBytes()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, bytes);
        Settings s;
        s.writeExtended("Station", "Longitude", value);
        const QByteArray raw = s.readBinary("Station", "Longitude");
        // Exactly ten bytes are stored, not the eight of a double.
        QCOMPARE(raw.size(), 10);
        QCOMPARE(raw.toHex(), bytes.toHex());
        QCOMPARE(double(s.readExtended("Station", "Longitude")), value);
    }

    void extendedKeepsFullPrecision()
    {
        Settings s;
        // The 1e-17 step is below what a double resolves near 1.04. Where long double is wider
        // than double, exact equality holds only if the full value is stored, not a double
        // conversion of it.
        const long double v = -1.04L + 1e-17L;
        s.writeExtended("Station", "Latitude", v);
        QVERIFY(s.readExtended("Station", "Latitude") == v);
    }

    void unreadableValuesThrowReadErrors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("int text") << "MainLeft" << QVariant("dix");
        QTest::newRow("bool text") << "Conseils" << QVariant("peut-être");
        // 40000 fits an int but not a signed 16-bit value, whose maximum is 32767, so readSmallInt
        // must reject it.
        QTest::newRow("interval past 16 bits") << "SaveInterval" << QVariant(40000);
        QTest::newRow("binary as text") << "Longitude" << QVariant("1.5");
        // Twelve bytes where readExtended needs ten; the row above stores text where bytes are
        // expected.
        QTest::newRow("binary too long") << "Latitude" << QVariant(QByteArray(12, 'x'));
    }
    void unreadableValuesThrowReadErrors()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QSettings raw("Norvane Software", "TRAFILOG");
        // Keys starting with L are the Station longitude and latitude keys; all others go into
        // Divers, matching where each reader looks.
        const QString section = key.startsWith("L") ? "Station" : "Divers";
        raw.setValue(section + "/" + key, stored);
        raw.sync();
        Settings s;
        try {
            if (key == "MainLeft")
                s.readInteger(section, key, 10);
            else if (key == "Conseils")
                s.readBool(section, key, true);
            else if (key == "SaveInterval")
                s.readSmallInt(section, key, 10);
            else
                s.readExtended(section, key);
            // Reached only if the read returned instead of throwing.
            QFAIL("no error");
        } catch (const SettingsError &e) {
            QCOMPARE(e.kind(), SettingsError::Read);
            // The user-facing text is the same fixed French message for every kind of read failure
            // in the table.
            QCOMPARE(e.userText(), QString("Erreur en lisant les données de la base de registre !"));
        }
    }

    void writeFailureThrowsWriteError()
    {
        Settings s;
        s.writeString("Saisie", "Bande", "40m");
        // The write above succeeded before the switch. The one below must throw and must leave
        // nothing stored.
        Settings::setWriteFailure(true);
        try {
            s.writeString("Saisie", "Mode", "SSB");
            QFAIL("no error");
        } catch (const SettingsError &e) {
            QCOMPARE(e.kind(), SettingsError::Write);
            QCOMPARE(e.userText(),
                     QString("Erreur en écrivant les données dans la base de registre !"));
        }
        // createSections also writes, so it throws while the failure switch is on.
        QVERIFY_THROWS_EXCEPTION(SettingsError, s.createSections());
        Settings::setWriteFailure(false);
        s.createSections();
        QCOMPARE(s.readString("Saisie", "Bande", ""), QString("40m"));
        // Mode was never stored by the failed write, so the caller's default CW comes back. The
        // earlier Bande value survives.
        QCOMPARE(s.readString("Saisie", "Mode", "CW"), QString("CW"));
    }

    void defaultDataStopsAtFirstBadValue()
    {
        Settings s;
        s.writeString("Saisie", "Bande", "15m");
        s.writeBool("Saisie", "KeepDate", false);
        // KeepHour gets text where a bool is expected, which makes it the first unreadable value
        // ReadDefaultData meets.
        s.writeString("Saisie", "KeepHour", "bof");
        s.writeInteger("Divers", "SaveInterval", 25);
        TDefaultData d;
        // ReadDefaultData fills d in order and throws at KeepHour. Fields read before that point
        // keep their new values.
        QVERIFY_THROWS_EXCEPTION(SettingsError, ReadDefaultData(s, d));
        QCOMPARE(d.band, QString("15m"));
        QCOMPARE(d.keepDate, false);
        QCOMPARE(d.SPA, qint16(10)); // not reached
        s.writeBool("Saisie", "KeepHour", false);
        ReadDefaultData(s, d);
        QCOMPARE(d.KPH, false);
        // Once KeepHour is readable the whole read finishes: the stored 25 reaches SPA, and the
        // unset PHR3 takes its built-in default.
        QCOMPARE(d.SPA, qint16(25));
        QCOMPARE(d.PHR3, QString("Pse Qsl via bureau"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
