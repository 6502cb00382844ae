/*
 * Exercises the GUI-free checks behind the entry dialogs: one validator per field for callsign,
 * date, time and report, checkAllFields, which turns a QsoFieldTexts into FieldFlags, and the
 * hints, status texts, icon and button state derived from those flags. Each *_data slot builds a
 * table of inputs and expected results, and the slot of the same name runs once per row. Several
 * rows pin down positions the checks do not read, such as date separators or the third report
 * character, so a stricter check would fail them. The message tests compare whole French texts,
 * with \r\n line breaks, which fixes both the wording and the order of the listed failures.
 */
#include "entry/fieldchecks.h"

#include <QtTest>

using namespace trafi;

// Slots come in pairs: each *_data builds the table that the slot of the same name reads row by
// row.
class TestFieldChecks : public QObject {
    Q_OBJECT
private slots:
    void callsign_data();
    void callsign();
    void date_data();
    void date();
    void time_data();
    void time();
    void report_data();
    void report();
    void reportByMode_data();
    void reportByMode();
    void refusedReportSaysWhatTheModeExpects();
    void bandAndMode();
    void checkAllStartsAfresh();
    void textsWhenAllValid();
    void textsListFailuresInOrder();
    void informationTextForEachField_data();
    void informationTextForEachField();
};

void TestFieldChecks::callsign_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // By these rows three characters is the minimum; "/", a plain 0 and Ø are accepted, while a
    // hyphen, a blank, lower case and the small ø are refused.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("F5 too short") << "F5" << false;
    QTest::newRow("F5A") << "F5A" << true;
    QTest::newRow("EA8/F5ABC") << "EA8/F5ABC" << true;
    QTest::newRow("3DØA") << QStringLiteral("3D\u00D8A") << true;
    QTest::newRow("plain zero") << "3D0A" << true;
    QTest::newRow("hyphen") << "F5-ABC" << false;
    QTest::newRow("blank") << "F5 ABC" << false;
    QTest::newRow("lower case") << "f5abc" << false;
    QTest::newRow("small ø") << QStringLiteral("3D\u00F8A") << false;
}

void TestFieldChecks::callsign()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(checkCallsign(text), ok);
}

void TestFieldChecks::date_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("31/12/2024") << "31/12/2024" << true;
    QTest::newRow("01/01/1999") << "01/01/1999" << true;
    // The day must be 01 to 31 and the month 01 to 12, but days are not matched to months (31/02
    // passes), the separators are not read, and of the year "2a24" fails where "20xx" passes.
    QTest::newRow("day 00") << "00/01/2024" << false;
    QTest::newRow("day 32") << "32/01/2024" << false;
    QTest::newRow("day 40") << "40/01/2024" << false;
    QTest::newRow("month 00") << "10/00/2024" << false;
    QTest::newRow("month 13") << "10/13/2024" << false;
    QTest::newRow("month 20") << "10/20/2024" << false;
    QTest::newRow("year letters") << "10/10/2a24" << false;
    QTest::newRow("separators not examined") << "10-10-2024" << true;
    QTest::newRow("last year digits not examined") << "10/10/20xx" << true;
    QTest::newRow("31 February passes") << "31/02/2024" << true;
    // A text shorter than the DD/MM/YYYY form fails.
    QTest::newRow("short") << "10/10/2" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFieldChecks::date()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(checkDateText(text), ok);
    // These two checkDate cases do not depend on the row and run with each one: a valid leap day
    // passes, and a null QDate fails.
    QVERIFY(checkDate(QDate(2024, 2, 29)));
    QVERIFY(!checkDate(QDate()));
}

void TestFieldChecks::time_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result"); // -1 no change, 0 refused, 1 accepted
    QTest::newRow("00:00") << "00:00" << 1;
    QTest::newRow("23:59") << "23:59" << 1;
    // Hours run from 00 to 23 and minutes from 00 to 59; unfilled mask places (_) and blanks are
    // refused, and the third character is not read.
    QTest::newRow("24:00") << "24:00" << 0;
    QTest::newRow("12:60") << "12:60" << 0;
    QTest::newRow("29:00") << "29:00" << 0;
    QTest::newRow("30:00") << "30:00" << 0;
    QTest::newRow("unfilled hour") << "1_:30" << 0;
    QTest::newRow("unfilled minute") << "12:3_" << 0;
    QTest::newRow("blank hour") << " 1:30" << 0;
    QTest::newRow("position 3 not examined") << "12x30" << 1;
    QTest::newRow("short") << "12:3" << 0;
    // Only the empty text gives no answer at all (std::nullopt), which the test maps to -1.
    QTest::newRow("empty: no change") << "" << -1;
}

void TestFieldChecks::time()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    const std::optional<bool> r = checkTime(text);
    QCOMPARE(r ? int(*r) : -1, result);
}

void TestFieldChecks::report_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // A report is read on its first two characters after trimming: readability 1 to 5 and strength
    // 1 to 9, so 05, 69 and 50 fail while 11 passes.
    QTest::newRow("59") << "59" << true;
    QTest::newRow("599") << "599" << true;
    QTest::newRow("11") << "11" << true;
    QTest::newRow("5 too short") << "5" << false;
    QTest::newRow("05 readability 0") << "05" << false;
    QTest::newRow("50 strength 0") << "50" << false;
    QTest::newRow("69 readability 6") << "69" << false;
    QTest::newRow("blanks around") << " 59 " << true;
    QTest::newRow("blank between") << "5 9" << false;
    QTest::newRow("third not examined") << "59x" << true;
    // Blanks alone trim to nothing and fail like the empty text.
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("empty") << "" << false;
}

void TestFieldChecks::report()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(checkReport(text), ok);
}

void TestFieldChecks::reportByMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("submode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // Data modes: dB from -50 to +50, signed or not, and the RST form still.
    for (const char *mode : {"FT8", "FT4", "JT65", "JT9", "MSK144", "Q65", "PSK31", "PSK63", "RTTY", "MFSK",
                             "OLIVIA", "PACKET", "ft8"}) {
        // Each data mode gets a dB row and an RST row; the lower-case "ft8" shows that the mode is
        // matched regardless of case.
        QTest::newRow(qPrintable(QStringLiteral("%1 -10").arg(mode))) << mode << "" << "-10" << true;
        QTest::newRow(qPrintable(QStringLiteral("%1 599").arg(mode))) << mode << "" << "599" << true;
    }
    QTest::newRow("FT8 +05") << "FT8" << "" << "+05" << true;
    QTest::newRow("FT8 -3") << "FT8" << "" << "-3" << true;
    QTest::newRow("FT8 +5") << "FT8" << "" << "+5" << true;
    QTest::newRow("FT8 00") << "FT8" << "" << "00" << true;
    // The limits are inclusive, -50 and +50 pass while -51 and +51 fail; the sign is optional, but
    // there may be only one and only in front.
    QTest::newRow("FT8 -50 edge") << "FT8" << "" << "-50" << true;
    QTest::newRow("FT8 +50 edge") << "FT8" << "" << "+50" << true;
    QTest::newRow("FT8 -51") << "FT8" << "" << "-51" << false;
    QTest::newRow("FT8 +51") << "FT8" << "" << "+51" << false;
    QTest::newRow("FT8 sign only") << "FT8" << "" << "-" << false;
    QTest::newRow("FT8 two signs") << "FT8" << "" << "--1" << false;
    QTest::newRow("FT8 sign after") << "FT8" << "" << "10-" << false;
    QTest::newRow("FT8 -100") << "FT8" << "" << "-100" << false;
    QTest::newRow("FT8 empty") << "FT8" << "" << "" << false;
    QTest::newRow("FT8 blanks around") << "FT8" << "" << " -7 " << true;
    // A 9.7 record: MFSK with its submode.
    QTest::newRow("MFSK+FT4 -12") << "MFSK" << "FT4" << "-12" << true;
    // Phone and CW keep the RST rule.
    for (const char *mode : {"SSB", "CW", "FM", "AM", "CW/QRP", "SSB/MOBILE", "SSTV", "QRP", ""}) {
        // The empty mode follows the RST rule too, so a report in dB is refused until a data mode
        // is chosen.
        QTest::newRow(qPrintable(QStringLiteral("%1 -10").arg(mode))) << mode << "" << "-10" << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 59").arg(mode))) << mode << "" << "59" << true;
    }
    QTest::newRow("SSB +05") << "SSB" << "" << "+05" << false;
    QTest::newRow("CW 10") << "CW" << "" << "10" << false;
    // The mode decides: an SSB record with a stray data submode stays phone.
    QTest::newRow("SSB+FT4 -12") << "SSB" << "FT4" << "-12" << false;
}

void TestFieldChecks::reportByMode()
{
    QFETCH(QString, mode);
    QFETCH(QString, submode);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    // The three-argument check is compared with checkAllFields given the same text for both
    // reports, so the two paths must agree row by row.
    QCOMPARE(checkReport(text, mode, submode), ok);
    QsoFieldTexts t;
    t.mode = mode;
    t.submode = submode;
    t.rstGiven = text;
    t.rstReceived = text;
    const FieldFlags f = checkAllFields(t);
    QCOMPARE(f[CheckedField::RstGiven], ok);
    QCOMPARE(f[CheckedField::RstReceived], ok);
}

void TestFieldChecks::refusedReportSaysWhatTheModeExpects()
{
    // Every field is valid but the received report, so the information text holds only that
    // field's lines.
    FieldFlags flags;
    for (bool &b : flags.flag)
        b = true;
    flags[CheckedField::RstReceived] = false;
    // The mode is shown upper-cased, "ft8" as FT8; for SSB the dB line gives way to the RST form.
    QCOMPARE(informationText(flags, u"ft8"),
             QStringLiteral("L'enregistrement est impossible pour les raisons suivantes :"
                            "\r\n- Le RST reçu n'est pas correct ou le champ est vide."
                            "\r\n- En FT8, il est en dB, de -50 à +50 (par exemple -10 ou +05), ou du format 599."
                            "\r\n- Assurez vous qu'il n'y ait pas d'espaces."));
    QCOMPARE(informationText(flags, u"SSB"),
             QStringLiteral("L'enregistrement est impossible pour les raisons suivantes :"
                            "\r\n- Le RST reçu n'est pas correct ou le champ est vide."
                            "\r\n- Vérifiez qu'il est du format 59 ou 599."
                            "\r\n- Assurez vous qu'il n'y ait pas d'espaces."));
}

void TestFieldChecks::bandAndMode()
{
    // Band and mode only need to be non-empty; "toto" passes as a band.
    QVERIFY(checkBand(u"20 m"));
    QVERIFY(checkBand(u"toto"));
    QVERIFY(!checkBand(u""));
    QVERIFY(checkMode(u"FT8"));
    QVERIFY(!checkMode(u""));
}

void TestFieldChecks::checkAllStartsAfresh()
{
    // All seven values are valid, so the save button is enabled.
    QsoFieldTexts t{"F5ABC", "59", "599", QDate(2024, 5, 1), "12:34", "20m", "SSB"};
    FieldFlags f = checkAllFields(t);
    QVERIFY(f.allValid());
    QVERIFY(saveButtonState(f).enabled);
    t.callsign = "F5";
    // An empty time makes the Time flag false here, unlike checkTime, which gives no answer for an
    // empty text.
    t.time.clear();
    // The flags are recomputed from the texts: only the two fields changed fail, and the rest stay
    // valid.
    f = checkAllFields(t);
    QVERIFY(!f[CheckedField::Callsign]);
    QVERIFY(!f[CheckedField::Time]);
    QVERIFY(f[CheckedField::Date] && f[CheckedField::RstGiven] && f[CheckedField::Band]);
    const SaveButtonState s = saveButtonState(f);
    QVERIFY(!s.enabled);
    // statusIcon is 0 while any field fails and 1 when all pass, and the button state carries the
    // same hint that saveButtonHint gives.
    QCOMPARE(s.statusIcon, 0);
    QCOMPARE(s.saveHint, saveButtonHint(f));
}

void TestFieldChecks::textsWhenAllValid()
{
    FieldFlags flags;
    for (bool &b : flags.flag)
        b = true;
    QVERIFY(flags.allValid());
    QCOMPARE(saveButtonHint(flags), QStringLiteral("Enregistrement de ce QSO\r\ndans le carnet de trafic."));
    QCOMPARE(statusMessage(flags), QStringLiteral("D'accord pour saisir ce QSO !"));
    QCOMPARE(statusIcon(flags), 1);
    QCOMPARE(infoButtonHint(flags), QStringLiteral("Pas de problème pour saisir ce QSO"));
    QCOMPARE(informationText(flags),
             QStringLiteral("Vous pouvez saisir ce QSO...\r\nToutes les données semblent correctes."));
    QCOMPARE(informationTitle(), QStringLiteral("Information sur la saisie"));
    QCOMPARE(saveButtonCaption(), QStringLiteral("Saisir ce QSO"));
}

void TestFieldChecks::textsListFailuresInOrder()
{
    FieldFlags flags; // all false
    QVERIFY(!flags.allValid());
    QCOMPARE(statusMessage(flags), QStringLiteral("Certains champs ne sont pas correctement renseignés !"));
    QCOMPARE(statusIcon(flags), 0);
    QCOMPARE(infoButtonHint(flags), QStringLiteral("Cliquez pour plus d'information"));
    // Failing fields are listed in a fixed order: callsign, date, time, given report, received
    // report, band, mode.
    QCOMPARE(saveButtonHint(flags),
             QStringLiteral("Enregistrement impossible pour l'instant!\r\nVérifiez les champs suivants :"
                            "\r\n- l'indicatif\r\n- la date du QSO\r\n- l'heure du QSO\r\n- le RST donné"
                            "\r\n- le RST reçu\r\n- la bande ou la fréquence\r\n- le mode de trafic"));
    for (bool &b : flags.flag)
        b = true;
    flags[CheckedField::RstReceived] = false;
    flags[CheckedField::Callsign] = false;
    // With only the callsign and the received report failing, only those two are listed, the
    // callsign first, although its flag was cleared second.
    QCOMPARE(saveButtonHint(flags),
             QStringLiteral("Enregistrement impossible pour l'instant!\r\nVérifiez les champs suivants :"
                            "\r\n- l'indicatif\r\n- le RST reçu"));
    // Without a mode, the received report's lines give the RST form.
    QCOMPARE(informationText(flags),
             QStringLiteral("L'enregistrement est impossible pour les raisons suivantes :"
                            "\r\n- L'indicatif est trop court ou le champ est vide."
                            "\r\n- Il contient peut-être des caractères non autorisés."
                            "\r\n- Le RST reçu n'est pas correct ou le champ est vide."
                            "\r\n- Vérifiez qu'il est du format 59 ou 599."
                            "\r\n- Assurez vous qu'il n'y ait pas d'espaces."));
}

void TestFieldChecks::informationTextForEachField_data()
{
    // Each row fails its field alone, indexing flag by the enum value, and expects that field's
    // lines after the common heading.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("lines");
    QTest::newRow("date")
        << int(CheckedField::Date)
        << QStringLiteral("- La date n'est pas correcte ou le champ est vide.\r\n- Le format accepté est JJ/MM/AAAA.");
    QTest::newRow("time")
        << int(CheckedField::Time)
        << QStringLiteral("- L'heure n'est pas correcte ou le champ est vide.\r\n- Le format accepté est HH:MM.");
    QTest::newRow("rst given") << int(CheckedField::RstGiven)
                               << QStringLiteral(
                                      "- Le RST donné n'est pas correct ou le champ est vide.\r\n- Vérifiez qu'il est "
                                      "du format 59 ou 599.\r\n- Assurez vous qu'il n'y ait pas d'espaces.");
    // Band and mode failures take a single line, with no format hint.
    QTest::newRow("band") << int(CheckedField::Band)
                          << QStringLiteral("- La bande ou la fréquence ne sont pas corrects ou le champ est vide.");
    QTest::newRow("mode") << int(CheckedField::Mode)
                          << QStringLiteral("- Le mode de trafic n'est pas correct ou le champ est vide.");
}

void TestFieldChecks::informationTextForEachField()
{
    QFETCH(int, field);
    QFETCH(QString, lines);
    FieldFlags flags;
    for (bool &b : flags.flag)
        b = true;
    flags.flag[field] = false;
    QCOMPARE(informationText(flags),
             QStringLiteral("L'enregistrement est impossible pour les raisons suivantes :\r\n") + lines);
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFieldChecks)
#include "test_fieldchecks.moc"
