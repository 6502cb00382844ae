// trafilog's ADIF commands driven through the scripted interaction layer, and
// the round trip export -> import into an empty logbook.
#include "adif/adifcommands.h"
#include "adif/adiftable.h"
#include "adif/adx.h"
#include "adif/logbookupgrade.h"
#include "logbook/tfbfile.h"
#include "ui/duplicateminutes.h"
#include "ui/interaction.h"
#include "ui/msgform.h"
#include "ui/mainmessage.h"
#include "ui/shellregistry.h"
#include "dxcc/dxcclist.h"
#include "entry/references.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "common/resourcelimits.h"

using namespace trafi;
using namespace trafi::adif;

namespace {

// The DXCC list parsed in init(). importIntoOpenLogbook reads this Canary Isl. row's zones back as
// 36 ITU, 33 CQ and AF, and the France row gives code 227.
const QByteArray kDxcc = "F|France|27|14|48N|2E|EU|227\r\n"
                         "G|England|27|14|53N|1W|EU|223\r\n"
                         "EA8|Canary Isl.|36|33|28N|15W|AF|29\r\n"
                         "F\xD8|Test Zero|27|14|48N|2E|EU|999\r\n";

// Builds one row in the order AppendRecord takes. An invalid date or time becomes a null QVariant,
// which exportChoice expects as empty QSO_DATE and TIME_ON values. Index 12 holds "EU-005" and
// indexes 16 and 17 the first two flags, which roundTrip changes.
QVariantList qso(const QString &call, QDate date, QTime time, const QString &band,
                 const QString &mode, const QString &country, const QString &manager = {})
{
    return {QVariant(), call, date.isValid() ? QVariant(date) : QVariant(),
            time.isValid() ? QVariant(time) : QVariant(), band, mode, QStringLiteral("57"), QStringLiteral("59"),
            country, QStringLiteral("14"), QStringLiteral("27"), QStringLiteral("EU"),
            QStringLiteral("EU-005"), QString(), QStringLiteral("75"), manager, true, false,
            false, false, QStringLiteral("JN18EU"), false, false, 227};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable file reads as empty, so a comparison fails instead of the test stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY in a void helper returns only from the helper; the calling test goes on and fails
    // later on the missing content.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Each private slot is one test. QtTest runs init before and cleanup after each one, and a _data
// slot feeds rows to the slot of the same name.
class TestAdifCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void exportChoice_data();
    void exportChoice();
    void exportCancelledOrNotOverwritten();
    void exportStartsBesideTheLogbook();
    void exportUnwritableFileLosesNothing();
    void importIntoOpenLogbook();
    void importDeclined();
    void importTwiceOffersToSkip_data();
    void importTwiceOffersToSkip();
    void importSkipsJunkRecords();
    void importBadRecordKeepsEarlierQsos();
    void importHeaderNeverEnds();
    void importUtf8File();
    void importOutOfMemoryKeepsTheLogbook();
    void roundTrip();
    void registeredWithTheMainWindow();
    void exportQuestionPrefersPlainZeros();
    void importConvertsWhenTheFileNeedsIt_data();
    void importConvertsWhenTheFileNeedsIt();
    void adxExportAndImport();

private:
    AdifCommandContext context();
    QTemporaryDir m_dir;
    ScriptedInteraction *m_ui = nullptr;
    TraficTable m_table;
    DxccList m_dxcc;
    // Every sendToMain call as (code, value), in the order made.
    QList<QPair<int, qint64>> m_sent;
};

void TestAdifCommands::init()
{
    // A fresh scripted layer for each test, so queued answers and recorded dialogs never carry
    // over.
    m_ui = new ScriptedInteraction;
    SetUI(m_ui);
    // Parsing must succeed with ADIF codes required, because the country lookups in every test go
    // through this list.
    QVERIFY(m_dxcc.parse(kDxcc, AdifCodeRule::Required));
    // Each test starts from an empty logbook; importDeclined relies on a count of 0.
    m_table.CreateLogbook();
    m_sent.clear();
}

void TestAdifCommands::cleanup()
{
    SetUI(nullptr);
    m_ui = nullptr;
    // The info forms the commands return are top-level windows. qobject_cast gives null for any
    // other widget, and deleting null does nothing.
    for (QWidget *w : QApplication::topLevelWidgets())
        delete qobject_cast<TMsgForm *>(w);
}

AdifCommandContext TestAdifCommands::context()
{
    AdifCommandContext ctx{*m_ui, m_table, m_dxcc};
    // The export path and the save dialog's start folder are derived from this logbook path.
    ctx.currentPath = m_dir.filePath(QStringLiteral("Carnet.tfb"));
    ctx.currentName = QStringLiteral("Carnet.tfb");
    ctx.programDir = m_dir.path();
    // A fixed day, so the export header reads "Date: 01/05/2024".
    ctx.today = QDate(2024, 5, 1);
    ctx.sendToMain = [this](int code, qint64 value) { m_sent.append({code, value}); };
    return ctx;
}

void TestAdifCommands::exportChoice_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QByteArray>("call"); // empty: nothing written
    // 100, 101 and 102 are the export question's three buttons; each row's name says which zero
    // form it expects.
    QTest::newRow("with slashed zeros") << 100 << QByteArray("<CALL:6>F\xD8" "A\xD8" "BC ");
    QTest::newRow("plain zeros") << 101 << QByteArray("<CALL:6>F0A0BC ");
    QTest::newRow("give up") << 102 << QByteArray();
}

void TestAdifCommands::exportChoice()
{
    QFETCH(int, choice);
    QFETCH(QByteArray, call);
    // Two records: the first is complete, the second has no date or time and its country in
    // capitals.
    m_table.AppendRecord(qso(QStringLiteral("FØAØBC"), QDate(2014, 3, 15), QTime(14, 5),
                             QStringLiteral("70cm"), QStringLiteral("SSB"), QStringLiteral("France")));
    m_table.AppendRecord(qso(QStringLiteral("G3AAA"), QDate(), QTime(), QStringLiteral("20m"),
                             QStringLiteral("CW"), QStringLiteral("FRANCE")));
    const QString out = m_dir.filePath(QStringLiteral("Carnet%1.adi").arg(choice));
    // Answers are queued in the order the command asks: the zero question first, then the save
    // dialog.
    m_ui->answerTask(choice);
    m_ui->answerFile(out);
    AdifCommandContext ctx = context();
    TMsgForm *info = ExportMenuClick(ctx);

    QCOMPARE(m_ui->shown.first().kind, QStringLiteral("task"));
    QCOMPARE(m_ui->shown.first().title, QStringLiteral("Exportation ADIF"));
    QVERIFY(m_ui->shown.first().text.startsWith(QStringLiteral("Exportation avec ou sans zéro barré\n")));
    QCOMPARE(m_ui->beeps.first(), Interaction::Beep::Information);
    if (call.isEmpty()) {
        QVERIFY(!info);
        // Giving up ends after the first dialog, with no save dialog and no file.
        QCOMPARE(m_ui->shown.size(), 1);
        QVERIFY(!QFile::exists(out));
        return;
    }
    QVERIFY(info);
    QCOMPARE(info->windowTitle(), QStringLiteral("Exportation ADIF"));
    QCOMPARE(info->instruction(), QStringLiteral("Exportation ADIF terminée"));
    QCOMPARE(info->content(), QStringLiteral("L'exportation ADIF s'est déroulée correctement"));
    QCOMPARE(m_ui->shown[1].title, QStringLiteral("Exporter ce fichier au format ADIF"));

    const QByteArray bytes = readAll(out);
    // The Source line is the logbook path in the local 8-bit encoding; the date comes from
    // ctx.today.
    QVERIFY(bytes.startsWith("ADIF Export from TRAFILOG version 9.6a\r\n<ADIF_VER:4>1.00\r\nSource: "
                             + m_dir.filePath(QStringLiteral("Carnet.tfb")).toLocal8Bit()
                             + "\r\nDate: 01/05/2024\r\n"));
    // Bands are written in capitals, so "70cm" becomes "70CM".
    QVERIFY(bytes.contains("<EOH>\r\n\r\n" + call + "<QSO_DATE:8>20140315 <TIME_ON:4>1405 <BAND:4>70CM "));
    QVERIFY(bytes.contains("\r\n<DXCC:3>227 <GRIDSQUARE:6>JN18EU <COMMENT:0> <EOR>\r\n<CALL:5>G3AAA "
                           "<QSO_DATE:0> <TIME_ON:0> <BAND:3>20M <MODE:2>CW \r\n"));
    // A country known only in another case gives an empty DXCC value.
    QVERIFY(bytes.endsWith("<DXCC:0> <GRIDSQUARE:6>JN18EU <COMMENT:0> <EOR>\r\n<EOF>\r\n"));
}

void TestAdifCommands::exportCancelledOrNotOverwritten()
{
    AdifCommandContext ctx = context();
    // Cancelled save dialog: a warning beep, nothing else.
    m_ui->answerTask(100);
    // No file answer is queued, so the save dialog reads as cancelled.
    QVERIFY(!ExportMenuClick(ctx));
    QCOMPARE(m_ui->beeps.last(), Interaction::Beep::Warning);

    // An existing file is kept when the operator says No.
    const QString out = m_dir.filePath(QStringLiteral("old.adi"));
    writeAll(out, "keep me");
    // Clears what has been recorded so far, so last() is the overwrite question.
    m_ui->clear();
    m_ui->answerTask(100);
    m_ui->answerFile(out);
    m_ui->answer(QMessageBox::No);
    QVERIFY(!ExportMenuClick(ctx));
    QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
    QCOMPARE(m_ui->last()->text, QStringLiteral("Ce fichier existe déjà...\r\nVoulez-vous l'écraser ?"));
    QCOMPARE(readAll(out), QByteArray("keep me"));

    // Yes to the same question overwrites the file, here with plain zeros.
    m_ui->answerTask(101);
    m_ui->answerFile(out);
    m_ui->answer(QMessageBox::Yes);
    QVERIFY(ExportMenuClick(ctx));
    QVERIFY(readAll(out).startsWith("ADIF Export from TRAFILOG"));
}

void TestAdifCommands::exportStartsBesideTheLogbook()
{
    AdifCommandContext ctx = context();
    QDir(m_dir.path()).mkpath(QStringLiteral("logs"));
    ctx.currentPath = m_dir.filePath(QStringLiteral("logs/Carnet.tfb"));
    ctx.programDir = m_dir.filePath(QStringLiteral("program"));
    m_ui->answerTask(100); // with slashed zeros; the save dialog is cancelled
    ExportMenuClick(ctx);
    QCOMPARE(m_ui->fileDirs.size(), 1);
    // The save dialog starts in the logbook's folder with the logbook's name and ".adi", not in
    // programDir.
    QCOMPARE(m_ui->fileDirs.first(), m_dir.filePath(QStringLiteral("logs/Carnet.adi")));
}

void TestAdifCommands::exportUnwritableFileLosesNothing()
{
    AdifCommandContext ctx = context();
    m_ui->answerTask(100);
    // The folder does not exist, so the write fails: a warning message and no form returned.
    m_ui->answerFile(m_dir.filePath(QStringLiteral("no/such/folder/x.adi")));
    QVERIFY(!ExportMenuClick(ctx));
    QCOMPARE(m_ui->last()->kind, QStringLiteral("message"));
    QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
    QVERIFY(m_ui->last()->text.startsWith(QStringLiteral("Impossible d'écrire le fichier")));
}

void TestAdifCommands::importIntoOpenLogbook()
{
    m_table.AppendRecord(qso(QStringLiteral("FØAAA"), QDate(2020, 1, 1), QTime(10, 0),
                             QStringLiteral("20m"), QStringLiteral("CW"), QStringLiteral("France")));
    const QString in = m_dir.filePath(QStringLiteral("in.adi"));
    // The header text before <EOH> is shown back as an Information message. The second QSO has a
    // frequency and no band.
    writeAll(in, "My logger export\r\n<EOH>\r\n"
                 "<call:6>EA8ABC <qso_date:8>20240315 <time_on:4>1425 <band:3>20M <mode:3>FT8 <eor>\r\n"
                 "<call:5>F0XYZ <qso_date:8>20240316 <time_on:4>0900 <freq:6>14.074 <mode:2>CW <eor>\r\n");
    // Yes answers the confirmation shown first, before the open dialog.
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(in);
    AdifCommandContext ctx = context();
    TMsgForm *info = ImportMenuClick(ctx);

    QVERIFY(info);
    QCOMPARE(info->windowTitle(), QStringLiteral("Importation ADIF"));
    QCOMPARE(info->instruction(), QStringLiteral("Importation ADIF terminée"));
    QCOMPARE(info->content(), QStringLiteral("L'importation ADIF s'est déroulée correctement"));
    QCOMPARE(m_ui->shown[0].title, QStringLiteral("Importation ADIF"));
    QCOMPARE(m_ui->shown[1].title, QStringLiteral("Importer un fichier au format ADIF"));
    QCOMPARE(m_ui->shown[2].title, QStringLiteral("Information"));
    QCOMPARE(m_ui->shown[2].text, QStringLiteral("EN-TETE DU FICHIER :\r\nMy logger export"));
    // One message to the main window with the new total: 1 existing plus 2 imported.
    QCOMPARE(m_sent, (QList<QPair<int, qint64>>{{MainCode::RecordCount, 3}}));

    QCOMPARE(m_table.RecordCount(), 3);
    m_table.SetIndexName(kByNumero);
    m_table.Last();
    const RecordRef r = m_table.Current();
    // F0XYZ, the later record in the file, sorts last by number.
    QCOMPARE(r.AsString(QsoField::NmrQso), QStringLiteral("2"));
    QCOMPARE(r.AsString(QsoField::Indicatif), QStringLiteral("F0XYZ"));
    // The band is derived from the 14.074 frequency.
    QCOMPARE(r.AsString(QsoField::Bande), QStringLiteral("20m"));
    // Plain zeros resolve only against prefixes written that way.
    QCOMPARE(r.AsString(QsoField::Pays_dxcc), QStringLiteral("France"));
    QCOMPARE(r.AsInteger(QsoField::AdifCode), 227);
    m_table.Prior();
    const RecordRef e = m_table.Current();
    QCOMPARE(e.AsString(QsoField::Pays_dxcc), QStringLiteral("Canary Isl."));
    QCOMPARE(e.AsString(QsoField::Zone_CQ), QStringLiteral("33"));
    QCOMPARE(e.AsString(QsoField::Zone_ITU), QStringLiteral("36"));
    QCOMPARE(e.AsString(QsoField::Zone_WAC), QStringLiteral("AF"));
    QCOMPARE(e.AsString(QsoField::Date), QStringLiteral("15/03/2024"));
    QCOMPARE(e.AsString(QsoField::Heure), QStringLiteral("14:25"));
    // Fields the file does not bring stay empty or false.
    QCOMPARE(e.AsString(QsoField::Difm), QString());
    QCOMPARE(e.AsBoolean(QsoField::IsPrinted), false);
}

void TestAdifCommands::importDeclined()
{
    // No to the first question: nothing else is shown.
    m_ui->answerTask(QMessageBox::No);
    AdifCommandContext ctx = context();
    QVERIFY(!ImportMenuClick(ctx));
    QCOMPARE(m_ui->shown.size(), 1);
    // Cancelled open dialog.
    m_ui->answerTask(QMessageBox::Yes);
    QVERIFY(!ImportMenuClick(ctx));
    QCOMPARE(m_table.RecordCount(), 0);
    QVERIFY(m_sent.isEmpty());
}

// The same file imported twice: the second time its QSOs are already in the
// logbook (a few minutes off, the mode in another case still count), and the
// operator skips them, keeps them or stops.
void TestAdifCommands::importTwiceOffersToSkip_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("closing"); // empty: nothing imported
    QTest::addColumn<bool>("adx");        // the second file in ADX
    // count is the total after the second import: 3 from the first file plus whatever it adds.
    // Skip adds the 1 new QSO for 4, keep adds all 5 for 8, and cancel adds none and leaves 3.
    QTest::newRow("skip") << kSkipDuplicatesId << 4
                          << QStringLiteral("L'importation ADIF s'est déroulée correctement\r\n"
                                            "4 QSO déjà dans le carnet ont été ignorés.")
                          << false;
    QTest::newRow("skip, ADX") << kSkipDuplicatesId << 4
                               << QStringLiteral("L'importation ADIF s'est déroulée correctement\r\n"
                                                 "4 QSO déjà dans le carnet ont été ignorés.")
                               << true;
    QTest::newRow("keep") << kKeepDuplicatesId << 8
                          << QStringLiteral("L'importation ADIF s'est déroulée correctement") << false;
    // Cancel gives no closing form and sends nothing to the main window.
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << 3 << QString() << false;
}

void TestAdifCommands::importTwiceOffersToSkip()
{
    QFETCH(int, answer);
    QFETCH(int, count);
    QFETCH(QString, closing);
    QFETCH(bool, adx);
    const QByteArray qsos = "<EOH>\r\n"
                            "<CALL:5>G3ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20M <MODE:2>CW <EOR>\r\n"
                            "<CALL:5>G3ABC <QSO_DATE:8>20240101 <TIME_ON:4>1230 <BAND:3>20M <MODE:2>CW <EOR>\r\n"
                            "<CALL:6>EA8ABC <QSO_DATE:8>20240102 <TIME_ON:4>0800 <BAND:3>40M <MODE:3>FT8 <EOR>\r\n";
    const QString first = m_dir.filePath(QStringLiteral("first.adi"));
    writeAll(first, qsos);
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(first);
    AdifCommandContext ctx = context();
    QVERIFY(ImportMenuClick(ctx));
    QCOMPARE(m_table.RecordCount(), 3);
    // The first import into an empty logbook finds nothing already there and asks nothing about
    // it.
    QVERIFY(std::none_of(m_ui->shown.begin(), m_ui->shown.end(), [](const ShownText &s) {
        return s.text.contains(QStringLiteral("déjà dans le carnet"));
    }));

    const QString again = m_dir.filePath(adx ? QStringLiteral("again.adx") : QStringLiteral("again.adi"));
    const QByteArray more = qsos + "<CALL:6>EA8ABC <QSO_DATE:8>20240102 <TIME_ON:4>0809 <BAND:3>40M <MODE:3>ft8 <EOR>\r\n"
                                   "<CALL:5>G3ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>15M <MODE:2>CW <EOR>\r\n";
    writeAll(again, adx ? adiToAdx(more) : more);
    // Four of the five are in the logbook (the fourth 9 minutes off, its mode
    // in lower case); the last one, on another band, is new.
    m_ui->shown.clear();
    m_sent.clear();
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(again);
    // This third answer is for the duplicate question, which comes after the file is chosen.
    m_ui->answerTask(answer);
    TMsgForm *info = ImportMenuClick(ctx);
    const auto asked = std::find_if(m_ui->shown.begin(), m_ui->shown.end(),
                                    [](const ShownText &s) { return s.kind == QLatin1String("task") && s.text.startsWith(u'4'); });
    QVERIFY(asked != m_ui->shown.end());
    QVERIFY2(asked->text.startsWith(QStringLiteral("4 QSO sont déjà dans le carnet")), qPrintable(asked->text));
    QCOMPARE(asked->title, QStringLiteral("Importation ADIF"));
    QCOMPARE(m_table.RecordCount(), count);
    QCOMPARE(bool(info), !closing.isEmpty());
    if (info)
        QCOMPARE(info->content(), closing);
    else
        QVERIFY(m_sent.isEmpty());
}

// A real logger's file with records that are no contacts (no callsign, or no
// date): they are left out and counted in the closing message, the contacts
// around them imported whole, nothing asked.
void TestAdifCommands::importSkipsJunkRecords()
{
    const QString in = m_dir.filePath(QStringLiteral("junk.adi"));
    // Five records: the second has no CALL, the third an empty CALL and the fourth no QSO_DATE.
    // Only the first and the last are contacts.
    writeAll(in, "Export <EOH>\r\n"
                 "<CALL:5>G3ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20M <MODE:2>CW <EOR>\r\n"
                 "<QSO_DATE:8>19700101 <TIME_ON:4>0000 <BAND:3>20M <MODE:3>FT8 <EOR>\r\n"
                 "<CALL:0> <QSO_DATE:8>19700101 <TIME_ON:4>0000 <EOR>\r\n"
                 "<CALL:5>G3DEF <TIME_ON:4>1200 <EOR>\r\n"
                 "<CALL:5>G3GHI <QSO_DATE:8>20240102 <TIME_ON:4>1300 <GRIDSQUARE:6>io91wm <EOR>\r\n");
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(in);
    AdifCommandContext ctx = context();
    TMsgForm *info = ImportMenuClick(ctx);
    QVERIFY(info);
    for (const ShownText &s : m_ui->shown)
        QVERIFY2(s.kind != QLatin1String("message") || s.title == QLatin1String("Information"), qPrintable(s.text));
    QCOMPARE(info->content(),
             QStringLiteral("L'importation ADIF s'est déroulée correctement\r\n"
                            "3 enregistrements sans indicatif ou sans date ont été ignorés (ce ne sont pas des "
                            "contacts)."));
    QCOMPARE(m_table.RecordCount(), 2);
    m_table.SetIndexName(kByNumero);
    m_table.First();
    QCOMPARE(m_table.Current().AsString(QsoField::Indicatif), QStringLiteral("G3ABC"));
    m_table.Next();
    QCOMPARE(m_table.Current().AsString(QsoField::Indicatif), QStringLiteral("G3GHI"));
    // The locator comes back with its first pair in capitals and the rest as given.
    QCOMPARE(m_table.Current().AsString(QsoField::Locator), QStringLiteral("IO91wm"));
}

void TestAdifCommands::importBadRecordKeepsEarlierQsos()
{
    m_table.AppendRecord(qso(QStringLiteral("FØAAA"), QDate(2020, 1, 1), QTime(10, 0),
                             QStringLiteral("20m"), QStringLiteral("CW"), QStringLiteral("France")));
    const QString in = m_dir.filePath(QStringLiteral("bad.adi"));
    // The second record's TIME_ON has three digits. The lines end in a bare newline, and the file
    // opens directly with a tag.
    writeAll(in, "<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>\n"
                 "<CALL:4>G3BB <QSO_DATE:8>20240101 <TIME_ON:3>930 <EOR>\n"
                 "<CALL:4>G3CC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>\n");
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(in);
    AdifCommandContext ctx = context();
    // The import stops on record 2: G3AA, read before it, stays, and G3CC is never added.
    QVERIFY(!ImportMenuClick(ctx));
    QCOMPARE(m_ui->last()->title, QStringLiteral("Attention"));
    QCOMPARE(m_ui->last()->text,
             QStringLiteral("Enregistrement n° 2 du fichier (ligne 2), indicatif [G3BB] : l'heure "
                            "\"930\" n'est pas une heure valide.\r\nL'importation est arrêtée. 1 QSO "
                            "a été importé avant cet enregistrement et reste dans le carnet."));
    QCOMPARE(m_table.RecordCount(), 2);
    // The total sent is 2: the record already there plus G3AA.
    QCOMPARE(m_sent, (QList<QPair<int, qint64>>{{MainCode::RecordCount, 2}}));
}

void TestAdifCommands::importHeaderNeverEnds()
{
    const QString in = m_dir.filePath(QStringLiteral("noeoh.adi"));
    // Text comes before the first tag and no <EOH> ever follows. Files in this test that open with
    // a tag import without one.
    writeAll(in, "Header text\n<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>\n");
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(in);
    AdifCommandContext ctx = context();
    QVERIFY(!ImportMenuClick(ctx));
    // The failure is a warning, and nothing is added.
    QCOMPARE(m_ui->last()->icon, MsgIcon::Warning);
    QVERIFY(m_ui->last()->text.contains(QStringLiteral("Aucun QSO n'a été importé")));
    QCOMPARE(m_table.RecordCount(), 0);
}

// A web logbook's UTF-8 file: the memo keeps every letter, the closing
// message counts the values that the code page fields could not hold.
void TestAdifCommands::importUtf8File()
{
    const QString in = m_dir.filePath(QStringLiteral("utf8.adi"));
    // NAME and QTH both land in the memo field, joined by a space. The second callsign holds a
    // letter the code page field cannot store.
    writeAll(in, "<CALL:6>OH2BH <QSO_DATE:8>20240315 <TIME_ON:4>1425 <MODE:3>SSB "
                 "<NAME:5>P\xC3\xA4ivi <QTH:10>Pet\xC3\xA4j\xC3\xA4vesi <EOR>\r\n"
                 "<CALL:5>UA3\xD0\x96Z <QSO_DATE:8>20240316 <TIME_ON:4>0900 <MODE:2>CW "
                 "<NAME:4>\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD <EOR>\r\n");
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(in);
    AdifCommandContext ctx = context();
    TMsgForm *info = ImportMenuClick(ctx);
    QVERIFY(info);
    QCOMPARE(info->content(), QStringLiteral("L'importation ADIF s'est déroulée correctement\r\n")
                                  + lostValuesMessage(1));
    QCOMPARE(m_table.RecordCount(), 2);
    m_table.SetIndexName(kByNumero);
    m_table.First();
    QCOMPARE(m_table.Current().AsString(QsoField::Manager), QStringLiteral("Päivi Petäjävesi"));
    QCOMPARE(m_table.Current().AsString(QsoField::Indicatif), QStringLiteral("OH2BH"));
    m_table.Next();
    QCOMPARE(m_table.Current().AsString(QsoField::Manager), QStringLiteral("Иван"));
    // The letter the field could not hold is stored as '?'.
    QCOMPARE(m_table.Current().AsString(QsoField::Indicatif), QStringLiteral("UA3?Z"));
}

// A file too big for the memory left: a message, and the open logbook as it was.
void TestAdifCommands::importOutOfMemoryKeepsTheLogbook()
{
    m_table.AppendRecord(qso(QStringLiteral("FØAAA"), QDate(2020, 1, 1), QTime(10, 0),
                             QStringLiteral("20m"), QStringLiteral("CW"), QStringLiteral("France")));
    const QString in = m_dir.filePath(QStringLiteral("huge.adi"));
    {
        // 56 bytes a record; 16384 of them make an 896 KiB block, and the loop writes 110 blocks
        // to pass 96 MiB.
        const QByteArray rec = "<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>\n";
        // Scoped so the file is closed before the import reads it.
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray block = rec.repeated(1 << 14);
        while (f.size() < 96 * 1024 * 1024)
            f.write(block);
    }
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(in);
    AdifCommandContext ctx = context();
    {
        // Limits the address space to 32 MiB only inside this block, so the checks below run
        // without the limit.
        test::MemoryLimit memory(32 * 1024 * 1024);
        // Builds with no address-space limit skip the test.
        if (!memory.active())
            QSKIP("no address-space limit in this build");
        QVERIFY(!ImportMenuClick(ctx));
    }
    // Removes the large file as soon as it is no longer read.
    QFile::remove(in);
    QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
    // outOfMemoryMessage(0): no QSO was imported.
    QCOMPARE(m_ui->last()->text, outOfMemoryMessage(0));
    QCOMPARE(m_table.RecordCount(), 1);
    // The logbook is still open and holds its one record.
    QVERIFY(m_table.Active());
}

void TestAdifCommands::roundTrip()
{
    // Export a logbook, import the file into an empty logbook: the exchanged fields match.
    const QString longText = QStringLiteral("QSL via F6XYZ <bureau> é ") + QString(60, QLatin1Char('x'));
    m_table.AppendRecord(qso(QStringLiteral("FØAØBC"), QDate(2014, 3, 15), QTime(14, 5),
                             QStringLiteral("70cm"), QStringLiteral("SSB"), QStringLiteral("France"), longText));
    m_table.AppendRecord(qso(QStringLiteral("EA8/G3AAA/P"), QDate(1999, 12, 31), QTime(23, 59),
                             QStringLiteral("160m"), QStringLiteral("CW"), QStringLiteral("Canary Isl."),
                             QStringLiteral("Jean")));
    QVariantList flags = qso(QStringLiteral("G3BBB"), QDate(2024, 2, 29), QTime(0, 0),
                             QStringLiteral("2m"), QStringLiteral("FM"), QString());
    // Flipping the first two flags and clearing the "EU-005" value sends a record with other
    // values through as well.
    flags[16] = false;
    flags[17] = true;
    flags[12] = QString();
    m_table.AppendRecord(flags);

    const QString out = m_dir.filePath(QStringLiteral("rt.adi"));
    m_ui->answerTask(100);
    m_ui->answerFile(out);
    AdifCommandContext ctx = context();
    QVERIFY(ExportMenuClick(ctx));

    TraficTable fresh;
    fresh.CreateLogbook();
    // The target logbook has no currentPath or today; only programDir, and a sendToMain that
    // ignores its calls.
    AdifCommandContext back{*m_ui, fresh, m_dxcc};
    back.programDir = m_dir.path();
    back.sendToMain = [](int, qint64) {};
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(out);
    QVERIFY(ImportMenuClick(back));

    QCOMPARE(fresh.RecordCount(), m_table.RecordCount());
    using namespace QsoField;
    const int compared[] = {Indicatif, Date, Heure, Bande, Mode, Rst_lui, Rst_moi, Qsl_Rec,
                            Qsl_Env, Iota, Was_Ddfm, Locator, Manager};
    m_table.SetIndexName(kByNumero);
    fresh.SetIndexName(kByNumero);
    m_table.First();
    // Both tables are walked together in number order; m_table moves one step for each step of
    // fresh.
    for (fresh.First(); !fresh.Eof(); fresh.Next(), m_table.Next()) {
        for (int f : compared) {
            // Locators come back the standard way ("JN18eu").
            const QString was = m_table.Current().AsString(f);
            QCOMPARE(fresh.Current().AsString(f), f == Locator ? standardLocator(was) : was);
        }
    }
}

void TestAdifCommands::registeredWithTheMainWindow()
{
    // Cleared before and after, so commands registered elsewhere cannot make the check pass and
    // these do not leak into other tests.
    ShellRegistry::clear();
    RegisterAdifCommands();
    QVERIFY(ShellRegistry::command(QStringLiteral("ExportMenuClick")));
    QVERIFY(ShellRegistry::command(QStringLiteral("ImportMenuClick")));
    ShellRegistry::clear();
}

// Peers misread the slashed zero: the question names them and plain zeros
// are the answer given by Enter.
void TestAdifCommands::exportQuestionPrefersPlainZeros()
{
    m_ui->answerTask(102);
    AdifCommandContext ctx = context();
    QVERIFY(!ExportMenuClick(ctx));
    const TaskDialogInfo &t = m_ui->tasks.last();
    // 101 is the plain-zeros button, the one taken on Enter.
    QCOMPARE(t.defaultId, 101);
    QVERIFY(t.content.contains(QStringLiteral("KLog")) && t.content.contains(QStringLiteral("xlog"))
            && t.content.contains(QStringLiteral("PyQSO")));
}

void TestAdifCommands::importConvertsWhenTheFileNeedsIt_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("converted") << kUpgradeYes;
    QTest::newRow("kept 9.6a") << kUpgradeNo;
}

// A file that brings a submode asks to convert the 9.6a logbook; yes keeps a
// 9.6a copy first and imports every field, no imports as 9.6a does.
void TestAdifCommands::importConvertsWhenTheFileNeedsIt()
{
    QFETCH(int, answer);
    m_table.AppendRecord(qso(QStringLiteral("FØAAA"), QDate(2020, 1, 1), QTime(10, 0),
                             QStringLiteral("20m"), QStringLiteral("CW"), QStringLiteral("France")));
    // The 9.6a logbook's bytes before the import, to compare with the backup.
    const QByteArray before = writeTfb(m_table.Data(), m_table.SaveOrder());
    const QString in = m_dir.filePath(QStringLiteral("wsjtx.adi"));
    writeAll(in, "<call:6>EA8ABC <qso_date:8>20240315 <time_on:6>142530 <freq:9>14.081234 "
                 "<mode:4>MFSK <submode:3>FT4 <eor>\r\n");
    const QString backup = m_dir.filePath(QStringLiteral("Carnet.9.6a.tfb"));
    // Makes sure any backup found later was written by this run.
    QFile::remove(backup);
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(in);
    // The third answer is for the upgrade question that askUpgrade puts.
    m_ui->answerTask(answer);
    AdifCommandContext ctx = context();
    int asked = 0;
    // Counts the requests, asks through askUpgrade with the backup path and, on yes, adds the
    // extended field definitions. Returning false still lets the import go on, as the count of 2
    // below shows.
    ctx.requestExtended = [&] {
        ++asked;
        if (!askUpgrade(*m_ui, nullptr, m_table, backup, true))
            return false;
        m_table.AppendFieldDefs(extendedFieldDefs());
        return true;
    };
    QVERIFY(ImportMenuClick(ctx));
    QCOMPARE(asked, 1);
    QCOMPARE(m_table.RecordCount(), 2);
    m_table.SetIndexName(kByNumero);
    m_table.Last();
    if (answer == kUpgradeYes) {
        QVERIFY(hasExtendedFields(m_table.Data()));
        // Yes writes the backup first, byte for byte the logbook as it was.
        QCOMPARE(readAll(backup), before);
        QCOMPARE(m_table.Current().AsString(QsoField::SousMode), QStringLiteral("FT4"));
        QCOMPARE(m_table.Current().AsString(QsoField::Mode), QStringLiteral("MFSK"));
    } else {
        QVERIFY(!hasExtendedFields(m_table.Data()));
        QVERIFY(!QFile::exists(backup));
        // Without extended fields, the 142530 time keeps only hours and minutes.
        QCOMPARE(m_table.Current().AsString(QsoField::Heure), QStringLiteral("14:25"));
    }
    // A file a 9.6a logbook keeps whole asks nothing.
    writeAll(in, "<call:6>EA8ABD <qso_date:8>20240315 <time_on:4>1425 <band:3>20m <mode:2>CW <eor>");
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(in);
    asked = 0;
    // Only the logbook kept at 9.6a is imported into again; a file with no submode and no seconds
    // must not ask.
    if (answer == kUpgradeNo) {
        QVERIFY(ImportMenuClick(ctx));
        QCOMPARE(asked, 0);
    }
}

// The same commands write and read ADX when the file name says so.
void TestAdifCommands::adxExportAndImport()
{
    TraficTable t97;
    // A logbook in the V97 layout, which has fields such as Frequence and SousMode.
    t97.CreateLogbook(true, LogbookLayout::V97);
    QVariantList v = qso(QStringLiteral("EA8ABC"), QDate(2024, 1, 2), QTime(3, 4, 5),
                         QStringLiteral("20m"), QStringLiteral("USB"), QStringLiteral("Canary Isl."));
    // The V97 row is longer; the fields qso() does not fill are padded with nulls.
    while (v.size() < QsoField::Count97)
        v.append(QVariant());
    v[QsoField::Frequence] = 14.2;
    t97.AppendRecord(v);
    const QString out = m_dir.filePath(QStringLiteral("log.adx"));
    QFile::remove(out);
    m_ui->answerTask(101);
    m_ui->answerFile(out);
    AdifCommandContext ctx{*m_ui, t97, m_dxcc};
    ctx.today = QDate(2024, 5, 1);
    // The ".adx" in the file name makes the command write ADX.
    QVERIFY(ExportMenuClick(ctx));
    const QByteArray adx = readAll(out);
    // USB goes out as MODE SSB with SUBMODE USB, and the time keeps its seconds.
    QVERIFY2(adx.contains("<MODE>SSB</MODE>") && adx.contains("<SUBMODE>USB</SUBMODE>")
                 && adx.contains("<FREQ>14.2</FREQ>") && adx.contains("<TIME_ON>030405</TIME_ON>"),
             adx.constData());

    TraficTable back;
    back.CreateLogbook(true, LogbookLayout::V97);
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(out);
    AdifCommandContext in{*m_ui, back, m_dxcc};
    QVERIFY(ImportMenuClick(in));
    QCOMPARE(back.RecordCount(), 1);
    back.First();
    QCOMPARE(back.Current().AsString(QsoField::SousMode), QStringLiteral("USB"));
    // The country is found again on import.
    QCOMPARE(back.Current().AsString(QsoField::Pays_dxcc), QStringLiteral("Canary Isl."));

    // A broken document: said, nothing imported.
    writeAll(out, "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>G3A");
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerFile(out);
    // The import fails, and the record from the earlier import is untouched.
    QVERIFY(!ImportMenuClick(in));
    QCOMPARE(back.RecordCount(), 1);
    QVERIFY(m_ui->shown.last().text.contains(QStringLiteral("n'est pas un fichier ADX valide")));
}

// Creates the application object and runs every private slot, with init and cleanup around each
// one.
QTEST_MAIN(TestAdifCommands)
#include "test_adifcommands.moc"
