/*
 * Tests the setup dialog, which edits entry options and the station description and writes them to
 * the settings store on acceptance. Each test builds a TSetupForm, calls CreateForm to fill its
 * widgets from DefaultData and Settings, drives the widgets by object name, then checks the stored
 * keys, the live options in DefaultData and State, and any message recorded by the scripted UI.
 * init resets the settings, the defaults and the UI before every test, so each test starts from a
 * fresh installation. The last test opens the dialog through the main window's configuration
 * action and checks the defaults-changed notification.
 */
#include "common/apptestutil.h"

#include "app/mainform.h"
#include "app/setupform.h"
#include "ui/duplicateminutes.h"
#include "geo/locator.h"
#include "common/widgets.h"
#include "logbook/filelife.h"
#include "ui/mainmessage.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace trafi;
using namespace trafi::testing;

class TestSetupForm : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    ScriptedInteraction *ui = nullptr;


    // Every key the dialog stores.
    static QStringList storedKeys()
    {
        // Reads the underlying store directly rather than through Settings, so any key the dialog
        // wrote, in any group, shows up in the list.
        QSettings raw("Norvane Software", "TRAFILOG");
        return raw.allKeys();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Points every Settings instance at the temporary folder, keeping the tests away from the
        // user's real configuration.
        Settings::useFolder(m_tmp.filePath("settings"));
    }
    void init()
    {
        // Wiping settings and defaults here lets each test assume a first run, such as the QX0AA
        // callsign and the 20m band.
        clearSettings();
        DefaultData() = TDefaultData{};
        // Message boxes and dialogs go to the scripted interaction, which records them in
        // ui->shown instead of blocking the test.
        ui = scriptedUI();
    }
    void cleanup() { SetUI(nullptr); }

    // Enter in a field of either page stores and closes; Escape abandons.
    void enterSavesEscapeAbandons_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("stored");
        // Each row names a line edit, the key pressed in it and whether the dialog should have
        // stored; the fields cover both pages and both Enter keys.
        QTest::newRow("report, Enter") << "RSTLuiEdit" << int(Qt::Key_Return) << true;
        QTest::newRow("phrase, keypad Enter") << "Phrase2" << int(Qt::Key_Enter) << true;
        QTest::newRow("longitude on Station, Enter") << "LNGEdit" << int(Qt::Key_Return) << true;
        QTest::newRow("report, Escape") << "RSTLuiEdit" << int(Qt::Key_Escape) << false;
        QTest::newRow("locator on Station, Escape") << "LOCEdit" << int(Qt::Key_Escape) << false;
    }
    void enterSavesEscapeAbandons()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(bool, stored);
        TSetupForm f;
        f.CreateForm();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *edit = child<QLineEdit>(f, qPrintable(field));
        auto *pages = child<QTabWidget>(f, "PageControl");
        // A field that lies inside GeoTab is reached by switching to page 1, the station page; any
        // other field sits on page 0.
        pages->setCurrentIndex(edit->window() == &f && child<QWidget>(f, "GeoTab")->isAncestorOf(edit) ? 1 : 0);
        edit->setFocus();
        // Selecting all first makes the typed "579" replace the field's current text instead of
        // adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, "579");
        QTest::keyClick(edit, Qt::Key(key));
        // Both keys close the dialog; only the result code and the stored flag tell acceptance
        // from abandonment.
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), stored ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(f.stored(), stored);
        // Saisie/Bande is written by every store, so its presence shows whether the whole store
        // ran.
        QCOMPARE(Settings().contains("Saisie", "Bande"), stored);
    }

    // Coordinates read back as typed, without the binary noise of long decimals.
    void coordinateText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << 44.73 << "44.73";
        QTest::newRow("six decimals") << 43.681358 << "43.681358";
        // A double carrying representation noise past the sixth decimal still prints as the six
        // digits typed.
        QTest::newRow("noise cut") << 43.68135800000013 << "43.681358";
        QTest::newRow("negative") << -1.04 << "-1.04";
        QTest::newRow("whole") << 2.0 << "2";
        // A tiny negative value rounds to zero and prints as "0", with no minus sign and no
        // decimals.
        QTest::newRow("zero") << -0.0000001 << "0";
    }
    void coordinateText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // The double is widened to long double because CoordinateText takes the extended type used
        // for station coordinates.
        QCOMPARE(CoordinateText((long double)value), text);
    }

    void fillsFromOptionsAndStation()
    {
        Settings s;
        // Coordinates are written as extended values, the same type the dialog reads back into
        // LNGEdit and LATEdit.
        s.writeExtended("Station", "Longitude", -1.04L);
        s.writeExtended("Station", "Latitude", 44.73L);
        s.writeString("Station", "Locator", "IN94LR");
        DefaultData().SPA = 10;
        DefaultData().SSV = false;
        TSetupForm f;
        f.CreateForm();
        QCOMPARE(child<QComboBox>(f, "QRGCombo")->currentText(), QString("20m"));
        // The band list holds 26 entries and the mode list 33; a change to either table changes
        // these counts.
        QCOMPARE(child<QComboBox>(f, "QRGCombo")->count(), 26);
        QCOMPARE(child<QComboBox>(f, "ModeCombo")->count(), 33);
        QCOMPARE(child<QLineEdit>(f, "CallSignEdit")->text(), QString("QX0AA")); // fresh installation
        QCOMPARE(child<QLineEdit>(f, "LNGEdit")->text(), QString("-1.04"));
        QCOMPARE(child<QLineEdit>(f, "LATEdit")->text(), QString("44.73"));
        QCOMPARE(child<QLineEdit>(f, "UpdateSiteEdit")->text(), QString());
        QCOMPARE(child<QSpinBox>(f, "PowerSpin")->value(), 100);
        QCOMPARE(child<QSpinBox>(f, "AngleSpin")->value(), 5);
        QCOMPARE(child<QSpinBox>(f, "MINEdit")->value(), 10); // stored 10 shown as it is
        QVERIFY(child<QLineEdit>(f, "RSTLuiEdit")->maxLength() == 3);
        QVERIFY(child<QLineEdit>(f, "Phrase1")->maxLength() == 60);
        // Backup unticked: drive and folder hidden; auto save off: minutes hidden.
        QVERIFY(child<QWidget>(f, "DrvCboBox")->isHidden());
        QVERIFY(child<QWidget>(f, "DirListBox")->isHidden());
        QVERIFY(child<QWidget>(f, "MINEdit")->isHidden());
        child<QCheckBox>(f, "CheckBox4")->click();
        QVERIFY(!child<QWidget>(f, "DirListBox")->isHidden());
    }

    void abandonStoresNothing()
    {
        TSetupForm f;
        f.CreateForm();
        child<QLineEdit>(f, "LNGEdit")->setText("-1.04");
        child<QLineEdit>(f, "LATEdit")->setText("44.73");
        // The locator button fills LOCEdit from the typed coordinates, -1.04 and 44.73 giving
        // IN94LR.
        child<QPushButton>(f, "LOCBtn")->click();
        QCOMPARE(child<QLineEdit>(f, "LOCEdit")->text(), QString("IN94LR"));
        child<QComboBox>(f, "QRGCombo")->setCurrentText("40m");
        child<QPushButton>(f, "CancelBtn")->click();
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QVERIFY(!f.stored());
        // Cancel leaves the store empty even though the form computed a locator and a new band was
        // picked.
        QCOMPARE(storedKeys(), QStringList());
        // The live options keep the default band, so abandoning changes neither the store nor the
        // defaults.
        QCOMPARE(DefaultData().band, QString("20m"));
    }

    void locatorButton_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lng");
        QTest::addColumn<QString>("locator");
        QTest::newRow("Arcachon") << "44.73" << "-1.04" << "IN94LR";
        // Surrounding blanks and a space after the minus sign are ignored; a decimal comma or an
        // empty field is refused.
        QTest::newRow("blanks") << " 44.73 " << "- 1.04" << "IN94LR";
        QTest::newRow("comma") << "44,73" << "-1.04" << "";
        QTest::newRow("empty") << "" << "-1.04" << "";
    }
    void locatorButton()
    {
        QFETCH(QString, lat);
        QFETCH(QString, lng);
        QFETCH(QString, locator);
        TSetupForm f;
        f.CreateForm();
        // LOCEdit is seeded with JN03 so a refused conversion can be seen to leave the field
        // untouched.
        child<QLineEdit>(f, "LOCEdit")->setText("JN03");
        child<QLineEdit>(f, "LATEdit")->setText(lat);
        child<QLineEdit>(f, "LNGEdit")->setText(lng);
        child<QPushButton>(f, "LOCBtn")->click();
        if (locator.isEmpty()) {
            QCOMPARE(child<QLineEdit>(f, "LOCEdit")->text(), QString("JN03"));
            // A refused coordinate brings up a single warning and no locator.
            QCOMPARE(ui->last()->text, QString("Erreur probable de coordonnées..."));
            QCOMPARE(ui->last()->title, QString("Erreur !"));
            QCOMPARE(ui->last()->icon, MsgIcon::Warning);
        } else {
            QCOMPARE(child<QLineEdit>(f, "LOCEdit")->text(), locator);
            QVERIFY(ui->shown.isEmpty());
        }
    }

    void storesEverythingInOrder()
    {
        TSetupForm f;
        f.CreateForm();
        child<QComboBox>(f, "QRGCombo")->setCurrentText("40m");
        child<QComboBox>(f, "ModeCombo")->setCurrentText("FT8"); // typed text is accepted
        child<QRadioButton>(f, "TempsDiffereRadio")->setChecked(true);
        child<QCheckBox>(f, "CheckBox5")->click();
        child<QSpinBox>(f, "MINEdit")->setValue(20);
        // The duplicate window starts at 10 minutes on a fresh installation.
        QCOMPARE(child<QSpinBox>(f, "DoublonSpin")->value(), 10);
        child<QSpinBox>(f, "DoublonSpin")->setValue(5);
        // The leading blank in the longitude and the space inside the locator are both removed
        // before storing.
        child<QLineEdit>(f, "LNGEdit")->setText(" -1.04");
        child<QLineEdit>(f, "LATEdit")->setText("44.73");
        child<QLineEdit>(f, "LOCEdit")->setText("IN94 LR");
        child<QSpinBox>(f, "PowerSpin")->setValue(400);
        child<QLineEdit>(f, "UpdateSiteEdit")->setText(" https://example.org/trafilog/ ");
        // A real folder is given so the save folder check passes and the store runs to its end.
        f.setSaveFolder(m_tmp.path());
        child<QPushButton>(f, "OkBtn2")->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QVERIFY(ui->shown.isEmpty());
        Settings s;
        QCOMPARE(s.readString("Saisie", "Bande", ""), QString("40m"));
        QCOMPARE(s.readString("Saisie", "Mode", ""), QString("FT8"));
        QCOMPARE(s.readBool("Saisie", "TempsReel", true), false);
        QCOMPARE(s.readBool("Divers", "AutoSave", false), true);
        QCOMPARE(s.readInteger("Divers", "SaveInterval", 0), 20);
        QCOMPARE(s.readInteger("Divers", "DoublonMinutes", 0), 5);
        QCOMPARE(DuplicateMinutes(), 5);
        // The save folder is stored as an absolute path with native separators.
        QCOMPARE(s.readString("Saisie", "SaveDir", ""), QDir::toNativeSeparators(QDir(m_tmp.path()).absolutePath()));
        // Exact comparison holds because " -1.04" parses to the same long double literal.
        QVERIFY(s.readExtended("Station", "Longitude") == -1.04L);
        QVERIFY(s.readExtended("Station", "Latitude") == 44.73L);
        QCOMPARE(s.readString("Station", "Locator", ""), QString("IN94LR"));
        QCOMPARE(s.readInteger("Station", "Power", 0), 400);
        // MinAngle is stored from AngleSpin, whose default is 5, although it was never touched.
        QCOMPARE(s.readInteger("Station", "MinAngle", 0), 5);
        QCOMPARE(s.readString("Divers", "UpdateSite", ""), QString("https://example.org/trafilog/"));
        // The options follow at once.
        QCOMPARE(DefaultData().TPR, false);
        QCOMPARE(DefaultData().band, QString("40m"));
        // SPA takes the 20 minutes entered in MINEdit, the same value stored as SaveInterval.
        QCOMPARE(DefaultData().SPA, qint16(20));
        QVERIFY(State().Latitude == 44.73L);
    }

    // With only a locator on the station page, the program places the station
    // in its subsquare (not at 0N 0E); coordinates typed win over it.
    void stationPositionFromTheLocator_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lng");
        QTest::addColumn<QString>("locator");
        QTest::addColumn<double>("usedLat");
        QTest::addColumn<double>("usedLng");
        // IN94LR's subsquare centre: latitude 40 + 4 + 17 x 2.5' + 1.25' = 44 + 43.75/60, about
        // 44.7292; longitude -20 + 18 + 11 x 5' + 2.5' = -2 + 57.5/60, about -1.0417.
        QTest::newRow("locator only") << "0" << "0" << "IN94LR" << 44.0 + 17.5 * 2.5 / 60 << -2.0 + 11.5 * 5 / 60;
        // Emptied or blank coordinate fields count as no coordinates, and a lower case locator is
        // accepted.
        QTest::newRow("locator only, coordinates emptied")
            << "" << " " << "in94lr" << 44.0 + 17.5 * 2.5 / 60 << -2.0 + 11.5 * 5 / 60;
        QTest::newRow("coordinates only") << "48.85" << "2.35" << "" << 48.85 << 2.35;
        // When coordinates are typed they are used as they are and the locator is ignored for the
        // position.
        QTest::newRow("both") << "48.85" << "2.35" << "IN94LR" << 48.85 << 2.35;
    }
    void stationPositionFromTheLocator()
    {
        QFETCH(QString, lat);
        QFETCH(QString, lng);
        QFETCH(QString, locator);
        QFETCH(double, usedLat);
        QFETCH(double, usedLng);
        {
            TSetupForm f;
            f.CreateForm();
            child<QLineEdit>(f, "LATEdit")->setText(lat);
            child<QLineEdit>(f, "LNGEdit")->setText(lng);
            child<QLineEdit>(f, "LOCEdit")->setText(locator);
            f.setSaveFolder(m_tmp.path());
            child<QPushButton>(f, "OkBtn2")->click();
            QCOMPARE(f.result(), int(QDialog::Accepted));
        }
        QVERIFY(std::fabs(double(State().Latitude) - usedLat) < 1e-9);
        QVERIFY(std::fabs(double(State().Longitude) - usedLng) < 1e-9);
        // What was typed is stored as typed: the derived position is the program's use of it.
        QVERIFY(Settings().readExtended("Station", "Latitude") == ParseCoordinate(lat).value_or(0));
    }

    // The station page names the station: callsign and operator in upper case
    // with slashed zeros as typed, first and last name; an emptied callsign
    // keeps the stored one.
    void stationIdentity()
    {
        Settings().writeString("Station", "CallSign", "F6AAA");
        TSetupForm f;
        f.CreateForm();
        // showStationPage opens the dialog on tab 1.
        f.showStationPage();
        QCOMPARE(child<QTabWidget>(f, "PageControl")->currentIndex(), 1);
        QCOMPARE(child<QLineEdit>(f, "CallSignEdit")->text(), QString("F6AAA"));
        auto *op = child<QLineEdit>(f, "OperatorEdit");
        op->setFocus();
        QTest::keyClicks(op, "f40abc");
        // Keystrokes are upper-cased and each typed zero becomes U+00D8, so "f40abc" reads F4ØABC.
        QCOMPARE(op->text(), QStringLiteral("F4\u00D8ABC"));
        child<QLineEdit>(f, "PrenomEdit")->setText(" Jean ");
        child<QLineEdit>(f, "NomEdit")->setText("Dupont");
        child<QLineEdit>(f, "CallSignEdit")->clear();
        child<QPushButton>(f, "OkBtn2")->click();
        Settings s;
        // The callsign field was emptied before OK, so the stored F6AAA remains.
        QCOMPARE(s.readString("Station", "CallSign", ""), QString("F6AAA"));
        QCOMPARE(s.readString("Station", "Operator", ""), QStringLiteral("F4\u00D8ABC"));
        QCOMPARE(s.readString("Station", "Prenom", ""), QString("Jean"));
        QCOMPARE(s.readString("Station", "Nom", ""), QString("Dupont"));

        TSetupForm g;
        g.CreateForm();
        auto *call = child<QLineEdit>(g, "CallSignEdit");
        call->clear();
        call->setFocus();
        QTest::keyClicks(call, "f5xyz/p");
        // OkBtn, the other page's button, stores the same way as OkBtn2; the slash in the callsign
        // is kept and letters are upper-cased.
        child<QPushButton>(g, "OkBtn")->click();
        QCOMPARE(Settings().readString("Station", "CallSign", ""), QString("F5XYZ/P"));
    }

    void hiddenFolderIsStillStored()
    {
        // An old Windows-style folder is set as the default to check how the form resolves it.
        DefaultData().DIR = "C:\\Windows\\Temp";
        TSetupForm f;
        f.CreateForm();
        child<QCheckBox>(f, "CheckBox4")->click(); // untick
        QVERIFY(child<QWidget>(f, "DirListBox")->isHidden());
        // The old Windows default shows (and is stored) as the folder really used.
        QCOMPARE(child<QLabel>(f, "DirLabel")->text(), QDir::toNativeSeparators(resolveBackupDir(DefaultData().DIR)));
        child<QPushButton>(f, "OkBtn")->click();
        // After resolution the folder stored is the default backup folder, even though the backup
        // option was unticked.
        QCOMPARE(Settings().readString("Saisie", "SaveDir", ""), QDir::toNativeSeparators(defaultBackupDir()));
        QCOMPARE(Settings().readBool("Saisie", "SecSave", true), false);
    }

    void decimalCommaStopsAtLongitude()
    {
        TSetupForm f;
        f.CreateForm();
        child<QComboBox>(f, "QRGCombo")->setCurrentText("15m");
        child<QLineEdit>(f, "Phrase2")->setText("Merci pour le QSO");
        child<QCheckBox>(f, "CheckBox3")->click();
        // The decimal comma is refused only when the longitude is parsed, which comes after the
        // entry, print and miscellaneous keys.
        child<QLineEdit>(f, "LNGEdit")->setText("-1,04");
        child<QLineEdit>(f, "LATEdit")->setText("44.73");
        child<QLineEdit>(f, "LOCEdit")->setText("IN94LR");
        child<QPushButton>(f, "OkBtn")->click();
        // Despite the failure the dialog is accepted and closes, after one warning.
        QCOMPARE(f.result(), int(QDialog::Accepted)); // closes in every case
        QCOMPARE(ui->shown.size(), 1);
        QCOMPARE(ui->last()->text, QString("Erreur en écrivant les données dans la base de registre !"));
        QCOMPARE(ui->last()->title, QString("Attention !"));
        Settings s;
        QCOMPARE(s.readString("Saisie", "Bande", ""), QString("15m"));
        QCOMPARE(s.readString("Impression", "Phr2", ""), QString("Merci pour le QSO"));
        QCOMPARE(s.readBool("Saisie", "KeepRep", true), false);
        QVERIFY(s.contains("Divers", "SaveInterval"));
        // None of the station keys is written once the longitude is refused, including Power and
        // MinAngle, which come after it.
        for (const char *k : {"Longitude", "Latitude", "Locator", "Power", "MinAngle"})
            QVERIFY2(!s.contains("Station", k), k);
    }

    void writeFailureStopsTheSequence()
    {
        TSetupForm f;
        f.CreateForm();
        // Makes every settings write fail, so the store stops at its first key with a warning.
        Settings::setWriteFailure(true);
        child<QPushButton>(f, "OkBtn")->click();
        QCOMPARE(ui->last()->text, QString("Erreur en écrivant les données dans la base de registre !"));
        // The failure flag is reset before the check so that later tests can write again.
        Settings::setWriteFailure(false);
        QCOMPARE(storedKeys(), QStringList());
    }

    void optionsCommandHandsNewDefaultsToEntryDialogs()
    {
        QTemporaryDir prog;
        // Builds a program folder that the main window can start from.
        makeProgramDir(prog.path(), true, true);
        TMAIN m;
        int takeOvers = 0;
        // Counts each notification that the defaults changed.
        connect(MainMessenger::instance(), &MainMessenger::defaultsChanged, this, [&] { ++takeOvers; });
        // With no scripted answer the dialog closes without acceptance, and only its title is
        // recorded.
        m.action("ActionConfig")->trigger(); // closed without a choice
        QCOMPARE(ui->last()->title, QString("Configuration"));
        QCOMPARE(takeOvers, 0);
        // The scripted answer picks deferred entry and accepts through OkBtn.
        ui->answerDialog([](QDialog *d) {
            d->findChild<QRadioButton *>("TempsDiffereRadio")->setChecked(true);
            d->findChild<QPushButton *>("OkBtn")->click();
            return -1;
        });
        m.action("ActionConfig")->trigger();
        // Acceptance sends exactly one notification, and the new deferred-entry choice appears in
        // DefaultData at once.
        QCOMPARE(takeOvers, 1);
        QCOMPARE(DefaultData().TPR, false);
    }
};

QTEST_MAIN(TestSetupForm)
#include "test_setupform.moc"
