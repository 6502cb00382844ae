// The QSL manager over a small logbook: look-up, tabs, summary and marking.
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "logbook/mergesort.h"
#include "ui/interaction.h"
#include "ui/plaintext.h"
#include "ui/settings.h"
#include "app/logbookcommands.h"
#include "views/mngrform.h"
#include "views/qslsummary.h"
#include "views/viewswindows.h"

#include "common/logfixtures.h"
#include "common/testshell.h"
#include "common/widgets.h"
#include "common/windowtest.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"

using namespace trafi;
using trafi::testing::child;
using namespace trafi::fixtures;

// Each test starts from the five-QSO logbook that init opens in a TestShell, with the QSL manager
// window on it. Tests that need other data call open, which replaces the shell, the logbook file
// and the form.
class TestMNGRForm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Created in init and destroyed in cleanup after the shell, so it goes last.
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TestShell> m_shell;
    ScriptedInteraction *m_ui = nullptr;
    // Points into a window of the shell. It is set to null before every shell reset so it is never
    // used after its window is gone.
    TMNGRForm *m_form = nullptr;

    TraficTable &table() { return *m_dm->Table(); }
    QString cell(const QString &mode, const QString &band)
    {
        // Row 0 and column 0 of the summary hold the headers, hence the +1 on both indexes. A mode
        // or band missing from the header lists gives indexOf -1 and so reads a header cell
        // instead.
        return m_form->summary()->item(qslModeHeaders().indexOf(mode) + 1, qslBandHeaders().indexOf(band) + 1)->text();
    }
    // Tab texts are QSO numbers followed by a space, such as "0 ".
    QStringList tabs()
    {
        QStringList out;
        auto *t = child<QTabBar>(m_form, "TabSet");
        for (int i = 0; i < t->count(); ++i)
            out << t->tabText(i);
        return out;
    }
    QString status() { return child<QLabel>(m_form, "InfoBarText")->text(); }
    void open(const QList<Qso> &qsos)
    {
        // The old form and shell go before the new logbook is written and loaded, so only one
        // manager window exists at a time.
        m_form = nullptr;
        m_shell.reset();
        m_shell = std::make_unique<TestShell>();
        writeLogbook(m_dir->filePath("M.tfb"), qsos);
        QVERIFY(LoadLogbook(*m_shell, m_dir->filePath("M.tfb")));
        m_form = qobject_cast<TMNGRForm *>(m_shell->openChildWindow(ChildWindow::Manager));
        QVERIFY(m_form);
    }
    void type(const QString &call)
    {
        auto *e = child<QLineEdit>(m_form, "IndicEdit");
        // Clearing first and then typing key by key drives the look-up one character at a time, as
        // typing would.
        e->clear();
        QTest::keyClicks(e, call);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_ui = testing::startWindowTest(m_dir->filePath("settings"));
        RegisterViewWindows();
        m_dm = std::make_unique<TDM>();
        // The QSOs are numbered 0 to 4 in this order. Only QSO 0 has its QSL received and a note,
        // QSO 1 is F5AB, and QSO 4 is a 6m FM contact.
        Qso a{"F5ABC", "01/02/2024", "10:15", "20m", "CW", "QSL via bureau"};
        a.qslRec = true;
        open({a,
              {"F5AB", "02/02/2024", "11:00", "40m", "SSB"},
              {"F5ABC", "03/02/2024", "12:30", "20m", "SSB"},
              {"DL1XY", "03/02/2024", "12:30", "10m", "CW"},
              {"F5ABC", "04/02/2024", "13:45", "6m", "FM"}});
    }
    // The form pointer goes first, then the shell, then the data module. The settings
    // write-failure switch and the interaction are reset for the next test.
    void cleanup()
    {
        m_form = nullptr;
        m_shell.reset();
        m_dm.reset();
        Settings::setWriteFailure(false);
        SetUI(nullptr);
    }

    void startsEmpty()
    {
        // Before any callsign the station fields are empty, Erase and Mark are disabled, the
        // marking panel is hidden and QSLGroup3, the "nothing" choice, is selected.
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Gestion manuelle des QSL"));
        QCOMPARE(status(), QStringLiteral("Entrez un indicatif..."));
        QVERIFY(!child<QPushButton>(m_form, "EraseBtn")->isEnabled());
        QVERIFY(!child<QPushButton>(m_form, "MarkBtn")->isEnabled());
        QVERIFY(child<QGroupBox>(m_form, "MarkPanel")->isHidden());
        QVERIFY(child<QRadioButton>(m_form, "QSLGroup3")->isChecked());
        QTableWidget *g = m_form->summary();
        // Bands run across row 0 from 10m at column 1 to 160m at column 9, and modes run down
        // column 0. Headers are bold at 8 points, and rows 1 and 2 have different backgrounds.
        QCOMPARE(g->item(0, 1)->text(), QStringLiteral("10m"));
        QCOMPARE(g->item(0, 9)->text(), QStringLiteral("160m"));
        QCOMPARE(g->item(3, 0)->text(), QStringLiteral("TTY"));
        QVERIFY(g->item(0, 1)->font().bold());
        QCOMPARE(g->item(0, 1)->font().pointSize(), 8);
        QCOMPARE(g->item(1, 1)->background().color(), QColor(0xD7, 0xE4, 0xF2));
        QCOMPARE(g->item(2, 1)->background().color(), QColor(0xFF, 0xFF, 0xE1));
        QVERIFY(g->toolTip().startsWith(QStringLiteral("CT= Station contactée sur cette bande et ce mode\r\n")));
    }

    // A value that came into the logbook from an ADIF file is shown as text,
    // whatever markup it holds (the programs install the guard at start).
    void logbookValuesStayText()
    {
        // The guard is installed before the form is opened, so the note label is set to
        // Qt::PlainText and shows the markup exactly as stored.
        installPlainTextGuard();
        const QString markup = QStringLiteral("<h1>via</h1><img src=x onerror=alert(1)>");
        Qso q{"K1ABC", "05/02/2024", "09:00", "20m", "CW", markup};
        open({q});
        m_form->show();
        type("K1ABC");
        auto *nfo = child<QLabel>(m_form, "NFOLbl");
        QCOMPARE(nfo->text(), markup);
        QCOMPARE(nfo->textFormat(), Qt::PlainText);
    }

    void lookUpFillsTabsAndSummary()
    {
        type("F5AB");
        // Beeps are cleared after "F5AB" so that only the key completing F5ABC is checked. A
        // callsign found in the logbook gives one warning beep.
        m_ui->beeps.clear();
        QTest::keyClicks(child<QLineEdit>(m_form, "IndicEdit"), "C");
        QCOMPARE(m_ui->beeps, QList<Interaction::Beep>{Interaction::Beep::Warning});
        QCOMPARE(child<QLabel>(m_form, "DJALabel")->text(), QStringLiteral("Cette station est dans le logbook !"));
        // Only the three F5ABC QSOs get tabs. QSO 1 (F5AB) does not, since the whole callsign must
        // match.
        QCOMPARE(tabs(), (QStringList{"0 ", "2 ", "4 "}));
        // The CW 20m cell comes from QSO 0 and reads CR because its QSL was received. The SSB 20m
        // cell comes from QSO 2, which was only worked, and reads " CT".
        QCOMPARE(cell("CW", "20m"), QStringLiteral("CR"));
        QCOMPARE(cell("SSB", "20m"), QStringLiteral(" CT"));
        QTableWidget *g = m_form->summary();
        QCOMPARE(g->item(1, 5)->background().color(), QColor(0xFF, 0, 0));
        QCOMPARE(g->item(1, 5)->foreground().color(), QColor(Qt::white));
        int filled = 0;
        // Starting rows and columns at 1 skips the headers. qslModeIndex gives FM 0, meaning no
        // row, so the 6m FM QSO fills no cell and the count is 2.
        for (int r = 1; r < 10; ++r)
            for (int c = 1; c < 10; ++c)
                filled += g->item(r, c)->text().isEmpty() ? 0 : 1;
        QCOMPARE(filled, 2); // the 6m FM QSO has a tab, no cell
        // The first tab is selected: its QSO is current and shown.
        QCOMPARE(child<QLabel>(m_form, "STNLabel")->text(), QStringLiteral("F5ABC"));
        QCOMPARE(child<QLabel>(m_form, "DTEPnl")->text(), QStringLiteral("01/02/2024"));
        QCOMPARE(child<QLabel>(m_form, "HREPnl")->text(), QStringLiteral("10:15"));
        QCOMPARE(child<QLabel>(m_form, "NFOLbl")->text(), QStringLiteral("QSL via bureau"));
        QCOMPARE(child<QLabel>(m_form, "QSLLbl")->text(), QStringLiteral("QSL déjà reçue - QSL pas encore envoyée"));
        QCOMPARE(status(), QStringLiteral("Ceci est le QSO n° 0"));
        // The look-up leaves the table on the byIndicatif index, with the first tab's QSO current,
        // and it enables Mark.
        QCOMPARE(table().IndexName(), QStringLiteral("byIndicatif"));
        QCOMPARE(table().Current().AsInteger(QsoField::NmrQso), 0);
        QVERIFY(child<QPushButton>(m_form, "MarkBtn")->isEnabled());

        // Selecting a tab makes its QSO current and refills the station fields. Tab 2 is QSO 4.
        child<QTabBar>(m_form, "TabSet")->setCurrentIndex(2);
        QCOMPARE(child<QLabel>(m_form, "BDEPnl")->text(), QStringLiteral("6m"));
        QCOMPARE(child<QLabel>(m_form, "MDEPnl")->text(), QStringLiteral("FM"));
        QCOMPARE(child<QLabel>(m_form, "QSLLbl")->text(), QStringLiteral("QSL jamais reçue - QSL pas encore envoyée"));
        QCOMPARE(status(), QStringLiteral("Ceci est le QSO n° 4"));
        QCOMPARE(table().Current().AsInteger(QsoField::NmrQso), 4);
    }

    void anotherCallsignReplacesEverything()
    {
        type("F5AB");
        // F5AB on its own matches only QSO 1, worked on 40m SSB.
        QCOMPARE(tabs(), (QStringList{"1 "}));
        QCOMPARE(cell("SSB", "40m"), QStringLiteral(" CT"));
        // Typing C switches to F5ABC. F5AB's 40m SSB cell loses its text and gets the empty-cell
        // background back.
        QTest::keyClicks(child<QLineEdit>(m_form, "IndicEdit"), "C");
        QCOMPARE(tabs(), (QStringList{"0 ", "2 ", "4 "}));
        QCOMPARE(cell("SSB", "40m"), QString());
        QCOMPARE(m_form->summary()->item(2, 7)->background().color(), QColor(0xFF, 0xFF, 0xE1));
        // Unknown and short texts clear the page.
        QTest::keyClicks(child<QLineEdit>(m_form, "IndicEdit"), "D");
        QCOMPARE(tabs(), QStringList{});
        QCOMPARE(child<QLabel>(m_form, "DJALabel")->text(), QString());
        QVERIFY(!child<QPushButton>(m_form, "MarkBtn")->isEnabled());
        // "F5" clears the station fields, yet Erase stays enabled because the edit is not empty.
        // Erase then empties it and restores the prompt.
        type("F5");
        QCOMPARE(child<QLabel>(m_form, "STNLabel")->text(), QString());
        QVERIFY(child<QPushButton>(m_form, "EraseBtn")->isEnabled());
        child<QPushButton>(m_form, "EraseBtn")->click();
        QCOMPARE(child<QLineEdit>(m_form, "IndicEdit")->text(), QString());
        QCOMPARE(status(), QStringLiteral("Entrez un indicatif..."));
        QVERIFY(!child<QPushButton>(m_form, "EraseBtn")->isEnabled());
    }

    void theLaterQsoDecidesACell()
    {
        Qso first{"F6XYZ", "01/02/2024", "10:00", "20m", "CW"};
        first.qslRec = true;
        // QSO 0 is received but QSO 1, on the same band and mode, is not, so the cell shows " CT":
        // the later QSO decides. The lower-case f6xyz QSO gets no tab.
        open({first, {"F6XYZ", "02/02/2024", "10:00", "20m", "CW"}, {"f6xyz", "03/02/2024", "10:00", "20m", "CW"}});
        type("F6XYZ");
        QCOMPARE(tabs(), (QStringList{"0 ", "1 "})); // the callsign must match exactly
        QCOMPARE(cell("CW", "20m"), QStringLiteral(" CT"));
    }

    void modeRows_data()
    {
        // qslModeIndex returns the summary row, with 0 meaning the mode has no row. CW and SSB
        // with a suffix keep their row, PSK63 joins PSK31, and FT8, FT4, JT65 and PACTOR share row
        // 10.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("row");
        // Every mode in its class.
        QTest::newRow("RTTY") << "RTTY" << 3;
        QTest::newRow("PSK31") << "PSK31" << 4;
        QTest::newRow("SATELLITE") << "SATELLITE" << 9;
        QTest::newRow("EME") << "EME" << 8;
        QTest::newRow("PSK63") << "PSK63" << 4;
        QTest::newRow("TTY itself") << "TTY" << 3;
        QTest::newRow("lower case") << "cw" << 1;
        QTest::newRow("CW/QRP") << "CW/QRP" << 1;
        QTest::newRow("SSB/MOBILE") << "SSB/MOBILE" << 2;
        QTest::newRow("PACKET") << "PACKET" << 5;
        QTest::newRow("SITOR-B") << "SITOR-B" << 6;
        QTest::newRow("FT8") << "FT8" << 10;
        QTest::newRow("FT4") << "FT4" << 10;
        QTest::newRow("JT65") << "JT65" << 10;
        QTest::newRow("PACTOR") << "PACTOR" << 10;
        QTest::newRow("FM: no row") << "FM" << 0;
        QTest::newRow("QRP: no row") << "QRP" << 0;
    }
    void modeRows()
    {
        QFETCH(QString, mode);
        QFETCH(int, row);
        QCOMPARE(qslModeIndex(mode), row);
        // A single 160m QSO is opened and column 9, the 160m column, is scanned for the filled
        // row. When the mode has no row nothing is filled and filledRow stays 0.
        open({{"F6XYZ", "01/02/2024", "10:00", "160m", mode}});
        type("F6XYZ");
        int filledRow = 0;
        for (int r = 1; r < kQslRowCount; ++r)
            if (!m_form->summary()->item(r, 9)->text().isEmpty())
                filledRow = r;
        QCOMPARE(filledRow, row);
    }

    void cellTexts_data()
    {
        // The expected texts are built as C, then R when received and E when sent, T only when
        // neither, then L for LoTW and e for eQSL. Only the bare worked state gets a leading
        // blank, as in " CT".
        QTest::addColumn<bool>("rec");
        QTest::addColumn<bool>("env");
        QTest::addColumn<bool>("lotw");
        QTest::addColumn<bool>("eqsl");
        QTest::addColumn<QString>("text");
        QTest::newRow("paper only keeps its blank") << false << false << false << false << " CT";
        QTest::newRow("worked, LoTW") << false << false << true << false << "CTL";
        QTest::newRow("received, eQSL") << true << false << false << true << "CRe";
        QTest::newRow("every way") << true << true << true << true << "CRELe";
        QTest::newRow("sent, LoTW") << false << true << true << false << "CEL";
    }
    void cellTexts()
    {
        QFETCH(bool, rec);
        QFETCH(bool, env);
        QFETCH(bool, lotw);
        QFETCH(bool, eqsl);
        QFETCH(QString, text);
        QCOMPARE(qslCellText(rec, env, lotw, eqsl), text);
        // The widest text shows whole in its cell.
        m_form->show();
        QTableWidget *g = m_form->summary();
        QFont bold = g->font();
        bold.setBold(true);
        QVERIFY(QFontMetrics(bold).horizontalAdvance(text) + 2 <= g->columnWidth(1));
    }

    // A 9.7 logbook: LoTW and eQSL beside the paper QSL, on the station page
    // and in the summary (where any QSO's electronic confirmation stays).
    void electronicConfirmations()
    {
        // Builds a 9.7 record from a Qso: the values are widened to Count97 fields, empty strings
        // become null values and dates are read as dd/MM/yyyy.
        auto row = [](Qso q, const char *lotwRec, const char *lotwDate, const char *lotwEnv, bool eqsl,
                      const char *eqslDate) {
            q.eqsl = eqsl;
            QVariantList v = values(q);
            v.resize(QsoField::Count97);
            auto text = [](const char *t) { return *t ? QVariant(QString::fromLatin1(t)) : QVariant(); };
            auto date = [](const char *t) {
                return *t ? QVariant(QDate::fromString(QString::fromLatin1(t), "dd/MM/yyyy")) : QVariant();
            };
            v[QsoField::LotwRec] = text(lotwRec);
            v[QsoField::LotwDateRec] = date(lotwDate);
            v[QsoField::LotwEnv] = text(lotwEnv);
            v[QsoField::eQslDateRec] = date(eqslDate);
            return v;
        };
        {
            TraficTable t;
            // There are four F5ABC QSOs. Two are on 20m CW: the first is paper-received and
            // LoTW-confirmed, the second is unconfirmed but sent to LoTW. A 40m SSB QSO has a
            // dated eQSL, and a 15m FT8 QSO has LoTW status V and an undated eQSL.
            t.CreateLogbook(true, LogbookLayout::V97);
            Qso paper{"F5ABC", "01/02/2024", "10:15", "20m", "CW"};
            paper.qslRec = true;
            t.AppendRecord(row(paper, "Y", "12/02/2024", "Y", false, ""));
            t.AppendRecord(row({"F5ABC", "03/02/2024", "11:00", "20m", "CW"}, "N", "", "Y", false, ""));
            t.AppendRecord(row({"F5ABC", "04/02/2024", "12:00", "40m", "SSB"}, "", "", "", true, "20/02/2024"));
            t.AppendRecord(row({"F5ABC", "05/02/2024", "12:00", "15m", "FT8"}, "V", "", "Y", true, ""));
            t.SaveToFile(m_dir->filePath("E.tfb"));
        }
        // These are the same steps as open, but over the file just written instead of
        // writeLogbook's output.
        m_form = nullptr;
        m_shell.reset();
        m_shell = std::make_unique<TestShell>();
        QVERIFY(LoadLogbook(*m_shell, m_dir->filePath("E.tfb")));
        m_form = qobject_cast<TMNGRForm *>(m_shell->openChildWindow(ChildWindow::Manager));
        QVERIFY(m_form);
        type("F5ABC");
        // The later QSO decides the paper state; the first one's LoTW stays.
        QCOMPARE(cell("CW", "20m"), QStringLiteral("CTL"));
        QCOMPARE(cell("SSB", "40m"), QStringLiteral("CTe"));
        QCOMPARE(cell("DIGIT", "15m"), QStringLiteral("CTLe"));
        QTableWidget *g = m_form->summary();
        // The cell at row 1, column 5, which lookUpFillsTabsAndSummary expects red for a
        // paper-received QSL, is expected green here.
        QCOMPARE(g->item(1, 5)->background().color(), QColor(0, 0x80, 0));
        QVERIFY(g->toolTip().contains(QStringLiteral("L= confirmée par LoTW, e= eQSL reçue")));
        auto *elec = child<QLabel>(m_form, "ELECLbl");
        // Each tab's line follows its own QSO. Y with a date shows that date, N with sent Y reads
        // sent but unconfirmed, and an empty LoTW status reads not sent. V, and an eQSL without a
        // date, read confirmed or received with no date.
        QCOMPARE(elec->text(), QStringLiteral("LoTW confirmée le 12/02/2024 - pas d'eQSL"));
        QCOMPARE(child<QLabel>(m_form, "QSLLbl")->text(), QStringLiteral("QSL déjà reçue - QSL pas encore envoyée"));
        auto *tabs = child<QTabBar>(m_form, "TabSet");
        tabs->setCurrentIndex(1);
        QCOMPARE(elec->text(), QStringLiteral("LoTW envoyée, non confirmée - pas d'eQSL"));
        tabs->setCurrentIndex(2);
        QCOMPARE(elec->text(), QStringLiteral("LoTW non envoyée - eQSL reçue le 20/02/2024"));
        tabs->setCurrentIndex(3);
        QCOMPARE(elec->text(), QStringLiteral("LoTW confirmée - eQSL reçue"));
        // Clearing the callsign clears the line too.
        type("F5");
        QCOMPARE(elec->text(), QString());
    }

    // A 9.6a logbook has no LoTW: only its eQSL flag shows.
    void eqslOn96aLogbook()
    {
        // A logbook written by open has no extended fields, so the line shows only the eQSL flag,
        // and the 40m cell without eQSL keeps " CT".
        Qso q{"F6XYZ", "01/02/2024", "10:00", "20m", "CW"};
        q.eqsl = true;
        open({q, {"F6XYZ", "02/02/2024", "10:00", "40m", "CW"}});
        type("F6XYZ");
        QCOMPARE(cell("CW", "20m"), QStringLiteral("CTe"));
        QCOMPARE(cell("CW", "40m"), QStringLiteral(" CT"));
        QCOMPARE(child<QLabel>(m_form, "ELECLbl")->text(), QStringLiteral("eQSL reçue"));
        child<QTabBar>(m_form, "TabSet")->setCurrentIndex(1);
        QCOMPARE(child<QLabel>(m_form, "ELECLbl")->text(), QStringLiteral("pas d'eQSL"));
        QVERIFY(!hasExtendedFields(table().Data()));
    }

    void marking_data()
    {
        // choice picks radio button QSLGroup0 to QSLGroup3. Choice 3 sets no flag and is the one
        // checked at start.
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("rec");
        QTest::addColumn<bool>("env");
        QTest::addColumn<QString>("text");
        QTest::newRow("received") << 0 << true << false << "QSO modifié (QSL reçue)";
        QTest::newRow("sent") << 1 << false << true << "QSO modifié (QSL envoyée)";
        QTest::newRow("both") << 2 << true << true << "QSO modifié (QSL envoyée et reçue)";
        QTest::newRow("nothing") << 3 << false << false << "QSO non modifié";
    }
    void marking()
    {
        QFETCH(int, choice);
        QFETCH(bool, rec);
        QFETCH(bool, env);
        QFETCH(QString, text);
        m_dm->SetLogbookModified(false);
        type("F5ABC");
        // Tab 1 is QSO 2, on 20m SSB, with neither flag set, so each choice's flags show through
        // directly.
        child<QTabBar>(m_form, "TabSet")->setCurrentIndex(1); // QSO 2, nothing yet
        child<QPushButton>(m_form, "MarkBtn")->click();
        QVERIFY(child<QGroupBox>(m_form, "MarkPanel")->isVisibleTo(m_form));
        // The panel leaves the station's line and the QSO tabs in sight.
        auto place = [this](QWidget *w) { return QRect(w->mapTo(m_form, QPoint(0, 0)), w->size()); };
        const QRect panel = place(child<QGroupBox>(m_form, "MarkPanel"));
        QVERIFY(!panel.intersects(place(child<QLabel>(m_form, "DJALabel"))));
        QVERIFY(!panel.intersects(place(child<QTabBar>(m_form, "TabSet"))));
        QVERIFY(m_form->rect().contains(panel));
        child<QRadioButton>(m_form, QStringLiteral("QSLGroup%1").arg(choice).toLatin1().constData())->click();
        // Messages are cleared just before posting, so only what the mark sends is compared.
        m_shell->messages.clear();
        child<QPushButton>(m_form, "MarkQSLBtn")->click();
        QCOMPARE(status(), text);
        // The record is found by its QSO number, 2, through kByNumero.
        const int row = table().LookupFirst(kByNumero, {2});
        QCOMPARE(table().Record(row).AsBoolean(QsoField::Qsl_Rec), rec);
        QCOMPARE(table().Record(row).AsBoolean(QsoField::Qsl_Env), env);
        // Even an unchanged post marks the logbook changed and says so.
        QVERIFY(m_dm->LogbookModified());
        QCOMPARE(m_shell->messages, (QList<QPair<int, qint64>>{{MainCode::Changed, 0}}));
        // After marking, Mark is disabled and the panel is hidden again.
        QVERIFY(!child<QPushButton>(m_form, "MarkBtn")->isEnabled());
        QVERIFY(child<QGroupBox>(m_form, "MarkPanel")->isHidden());
        // The summary shows the new state at the next look-up only.
        QCOMPARE(cell("SSB", "20m"), QStringLiteral(" CT"));
        type("F5ABC");
        QCOMPARE(cell("SSB", "20m"), qslCellText(rec, env));
    }

    void markingNeverClearsAFlag()
    {
        // QSO 0 already has its QSL received. Marking it as sent (choice 1) sets the sent flag and
        // leaves the received flag set.
        type("F5ABC");
        child<QPushButton>(m_form, "MarkBtn")->click();
        child<QRadioButton>(m_form, "QSLGroup1")->click();
        child<QPushButton>(m_form, "MarkQSLBtn")->click();
        const int row = table().LookupFirst(kByNumero, {0});
        QVERIFY(table().Record(row).AsBoolean(QsoField::Qsl_Rec));
        QVERIFY(table().Record(row).AsBoolean(QsoField::Qsl_Env));
    }

    void closingStoresThePosition()
    {
        // The form's parent window is what gets moved. Exit stores that position as MgrLeft and
        // MgrTop under Divers, and the last message the shell gets is CloseManager.
        m_form->parentWidget()->move(40, 30);
        child<QPushButton>(m_form, "ExitBtn")->click();
        Settings s;
        QCOMPARE(s.readInteger("Divers", "MgrLeft", 0), 40);
        QCOMPARE(s.readInteger("Divers", "MgrTop", 0), 30);
        QCOMPARE(m_shell->messages.last().first, int(MainCode::CloseManager));
    }
};

QTEST_MAIN(TestMNGRForm)
#include "test_mngrform.moc"
