// trafimig's window driven through its buttons, with the scripted interaction
// layer answering its task dialogs and file dialogs.
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "migrate/migration.h"
#include "migrate/samples.h"
#include "migrate/toolform.h"
#include "ui/interaction.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;
using namespace trafi::migrate;

namespace {
const QByteArray kDxcc = "F|France|27|14|48N|2E|EU|227\r\n"
                         "G|England|27|14|53N|1W|EU|223\r\n"
                         "EA8|Canary Isl.|36|33|28N|15W|AF|29\r\n"
                         "ZF|Cayman Isl.|11|8|19N|81W|NA|69\r\n"
                         "3D2|Fiji Isl.|56|32|18S|178E|OC|176\r\n"
                         "DL|Germany|28|14|51N|10E|EU|230\r\n";
}

// Each test function gets a fresh temporary directory, a fresh scripted interaction installed as
// the global UI, and a new form. Answers queued on m_ui before a click are what the dialogs raised
// by that click receive.
class TestToolForm : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Replaced by a new instance in every init. cleanup detaches it from the global UI with
    // SetUI(nullptr) only after the form is gone.
    ScriptedInteraction *m_ui = nullptr;
    // Reset in cleanup before SetUI(nullptr), so anything the form does while being destroyed
    // still runs with the scripted interaction installed.
    std::unique_ptr<TToolForm> m_form;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    // A missing or unreadable file gives an empty array, so a comparison fails instead of
    // throwing.
    QByteArray bytes(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Looks the button up by object name, so the names passed here must match the form's button
    // object names exactly.
    bool enabled(const char *button) const { return m_form->findChild<QPushButton *>(button)->isEnabled(); }
    // Matches on the title alone, over every text the scripted interaction recorded as shown since
    // its last clear().
    bool shownTitle(const QString &title) const
    {
        for (const ShownText &t : m_ui->shown)
            if (t.title == title)
                return true;
        return false;
    }

private slots:
    // Runs before every test function. Assigning a new QTemporaryDir destroys the previous one
    // together with its directory, so no file carries over between tests.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The DXCC list is written before the form is constructed, so it is in place whenever the
        // form reads it.
        QFile f(path("Dxcc.dta"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kDxcc);
        f.close();
        // Installed before the form exists, so even dialogs raised during construction go to the
        // script.
        m_ui = new ScriptedInteraction;
        SetUI(m_ui);
        m_form = std::make_unique<TToolForm>(m_dir->path());
    }
    void cleanup()
    {
        m_form.reset();
        SetUI(nullptr);
    }

    // On a fresh form only loading is possible on page one, and lights 0 and 5 both show Next, the
    // first step of each page.
    void startsOnPageOne()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("TRAFIMIG v1.0.0.12 (migration des données vers TRAFILOG v9.6a)"));
        QVERIFY(enabled("LoadBtn"));
        QVERIFY(!enabled("ModifBtn"));
        QVERIFY(!enabled("CorrectBtn"));
        QVERIFY(!enabled("ZeroBtn"));
        QVERIFY(!enabled("ErrorBtn"));
        QVERIFY(!enabled("SaveBtn"));
        QCOMPARE(m_form->light(0), TToolForm::Light::Next);
        QCOMPARE(m_form->light(1), TToolForm::Light::Off);
        QCOMPARE(m_form->light(5), TToolForm::Light::Next);
    }

    // Load, create and modify, correct; the save dialog cancelled discards
    // the new logbook with its report and resets the page.
    void pageOneWithSaveCancelled()
    {
        writeOldLogbook(path("CARNET.tfb"), sampleQsos());
        const QByteArray before = bytes("CARNET.tfb");
        m_ui->answerFile(path("CARNET.tfb"));
        m_form->LoadBtnClick();
        QCOMPARE(m_form->statusText(), QStringLiteral("Fichier chargé : ") + path("CARNET.tfb"));
        QCOMPARE(m_form->light(0), TToolForm::Light::Done);
        QCOMPARE(m_form->light(1), TToolForm::Light::Next);
        QVERIFY(enabled("ModifBtn"));
        QVERIFY(!enabled("LoadBtn"));

        // 100 is the answer that lets the modification go ahead; the Erreurs report it produces is
        // checked just after.
        m_ui->answerTask(100);
        m_form->ModifBtnClick();
        QVERIFY(shownTitle(QStringLiteral("Erreurs")));
        QCOMPARE(m_form->errorLines().size(), 3);
        QVERIFY(m_form->errorFlag());
        QVERIFY(enabled("SaveBtn"));
        QVERIFY(enabled("CorrectBtn"));
        QCOMPARE(m_form->light(2), TToolForm::Light::Done);
        QCOMPARE(m_form->light(3), TToolForm::Light::Next);
        // The converted table is already in the new layout in memory, but nothing is on disk yet:
        // no Tmp_ file, and CARNET.tfb is unchanged.
        QVERIFY(isLogbookLayout(m_form->table().Data()));
        QVERIFY(!QFile::exists(path("Tmp_CARNET.tfb")));
        QCOMPARE(bytes("CARNET.tfb"), before);
        QCOMPARE(m_form->findChild<QPlainTextEdit *>("ErrorMemo")->toPlainText(),
                 QStringLiteral("QSO no 4 - Pays manquant\nQSO no 5 - Pays introuvable dans la liste DXCC\n"
                                "QSO no 7 - Pays manquant"));

        m_ui->clear();
        m_ui->answerTask(100); // continue
        m_ui->answerTask(QMessageBox::Ok); // the report
        m_ui->answerTask(100); // save now
        m_form->CorrectBtnClick(); // no file chosen in the save dialog
        QVERIFY(shownTitle(QStringLiteral("Corrections effectuées")));
        QVERIFY(m_ui->wasShown(QStringLiteral("Ce fichier ne sera pas sauvegardé\nLa nouvelle base de données que "
                                              "vous avez créée ne sera pas sauvegardée")));
        QCOMPARE(m_ui->beeps.last(), Interaction::Beep::Warning);
        // After the refused save the page is back at its start: table closed, error list empty,
        // Save disabled, Load offered again.
        QVERIFY(!m_form->table().Active());
        QVERIFY(m_form->errorLines().isEmpty());
        QVERIFY(!enabled("SaveBtn"));
        QVERIFY(enabled("LoadBtn"));
        QCOMPARE(m_form->light(0), TToolForm::Light::Next);
        QCOMPARE(m_form->light(3), TToolForm::Light::Off);
        // Only the source is left, so neither the new logbook nor any temporary .tfb survived the
        // cancel.
        QCOMPARE(QDir(path("")).entryList({"*.tfb"}, QDir::Files), QStringList{"CARNET.tfb"});
    }

    void pageOneSaved()
    {
        // Same answers as the cancelled run, plus a file for the save dialog.
        writeOldLogbook(path("CARNET.tfb"), sampleQsos());
        m_ui->answerFile(path("CARNET.tfb"));
        m_form->LoadBtnClick();
        m_ui->answerTask(100);
        m_form->ModifBtnClick();
        m_ui->answerTask(100);
        m_ui->answerTask(QMessageBox::Ok);
        m_ui->answerTask(100);
        m_ui->answerFile(path("NOUVEAU.tfb"));
        m_form->CorrectBtnClick();
        // What trafilog's loader reads.
        TraficTable t;
        t.LoadFromFile(path("NOUVEAU.tfb"));
        checkLogbookLayout(t.Data());
        // Orders rows by QSO number, so RowAt(3) is QSO no 4. That is the QSO reported as missing
        // its country, yet it still receives the EA8 entry's code 29.
        t.SetIndexName(kByNumero);
        QCOMPARE(t.RecordCount(), 8);
        QCOMPARE(t.Record(t.RowAt(3)).AsString(QsoField::AdifCode), QStringLiteral("29"));
    }

    void logbookWithAdifCodeIsRefused()
    {
        // A logbook already in the current layout. Loading it is refused with a warning task
        // dialog that has an expandable "Pourquoi ?" part.
        TraficTable t;
        t.CreateLogbook(true);
        t.SaveToFile(path("NEW.tfb"));
        m_ui->answerFile(path("NEW.tfb"));
        m_form->LoadBtnClick();
        const TaskDialogInfo &shown = m_ui->tasks.last();
        QCOMPARE(shown.title, QStringLiteral("Attention"));
        QCOMPARE(shown.instruction, QStringLiteral("Base de données déjà été modifiée"));
        QCOMPARE(shown.expandCaption, QStringLiteral("Pourquoi ?"));
        QCOMPARE(m_ui->beeps.last(), Interaction::Beep::Warning);
        // The refusal leaves no table open, and the page stays on its first step.
        QVERIFY(!m_form->table().Active());
        QVERIFY(enabled("LoadBtn"));
        QVERIFY(!enabled("ModifBtn"));
    }

    void damagedLogbookIsRefused()
    {
        QFile f(path("BAD.tfb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Bytes that are not a logbook at all give a plain error message, not a task dialog.
        f.write("not a logbook");
        f.close();
        m_ui->answerFile(path("BAD.tfb"));
        m_form->LoadBtnClick();
        QCOMPARE(m_ui->last()->title, QStringLiteral("Erreur"));
        QCOMPARE(m_ui->last()->text, QStringLiteral("Erreur rencontrée!"));
        QVERIFY(enabled("LoadBtn"));
        QVERIFY(!enabled("ModifBtn"));
    }

    void pageTwoParadox()
    {
        // The task answer comes first, then the file the open dialog returns. The converted
        // logbook is written beside the .db under the same base name, here TRAFIC.tfb.
        QVERIFY(writeParadoxTable(path("TRAFIC.db"), sampleQsos()));
        m_ui->answerTask(100);
        m_ui->answerFile(path("TRAFIC.db"));
        m_form->ImportBtnClick();
        QVERIFY(QFile::exists(path("TRAFIC.tfb")));
        QCOMPARE(m_form->statusText(), QStringLiteral("Conversion DB->TFB terminée avec succès !"));
        QCOMPARE(m_form->errorLines().last(), QStringLiteral("Succès - Conversion de la base DB vers TFB effectuée"));
        QCOMPARE(m_form->light(5), TToolForm::Light::Done);
        QVERIFY(enabled("ZeroBtn"));
        QVERIFY(!enabled("ImportBtn"));
        // The next step, which marks light 6 done, offers light 7 and enables ErrorBtn.
        m_form->ZeroBtnClick();
        QCOMPARE(m_form->light(6), TToolForm::Light::Done);
        QCOMPARE(m_form->light(7), TToolForm::Light::Next);
        QVERIFY(enabled("ErrorBtn"));
        TraficTable t;
        t.LoadFromFile(path("TRAFIC.tfb"));
        checkLogbookLayout(t.Data());
        QCOMPARE(t.Record(t.RowAt(5)).AsString(QsoField::Indicatif), QStringLiteral("GØABC"));
        QCOMPARE(t.Record(t.RowAt(3)).AsString(QsoField::Iota), QStringLiteral("AF-004"));
    }

    void paradoxCancelledOrDamaged()
    {
        // With no file queued, the open dialog returns nothing, and the error list then holds that
        // single line.
        m_ui->answerTask(100);
        m_form->ImportBtnClick(); // open dialog cancelled
        QCOMPARE(m_form->errorLines(), QStringList{"Chargement annulé!"});
        QFile f(path("BAD.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("garbage");
        f.close();
        m_ui->answerTask(100);
        m_ui->answerFile(path("BAD.db"));
        // A .db of garbage sets the error flag and writes no .tfb beside it.
        m_form->ImportBtnClick();
        QCOMPARE(m_form->errorLines().last(), QStringLiteral("Erreur rencontrée lors du chargement du fichier!"));
        QVERIFY(m_form->errorFlag());
        QVERIFY(!QFile::exists(path("BAD.tfb")));
    }

    // CARNET.tfb is exported to CARNET.adi beside it, an old one replaced.
    void adifExportBesideTheLogbook()
    {
        // The logbook holds one QSO whose callsign has a slashed zero. A stale CARNET.adi
        // containing "old" is put in place to show the export replaces it.
        TraficTable t;
        t.CreateLogbook(true);
        t.AppendRecord({QVariant(), QStringLiteral("FØABC"), QDate(2024, 1, 2), QTime(10, 0), QStringLiteral("20m"),
                        QStringLiteral("CW")});
        t.SaveToFile(path("CARNET.tfb"));
        QFile old(path("CARNET.adi"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        m_ui->answerTask(100);
        m_ui->answerFile(path("CARNET.tfb"));
        // With choice 100 the export goes to CARNET.adi beside the chosen logbook. The slashed
        // zero is kept as one byte, so the length field still counts 5.
        m_form->ExportAdifBtnClick();
        const QByteArray adi = bytes("CARNET.adi");
        QVERIFY(adi.contains("Source: CARNET.tfb\r\n"));
        QVERIFY(adi.contains("<CALL:5>F\xD8" "ABC "));
    }

    void adifExportOtherChoicesWriteNothing_data()
    {
        // The two other choices of the export question.
        QTest::addColumn<int>("choice");
        QTest::newRow("sans zéro barré") << 101;
        QTest::newRow("abandonner") << 102;
    }
    void adifExportOtherChoicesWriteNothing()
    {
        // No file answer is queued. With either choice the last interaction must still be the task
        // dialog, meaning no file dialog followed, and no .adi exists.
        QFETCH(int, choice);
        m_ui->answerTask(choice);
        m_form->ExportAdifBtnClick();
        QCOMPARE(m_ui->last()->kind, QStringLiteral("task"));
        QVERIFY(QDir(path("")).entryList({"*.adi"}, QDir::Files).isEmpty());
    }

    void csvAndTextExports()
    {
        TraficTable t;
        t.CreateLogbook(true);
        // The values follow the record's field order. The sixteenth holds a comma, to check
        // quoting in the CSV.
        t.AppendRecord({QVariant(), QStringLiteral("G3ABC"), QDate(2024, 1, 2), QTime(10, 0), QStringLiteral("20m"),
                        QStringLiteral("SSB"), QString(), QString(), QString(), QString(), QString(), QString(),
                        QString(), QString(), QString(), QStringLiteral("Jean, Paris")});
        t.SaveToFile(path("LOG.tfb"));
        m_ui->answerFile(path("LOG.tfb"));
        // The output name comes from the input: LOG.tfb gives LOG.csv, and for text LOG.txt, in
        // the same directory.
        m_form->CSVBtnClick();
        QCOMPARE(m_form->statusText(), QStringLiteral("Exportation Texte (.csv) terminée de ") + path("LOG.csv"));
        m_ui->answerFile(path("LOG.tfb"));
        m_form->TXTBtnClick();
        QCOMPARE(m_form->statusText(), QStringLiteral("Exportation Texte (.txt) terminée de ") + path("LOG.txt"));
        QByteArray csv = bytes("LOG.csv");
        QVERIFY(csv.contains("\"Jean, Paris\""));
        // The text export is the CSV with every double quote removed, byte for byte.
        csv.replace('"', "");
        QCOMPARE(bytes("LOG.txt"), csv);
    }

    void adifImportSaved()
    {
        QFile f(path("in.adi"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<CALL:5>G3ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20M <MODE:3>SSB <EOR>\n"
                "<CALL:6>EA8ABC <QSO_DATE:8>20240102 <TIME_ON:4>1300 <BAND:3>40M <MODE:2>CW <EOR>\n");
        f.close();
        // Answers in the order the import asks: Yes to the opening question, the ADIF file, choice
        // 100, then the output logbook.
        m_ui->answerTask(QMessageBox::Yes);
        m_ui->answerFile(path("in.adi"));
        m_ui->answerTask(100);
        m_ui->answerFile(path("in.tfb"));
        m_form->ImportAdifBtnClick();
        QVERIFY(shownTitle(QStringLiteral("L'Importation est terminée")));
        TraficTable t;
        t.LoadFromFile(path("in.tfb"));
        checkLogbookLayout(t.Data());
        QCOMPARE(t.RecordCount(), 2);
        // The EA8ABC QSO gets its country from the DXCC list, since the ADIF records carry none.
        QCOMPARE(t.Record(t.RowAt(1)).AsString(QsoField::Pays_dxcc), QStringLiteral("Canary Isl."));
    }

    void errorListSaved()
    {
        // A cancelled import leaves exactly one error line to save.
        m_ui->answerTask(100);
        m_form->ImportBtnClick(); // "Chargement annulé!"
        m_ui->answerFile(path("erreurs.txt"));
        m_form->SaveBtnClick();
        // The list is saved with CRLF line ends and é as a single byte.
        QCOMPARE(bytes("erreurs.txt"), QByteArray("Chargement annul\xE9!\r\n"));
    }
};

// Widgets are built, so a full application object is needed.
QTEST_MAIN(TestToolForm)
#include "test_toolform.moc"
