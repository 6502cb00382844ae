// Frequencies typed in the entry dialogs, the band they fall in, and the
// ADIF submodes offered for a mode.
#include "entry/radiofields.h"
#include "entry/vocabulary.h"

#include <QtTest>

using namespace trafi;

class TestRadioFields : public QObject {
    Q_OBJECT
private slots:
    // Without a unit, the number's size decides the scale: 14.074 and 1296.2 are read as MHz,
    // while 14074, 7035.5 and 472.5 are read as kHz. "12345" shows that a kHz reading need not
    // fall in a band. Anything finer than one hertz is refused: 14.0741234 MHz would be 14074123.4
    // Hz, and 14074.0001 kHz would be 14074000.1 Hz.
    void typedFrequencies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("hz"); // -1: refused
        QTest::newRow("MHz") << "14.074" << qint64(14074000);
        QTest::newRow("MHz to the hertz") << "14.074123" << qint64(14074123);
        QTest::newRow("kHz") << "14074" << qint64(14074000);
        QTest::newRow("kHz with decimals") << "7035.5" << qint64(7035500);
        QTest::newRow("comma") << "3,573" << qint64(3573000);
        QTest::newRow("blanks") << "  21.074  " << qint64(21074000);
        QTest::newRow("unit MHz") << "144.300 MHz" << qint64(144300000);
        QTest::newRow("unit kHz") << "1840kHz" << qint64(1840000);
        QTest::newRow("1296 is MHz") << "1296.2" << qint64(1296200000);
        QTest::newRow("472.5 is kHz") << "472.5" << qint64(472500);
        QTest::newRow("kHz out of a band") << "12345" << qint64(12345000);
        QTest::newRow("finer than a hertz") << "14.0741234" << qint64(-1);
        QTest::newRow("kHz finer than a hertz") << "14074.0001 kHz" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("word") << "vingt" << qint64(-1);
        QTest::newRow("negative") << "-14.074" << qint64(-1);
        QTest::newRow("zero") << "0" << qint64(-1);
        QTest::newRow("two points") << "14.0.74" << qint64(-1);
    }
    void typedFrequencies()
    {
        QFETCH(QString, text);
        QFETCH(qint64, hz);
        // std::nullopt means the text is refused. Zero and negative values are refused as well as
        // text that cannot be read.
        const std::optional<qint64> got = parseTypedFrequency(text);
        // For a row that should be refused, the failure message shows the value that was wrongly
        // accepted.
        if (hz < 0)
            QVERIFY2(!got, qPrintable(QString::number(got.value_or(0))));
        else
            QCOMPARE(got.value_or(-1), hz);
    }

    // Band edges are inclusive: 14350000 Hz is still 20m, one hertz more is in no band, and 9.5
    // MHz broadcast is in none either. The 3cm value needs 64 bits.
    void bands_data()
    {
        QTest::addColumn<qint64>("hz");
        QTest::addColumn<QString>("band");
        QTest::newRow("160m low edge") << qint64(1800000) << "160m";
        QTest::newRow("80m") << qint64(3573000) << "80m";
        QTest::newRow("40m") << qint64(7074000) << "40m";
        QTest::newRow("20m top edge") << qint64(14350000) << "20m";
        QTest::newRow("above 20m") << qint64(14350001) << "";
        QTest::newRow("CB") << qint64(27185000) << "11m";
        QTest::newRow("6m") << qint64(50313000) << "6m";
        QTest::newRow("2m") << qint64(144174000) << "2m";
        QTest::newRow("70cm") << qint64(432100000) << "70cm";
        QTest::newRow("23cm") << qint64(1296200000) << "23cm";
        QTest::newRow("3cm") << qint64(10368000000) << "3cm";
        QTest::newRow("broadcast") << qint64(9500000) << "";
    }
    void bands()
    {
        QFETCH(qint64, hz);
        QFETCH(QString, band);
        // When no band is found, the result is compared as an empty string, so rows expecting ""
        // check that no band was found.
        QCOMPARE(bandOfHz(hz).value_or(QString()), band);
        // Every band found is a word the band drop-downs offer (or one ADIF adds).
        if (!band.isEmpty() && band != "11m")
            QVERIFY(bandList().contains(band));
    }

    // Any "/…" suffix is dropped before the lookup, and lower case is accepted. Several modes map
    // to a parent ADIF mode: PSK31 to PSK, FT4 to MFSK and AMTOR to TOR. Modes with no ADIF mode
    // get an empty name and no submodes.
    void submodes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("adif");
        QTest::addColumn<QStringList>("firstSubmodes");
        QTest::newRow("SSB") << "SSB"
                             << "SSB" << QStringList{"LSB", "USB"};
        QTest::newRow("SSB/QRP/P") << "SSB/QRP/P"
                                   << "SSB" << QStringList{"LSB", "USB"};
        QTest::newRow("CW") << "CW/MOBILE"
                            << "CW" << QStringList{"PCW"};
        QTest::newRow("PSK31 is a PSK submode") << "PSK31"
                                                << "PSK" << QStringList{"8PSK125"};
        QTest::newRow("FT4 is an MFSK submode") << "FT4"
                                                << "MFSK" << QStringList{"FSQCALL", "FST4"};
        QTest::newRow("FT8 has none") << "FT8"
                                      << "FT8" << QStringList{};
        QTest::newRow("lower case") << "olivia"
                                    << "OLIVIA" << QStringList{"OLIVIA 4/125"};
        QTest::newRow("AMTOR") << "AMTOR"
                               << "TOR" << QStringList{"AMTORFEC", "GTOR"};
        QTest::newRow("no ADIF mode") << "SATELLITE"
                                      << "" << QStringList{};
        QTest::newRow("unknown") << "XYZ"
                                 << "" << QStringList{};
    }
    void submodes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, adif);
        QFETCH(QStringList, firstSubmodes);
        QCOMPARE(adifModeOf(mode), adif);
        const QStringList all = submodesOf(mode);
        // Only the leading submodes are checked, in order, so the list can grow at its end without
        // breaking the test.
        QCOMPARE(all.mid(0, firstSubmodes.size()), firstSubmodes);
        // An empty expected start means the whole list must be empty, not just its start.
        if (firstSubmodes.isEmpty())
            QVERIFY(all.isEmpty());
    }

    // Every mode of the vocabulary gets an answer; the submodes offered for
    // a PSK mode hold that mode itself.
    void vocabularyModes()
    {
        // Every mode in the vocabulary is asked, so a mode added there without submode data still
        // has to give a list with no empty entries.
        for (const QString &m : modeList())
            for (const QString &s : submodesOf(m))
                QVERIFY2(!s.isEmpty(), qPrintable(m));
        QVERIFY(submodesOf(u"PSK63").contains("PSK63"));
        QVERIFY(submodesOf(u"SSB/MOBILE").contains("USB"));
    }
};

// No window is needed here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRadioFields)
#include "test_radiofields.moc"
