// The search and print window over a small logbook: searches, the print
// selection and its list, the marks, and the three printouts written to PDF
// with what printing labels records.
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/traficsource.h"
#include "search/findform.h"
#include "print/labelsketch.h"
#include "ui/interaction.h"
#include "ui/printer.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/defaults.h"

#include "common/logfixtures.h"
#include "common/pdftext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;
using namespace trafi::print;
using namespace trafi::fixtures;
using namespace trafi::testing;

namespace {
// Numbers 0 to 24; 5 to 24 are K1A.. on 20m SSB the 10/02/2024.
QList<Qso> logbook()
{
    QList<Qso> q = {
        {"F5ABC", "05/02/2024", "10:00", "20m", "CW", "via bureau"},
        {"DL1XY", "01/02/2024", "12:00", "40m", "SSB", "", true},
        {"EA8AA", "03/02/2024", "09:30", "15m", "CW", "", true, true},
        {"G4ABC", "03/02/2024", "08:00", "10m", "CW", "", false, false, false, true},
        {"FØABD", "02/02/2024", "23:00", "80m", "RTTY", "", false, false, true},
    };
    for (int i = 6; i <= 25; ++i)
        q.append({QStringLiteral("K1A%1").arg(QChar('A' + i - 6)), "10/02/2024",
                  QStringLiteral("%1:00").arg(i - 6 + 1, 2, 10, QLatin1Char('0')), "20m", "SSB"});
    return q;
}
} // namespace

class TestFindForm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDM> m_dm;
    ScriptedInteraction *m_ui = nullptr;
    TFindForm *m_form = nullptr;

    TraficTable &table() { return *m_dm->Table(); }
    template <typename T = QWidget>
    T *w(const char *name)
    {
        T *c = m_form->findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no widget %s", name);
        return c;
    }
    QString text(const char *name) { return w<QLabel>(name)->text(); }
    QString info() { return text("InfoPanel"); }
    void openForm()
    {
        delete m_form;
        m_form = new TFindForm(table(), m_dm->Source());
        m_form->show();
    }
    // Selects grid rows by their positions in the table's order.
    void select(const QList<int> &positions)
    {
        QTableView *g = m_form->grid();
        g->clearSelection();
        for (int p : positions)
            g->selectionModel()->select(g->model()->index(p, 1),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    int posOf(int number) { return table().PositionOf(table().LookupFirst(kByNumero, {number})); }
    void addNumbers(const QList<int> &numbers)
    {
        for (int n : numbers) {
            select({posOf(n)});
            m_form->AddBtnClick();
        }
    }
    bool flag(int number, int field)
    {
        return table().Record(table().LookupFirst(kByNumero, {number})).AsBoolean(field);
    }
    void search(int kind)
    {
        m_form->FindRadioGroupClick(kind);
        m_form->FindBtnClick();
    }
    QRadioButton *radioIn(const char *group, const QString &caption)
    {
        for (QRadioButton *b : w<QGroupBox>(group)->findChildren<QRadioButton *>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }
    QString printPdf(const QString &name)
    {
        const QString path = m_dir->filePath(name);
        m_form->QRPrintBtnClick(path);
        return path;
    }
    void answerStatus(bool rec, bool env, bool ok)
    {
        m_ui->answerDialog([=](QDialog *d) {
            d->findChild<QCheckBox *>(QStringLiteral("RecCheck"))->setChecked(rec);
            d->findChild<QCheckBox *>(QStringLiteral("EnvCheck"))->setChecked(env);
            if (ok)
                d->accept();
            else
                d->reject();
            return -1;
        });
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        Settings::useFolder(m_dir->filePath(QStringLiteral("settings")));
        Settings::setWriteFailure(false);
        {
            Settings s;
            s.writeString(QStringLiteral("Station"), QStringLiteral("CallSign"), QStringLiteral("FØXYZ"));
        }
        DefaultData() = TDefaultData{};
        m_ui = new ScriptedInteraction;
        SetUI(m_ui);
        m_dm = std::make_unique<TDM>();
        fill(table(), logbook());
        m_dm->SetLogbookModified(false);
        openForm();
    }
    void cleanup()
    {
        delete m_form;
        m_form = nullptr;
        m_dm.reset();
        SetUI(nullptr);
    }

    void opening()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Recherches, tris et impression"));
        QCOMPARE(text("Label29"), QStringLiteral("0 Qso dans la liste"));
        QCOMPARE(text("Panel8"), QStringLiteral("Liste vide"));
        QCOMPARE(info(), QStringLiteral(" Informations"));
        QCOMPARE(text("Label17"), QStringLiteral("Quel indicatif ?"));
        for (const char *b : {"AddBtn", "AddAllBtn", "RemoveBtn", "EmptyBtn", "MarkBtn", "QslBtn", "FindBtn"})
            QVERIFY2(!w<QPushButton>(b)->isEnabled(), b);
        QVERIFY(w<QPushButton>("DmkBtn")->isEnabled());
        QVERIFY(!w<QLabel>("INDQso")->isEnabled());
        QVERIFY(!w<QLabel>("IsPrinted")->isEnabled());
        QVERIFY(radioIn("ReportType", QStringLiteral("Liste de Qso"))->isChecked());
        // Six columns with the grid look's defaults.
        QTableView *g = m_form->grid();
        int shown = 0;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            shown += g->isColumnHidden(c) ? 0 : 1;
        QCOMPARE(shown, 6);
        QAbstractItemModel *m = g->model();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("N°"));
        QCOMPARE(m->headerData(5, Qt::Horizontal).toString(), QStringLiteral("MODE"));
        QCOMPARE(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0x80));
        QCOMPARE(m->data(m->index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(0, 0x80, 0));
        QVERIFY(m->data(m->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
        QVERIFY(m->data(m->index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter);
    }

    // The logbook grid's settings for the six columns apply; a bad value
    // is reported and the defaults stand.
    void gridSettings()
    {
        {
            Settings s;
            s.writeInteger(QStringLiteral("Divers"), QStringLiteral("ColFColor0"), 0x00FF0000);
            s.writeInteger(QStringLiteral("Divers"), QStringLiteral("ColAlign3"), 2);
        }
        openForm();
        QAbstractItemModel *m = m_form->grid()->model();
        QCOMPARE(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0xFF));
        QVERIFY(m->data(m->index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        QVERIFY(m_ui->shown.isEmpty());
        {
            Settings s;
            s.writeString(QStringLiteral("Divers"), QStringLiteral("ColFBold2"), QStringLiteral("peut-être"));
        }
        openForm();
        QVERIFY(m_ui->last());
        QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
        QCOMPARE(m_ui->last()->text, SettingsReadErrorText);
        m = m_form->grid()->model();
        QCOMPARE(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    }

    void searches_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("addAll");
        const QList<qint64> k20 = [] {
            QList<qint64> n{0};
            for (int i = 5; i <= 24; ++i)
                n << i;
            return n;
        }();
        QList<qint64> notSent;
        for (int i = 0; i <= 24; ++i)
            if (i != 2)
                notSent << i;
        const QString one = QStringLiteral("1 enregistrement trouvé.");
        QTest::newRow("callsign typed in lower case with a zero")
            << int(Indicatif) << "f0abd" << QList<qint64>{4} << "Indicatif='FØABD'" << one << true;
        QTest::newRow("callsign not in the logbook")
            << int(Indicatif) << "zz9zz" << QList<qint64>{} << "Indicatif='ZZ9ZZ'"
            << "0 enregistrement trouvé." << false;
        QTest::newRow("date") << int(Date) << "03/02/2024" << QList<qint64>{2, 3} << "Date='03/02/2024'"
                              << "2 enregistrements trouvés." << true;
        QTest::newRow("band") << int(Bande) << "20m" << k20 << "Bande='20m'"
                              << "21 enregistrements trouvés." << true;
        QTest::newRow("mode") << int(Mode) << "RTTY" << QList<qint64>{4} << "Mode='RTTY'" << one << true;
        QTest::newRow("QSL received") << int(QslRecues) << "" << QList<qint64>{1, 2} << "QSL_REC = 'TRUE'"
                                      << "2 enregistrements trouvés." << true;
        QTest::newRow("QSL sent") << int(QslEnvoyees) << "" << QList<qint64>{2} << "QSL_ENV = 'TRUE'" << one << true;
        QTest::newRow("QSL not sent") << int(QslNonEnvoyees) << "" << notSent << "QSL_ENV = 'FALSE'"
                                      << "24 enregistrements trouvés." << true;
        QTest::newRow("marked") << int(QsoMarques) << "" << QList<qint64>{3} << "ISMARKED = 'TRUE'" << one << true;
        QTest::newRow("printed") << int(QslImprimees) << "" << QList<qint64>{4} << "ISPRINTED = 'TRUE'" << one << true;
        QTest::newRow("between 10 and 20")
            << int(EntreNumeros) << "10-20" << QList<qint64>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}
            << "NmrQSO >='10' and NmrQSO <='20'" << "Recherche terminée" << true;
    }
    void searches()
    {
        QFETCH(int, kind);
        QFETCH(QString, input);
        QFETCH(QList<qint64>, numbers);
        QFETCH(QString, filter);
        QFETCH(QString, message);
        QFETCH(bool, addAll);
        m_form->FindRadioGroupClick(kind);
        if (kind == Indicatif) {
            QTest::keyClicks(w<QLineEdit>("FindEdit"), input);
            QCOMPARE(w<QLineEdit>("FindEdit")->text(), QString(input.toUpper()).replace('0', QChar(0xD8)));
        } else if (kind == Date) {
            w<QDateEdit>("FindDate")->setDate(QDate::fromString(input, QStringLiteral("dd/MM/yyyy")));
        } else if (kind == Bande) {
            w<QComboBox>("FindBand")->setCurrentText(input);
        } else if (kind == Mode) {
            w<QComboBox>("FindMode")->setCurrentText(input);
        } else if (kind == EntreNumeros) {
            w<QLineEdit>("NumEdit1")->setText(input.section('-', 0, 0));
            w<QLineEdit>("NumEdit2")->setText(input.section('-', 1, 1));
        }
        QVERIFY(w<QPushButton>("FindBtn")->isEnabled());
        m_form->FindBtnClick();
        QCOMPARE(fixtures::numbers(table()), numbers);
        QCOMPARE(table().FilterText(), filter);
        QCOMPARE(info(), message);
        QCOMPARE(w<QPushButton>("AddAllBtn")->isEnabled(), addAll);
        QVERIFY(w<QPushButton>("AddBtn")->isEnabled());
        QVERIFY(w<QPushButton>("ZeroBtn")->isEnabled());
        QCOMPARE(m_form->grid()->model()->rowCount(), numbers.size());

        // "&Annuler le tri" shows the whole logbook again.
        m_form->ZeroBtnClick();
        QCOMPARE(table().RecordCount(), 25);
        QVERIFY(table().FilterText().isEmpty());
        QCOMPARE(info(), QStringLiteral("Tri annulé."));
        QVERIFY(!w<QPushButton>("ZeroBtn")->isEnabled());
        QVERIFY(!w<QPushButton>("AddAllBtn")->isEnabled());
    }

    void moves_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("current");   // NmrQso of the current record afterwards
        QTest::addColumn<QString>("message");
        QTest::newRow("number found") << int(UnNumero) << "12" << 12 << "Recherche terminée.";
        QTest::newRow("number not found") << int(UnNumero) << "99" << 7 << "Numéro introuvable.";
        QTest::newRow("nearest prefix") << int(Prefixe) << "G" << 3 << "Préfixe le plus approchant...";
    }
    // Searches that move the current record instead of filtering.
    void moves()
    {
        QFETCH(int, kind);
        QFETCH(QString, input);
        QFETCH(int, current);
        QFETCH(QString, message);
        table().GoToRow(table().LookupFirst(kByNumero, {7}));
        m_form->FindRadioGroupClick(kind);
        if (kind == UnNumero)
            w<QLineEdit>("NumEdit1")->setText(input);
        else
            QTest::keyClicks(w<QLineEdit>("FindEdit"), input);
        m_form->FindBtnClick();
        QCOMPARE(table().Current().AsInteger(QsoField::NmrQso), qint64(current));
        QCOMPARE(info(), message);
        QVERIFY(!w<QPushButton>("AddAllBtn")->isEnabled());
        QCOMPARE(table().RecordCount(), 25);
        if (kind == Prefixe)
            QCOMPARE(table().SortFields(), QStringLiteral("Indicatif;Date;Heure"));
    }

    // Kinds 5 to 9 need no input; the others wait for one.
    void findButtonRule()
    {
        for (int k = 0; k < SearchKindCount; ++k) {
            m_form->FindRadioGroupClick(k);
            QCOMPARE(w<QPushButton>("FindBtn")->isEnabled(), SearchNeedsNoInput(k) || k == Date);
        }
        m_form->FindRadioGroupClick(Indicatif);
        QTest::keyClicks(w<QLineEdit>("FindEdit"), "F");
        QVERIFY(w<QPushButton>("FindBtn")->isEnabled());
    }

    void addTwice()
    {
        select({0, 1});
        m_form->AddBtnClick();
        select({0, 1});
        m_form->AddBtnClick();
        const QList<TQSO> &e = m_form->selection().entries();
        QCOMPARE(e.size(), 4);
        QCOMPARE(e[0].Indicatif, QStringLiteral("F5ABC"));
        QCOMPARE(e[1].Indicatif, QStringLiteral("DL1XY"));
        QCOMPARE(e[2].NmrQso, e[0].NmrQso);
        QCOMPARE(e[3].NmrQso, e[1].NmrQso);
        QCOMPARE(text("Label29"), QStringLiteral("4 Qso dans la liste"));
        QCOMPARE(text("Panel8"), QStringLiteral("4 Qso dans la liste à imprimer..."));
        QCOMPARE(info(), QStringLiteral("Un ou des Qso ont été ajoutés"));
        QCOMPARE(w<QListWidget>("PrintList")->count(), 4);
        for (const char *b : {"EmptyBtn", "PrintBtn", "MarkBtn", "QslBtn"})
            QVERIFY2(w<QPushButton>(b)->isEnabled(), b);
        QVERIFY(!w<QPushButton>("RemoveBtn")->isEnabled());
        QVERIFY(radioIn("DonneesGroup", QStringLiteral("La liste triée"))->isChecked());
        // Snapshots leave out the locator and the two further flags.
        QVERIFY(e[0].Locator.isEmpty());
        QCOMPARE(e[0].Manager, QStringLiteral("via bureau"));
    }

    void addAll()
    {
        search(QslRecues);
        m_form->AddAllBtnClick();
        QCOMPARE(m_form->selection().size(), 2);
        QCOMPARE(info(), QStringLiteral("Des Qso ont été ajoutés."));
        QCOMPARE(text("Panel8"), QStringLiteral("2 Qso dans la liste à imprimer"));
        QVERIFY(!w<QPushButton>("AddAllBtn")->isEnabled());
    }

    // The sorted print list: each line stands for its own entry.
    void printListLines()
    {
        addNumbers({3, 1});   // G4ABC, then DL1XY
        QListWidget *list = w<QListWidget>("PrintList");
        QCOMPARE(list->item(0)->text(), QStringLiteral("DL1XY"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("G4ABC"));
        list->setCurrentRow(0);
        QCOMPARE(text("INDQso"), QStringLiteral("DL1XY"));
        QCOMPARE(text("FRQQso"), QStringLiteral("40m"));
        QVERIFY(w<QLabel>("Qsl_Rec")->isEnabled());
        QVERIFY(!w<QLabel>("IsMarked")->isEnabled());
        QVERIFY(w<QPushButton>("RemoveBtn")->isEnabled());
        m_form->RemoveBtnClick();
        QCOMPARE(m_form->selection().size(), 1);
        QCOMPARE(m_form->selection().entry(0).Indicatif, QStringLiteral("G4ABC"));
        QCOMPARE(info(), QStringLiteral("Un Qso a été enlevé."));
        QVERIFY(!w<QPushButton>("RemoveBtn")->isEnabled());
        QCOMPARE(text("Label29"), QStringLiteral("1 Qso dans la liste"));

        // Without a chosen line: the warning, nothing removed.
        m_form->RemoveBtnClick();
        QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
        QCOMPARE(m_ui->last()->text, QStringLiteral("Sélectionnez un indicatif svp..."));
        QCOMPARE(m_form->selection().size(), 1);

        m_form->EmptyBtnClick();
        QVERIFY(m_form->selection().isEmpty());
        QCOMPARE(text("Label29"), QStringLiteral("Liste vide"));
        QCOMPARE(text("Panel8"), QStringLiteral("Liste vide"));
        QCOMPARE(info(), QStringLiteral("Tous les Qso ont été enlevés."));
        QVERIFY(!w<QPushButton>("PrintBtn")->isEnabled());
        QVERIFY(radioIn("DonneesGroup", QStringLiteral("Tout le fichier"))->isChecked());
    }

    void marks()
    {
        addNumbers({0, 1});
        m_ui->answer(QMessageBox::No);
        m_form->MarkBtnClick();
        QCOMPARE(m_ui->last()->text, QStringLiteral("Marquer ce (ces) QSO ?"));
        QVERIFY(!flag(0, QsoField::IsMarked));
        m_ui->answer(QMessageBox::Yes);
        m_form->MarkBtnClick();
        QVERIFY(flag(0, QsoField::IsMarked) && flag(1, QsoField::IsMarked));
        QVERIFY(!w<QPushButton>("MarkBtn")->isEnabled());
        QVERIFY(table().IndexName().isEmpty());
        QVERIFY(m_dm->LogbookModified());

        // Unmarking works on the table as filtered: G4ABC (10m) keeps its mark.
        search(Bande);   // no band chosen: nothing; choose 20m
        w<QComboBox>("FindBand")->setCurrentText(QStringLiteral("20m"));
        m_form->FindBtnClick();
        m_ui->answer(QMessageBox::Yes);
        m_form->DmkBtnClick();
        QCOMPARE(m_ui->last()->text, QStringLiteral("Démarquer tous les QSO sélectionnés ?"));
        QVERIFY(!flag(0, QsoField::IsMarked));
        QVERIFY(flag(1, QsoField::IsMarked));
        QVERIFY(flag(3, QsoField::IsMarked));
        QVERIFY(!w<QPushButton>("DmkBtn")->isEnabled());
    }

    // QSL received and sent; a QSO deleted since it was added is skipped.
    void qslReceivedAndSent()
    {
        addNumbers({0, 7, 8});
        table().GoToRow(table().LookupFirst(kByNumero, {7}));
        table().Delete();
        m_ui->answer(QMessageBox::Yes);
        m_form->QslBtnClick();
        QVERIFY(flag(0, QsoField::Qsl_Rec) && flag(0, QsoField::Qsl_Env));
        QVERIFY(flag(8, QsoField::Qsl_Rec) && flag(8, QsoField::Qsl_Env));
        QCOMPARE(table().RecordCount(), 24);
        QVERIFY(!w<QPushButton>("QslBtn")->isEnabled());
    }

    void dataChoiceMessages()
    {
        m_form->PrintBtnClick();
        radioIn("DonneesGroup", QStringLiteral("La liste triée"))->click();
        QCOMPARE(m_ui->last()->text, QStringLiteral("Aucune liste n'a été créée..."));
        QVERIFY(radioIn("DonneesGroup", QStringLiteral("Tout le fichier"))->isChecked());
        QVERIFY(!w<QPushButton>("QRPrintBtn")->isEnabled());
        QVERIFY(!w<QGroupBox>("PMMGroup")->isEnabled());
        radioIn("DonneesGroup", QStringLiteral("Tout le fichier"))->click();
        QVERIFY(w<QPushButton>("QRPrintBtn")->isEnabled());
        addNumbers({1});
        m_form->EmptyBtnClick();
        radioIn("DonneesGroup", QStringLiteral("La liste triée"))->click();
        QCOMPARE(m_ui->last()->text, QStringLiteral("La liste est vide..."));
        QVERIFY(!w<QPushButton>("PreVisuBtn")->isEnabled());
        addNumbers({1});
        radioIn("DonneesGroup", QStringLiteral("La liste triée"))->click();
        QVERIFY(w<QPushButton>("PreVisuBtn")->isEnabled());
        QVERIFY(w<QGroupBox>("PMMGroup")->isEnabled());
        // The logbook is always the whole file, without a suffix.
        radioIn("PMMGroup", QStringLiteral("Mobile"))->click();
        m_form->ReportTypeClick(0);
        QVERIFY(radioIn("DonneesGroup", QStringLiteral("Tout le fichier"))->isChecked());
        QVERIFY(radioIn("PMMGroup", QStringLiteral("Station (défaut)"))->isChecked());
        QVERIFY(!w<QGroupBox>("DonneesGroup")->isEnabled());
        QVERIFY(!w<QGroupBox>("LabelModels")->isEnabled());
        QCOMPARE(w<QPushButton>("QRPrintBtn")->toolTip(), QStringLiteral("Lancer l'impression du carnet de trafic"));
    }

    void labelStatus_data()
    {
        QTest::addColumn<bool>("rec");
        QTest::addColumn<bool>("env");
        QTest::addColumn<bool>("ok");
        QTest::newRow("both ticked") << true << true << true;
        QTest::newRow("none ticked") << false << false << true;
        QTest::newRow("received only") << true << false << true;
        QTest::newRow("sent only") << false << true << true;
        QTest::newRow("closed without OK") << true << true << false;
    }
    // Labels from the selection as "Portable": the station with "/P" on every
    // label, a ticked answer sets its flag on every selected QSO, an unticked
    // one leaves it as it was (EA8AA keeps its confirmation), IsPrinted always;
    // the others untouched; the logbook left in date and time order.
    void labelStatus()
    {
        QFETCH(bool, rec);
        QFETCH(bool, env);
        QFETCH(bool, ok);
        addNumbers({2, 0, 4});   // EA8AA had both flags set
        m_form->PrintBtnClick();
        m_form->ReportTypeClick(2);
        radioIn("PMMGroup", QStringLiteral("Portable"))->click();
        answerStatus(rec, env, ok);
        const QString pdf = printPdf(QStringLiteral("labels.pdf"));
        QVERIFY2(QFile::exists(pdf), qPrintable(m_ui->texts().join('|')));
        QVERIFY(m_ui->wasShown(QStringLiteral("Statut de ces QSL ?")));
        QVERIFY(m_ui->beeps.contains(Interaction::Beep::Question));
        for (int n : {0, 2, 4}) {
            const bool had = n == 2;
            QCOMPARE(flag(n, QsoField::Qsl_Rec), had || (rec && ok));
            QCOMPARE(flag(n, QsoField::Qsl_Env), had || (env && ok));
            QVERIFY(flag(n, QsoField::IsPrinted));
        }
        QVERIFY(flag(1, QsoField::Qsl_Rec));   // not in the selection
        QVERIFY(!flag(3, QsoField::IsPrinted));
        const QString t = pdfText(pdf);
        QCOMPARE(t.count(QStringLiteral("FØXYZ/P")), 3);
        for (const char *call : {"EA8AA", "F5ABC", "FØABD"})
            QVERIFY2(t.contains(QLatin1String(call)) || t.contains(QString::fromUtf8(call)), call);
        QCOMPARE(t.count(QStringLiteral("is pleased to confirm this Qso")), 3);
        QCOMPARE(t.count(QStringLiteral("73's and good Dx")), 3);
        // The heading says what the cell holds, a date with its four-digit year.
        QVERIFY(t.contains(QStringLiteral("DATE")) && !t.contains(QStringLiteral("DD/MM/YY")));
        QVERIFY(t.contains(QStringLiteral("05/02/2024")));
        QCOMPARE(table().SortFields(), QStringLiteral("Date;Heure"));
        QCOMPARE(calls(table()).first(), QStringLiteral("DL1XY"));
    }

    // A printer that cannot print: the failure is shown and no flag changes.
    void printerFailure()
    {
        addNumbers({0, 1});
        m_form->ReportTypeClick(2);
        QPrinter &p = DefaultPrinter();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(m_dir->filePath(QStringLiteral("missing/out.pdf")));
        answerStatus(true, true, true);
        m_form->QRPrintBtnClick();
        QCOMPARE(m_ui->last()->text, PrintErrorText);
        QVERIFY(!flag(0, QsoField::IsPrinted));
        QVERIFY(!flag(0, QsoField::Qsl_Rec));
        QVERIFY(!table().ControlsDisabled());

        // The same printer with a folder that exists prints and records.
        p.setOutputFileName(m_dir->filePath(QStringLiteral("out.pdf")));
        answerStatus(true, false, true);
        m_form->QRPrintBtnClick();
        QVERIFY(QFile::exists(p.outputFileName()));
        QVERIFY(flag(0, QsoField::IsPrinted) && flag(1, QsoField::IsPrinted));
        p.setOutputFileName(QString());
    }

    // A preview changes nothing in the logbook.
    void previewChangesNothing()
    {
        addNumbers({0});
        m_form->ReportTypeClick(2);
        m_form->PreVisuBtnClick();
        QVERIFY(m_ui->last() && m_ui->last()->kind == QStringLiteral("dialog"));
        QVERIFY(!flag(0, QsoField::IsPrinted));
        QVERIFY(!m_dm->LogbookModified());
    }

    // The logbook: landscape, warned about, title without suffix, all records.
    void logbookPdf()
    {
        m_form->ReportTypeClick(0);
        const QString pdf = printPdf(QStringLiteral("carnet.pdf"));
        QVERIFY(m_ui->texts().join('\n').contains(QStringLiteral("orientation paysage")));
        const QString t = pdfText(pdf);
        QVERIFY(t.contains(QStringLiteral("Carnet de trafic - Station FØXYZ")));
        QVERIFY(!t.contains(QStringLiteral("FØXYZ/")));
        for (const char *h : {"INDICATIF", "WAS/DF", "QSLR", "QSLE", "INFORMATIONS", "Page 1"})
            QVERIFY2(t.contains(QLatin1String(h)), h);
        for (const QString &c : calls(table()))
            QVERIFY2(t.contains(c), qPrintable(c));
        QVERIFY(t.contains(QStringLiteral("via bureau")));
        // QSL flags in French.
        QVERIFY(t.contains(QStringLiteral("Oui")) && t.contains(QStringLiteral("Non")));
        QVERIFY(!t.contains(QStringLiteral("True")) && !t.contains(QStringLiteral("False")));
        QCOMPARE(table().SortFields(), QStringLiteral("Date;Heure"));
    }

    void listPdf_data()
    {
        QTest::addColumn<bool>("fromSelection");
        QTest::newRow("whole file") << false;
        QTest::newRow("sorted list as mobile") << true;
    }
    void listPdf()
    {
        QFETCH(bool, fromSelection);
        if (fromSelection) {
            addNumbers({2, 1});
            radioIn("PMMGroup", QStringLiteral("Mobile"))->click();
        }
        m_form->ReportTypeClick(1);
        const QString t = pdfText(printPdf(QStringLiteral("liste.pdf")));
        QVERIFY(t.contains(fromSelection ? QStringLiteral("Station FØXYZ/M") : QStringLiteral("Station FØXYZ")));
        for (const char *h : {"INDICATIF", "LUI", "MOI", "QSLR", "QSLE", "INFORMATIONS", "Page 1"})
            QVERIFY2(t.contains(QLatin1String(h)), h);
        if (fromSelection) {
            QVERIFY(t.contains(QStringLiteral("EA8AA")) && t.contains(QStringLiteral("DL1XY")));
            QVERIFY(!t.contains(QStringLiteral("F5ABC")));
            QVERIFY(t.contains(QStringLiteral("OUI")) && t.contains(QStringLiteral("NON")));
        } else {
            QCOMPARE(t.count(QStringLiteral("K1A")), 20);
            QVERIFY(t.contains(QStringLiteral("OUI")) && t.contains(QStringLiteral("NON")));
            QVERIFY(!t.contains(QStringLiteral("True")) && !t.contains(QStringLiteral("False")));
        }
    }

    // "Tout le fichier" prints the whole logbook even while a search that
    // found nothing filters it; the search is still there afterwards.
    void wholeFileIgnoresTheSearch()
    {
        m_form->FindRadioGroupClick(Indicatif);
        w<QLineEdit>("FindEdit")->setText(QStringLiteral("NOBODY"));
        m_form->FindBtnClick();
        QCOMPARE(table().RecordCount(), 0);
        m_form->ReportTypeClick(1);
        const QString t = pdfText(printPdf(QStringLiteral("tout.pdf")));
        QCOMPARE(t.count(QStringLiteral("K1A")), 20);
        QVERIFY(t.contains(QStringLiteral("F5ABC")));
        QVERIFY(table().Filtered());
        QCOMPARE(table().RecordCount(), 0);
    }

    // An empty logbook or an unusable label layout prints nothing.
    void nothingToPrint()
    {
        delete m_form;
        m_form = nullptr;
        fill(table(), {});
        openForm();
        m_form->ReportTypeClick(2);
        answerStatus(true, true, true);
        const QString pdf = printPdf(QStringLiteral("vide.pdf"));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(m_ui->last()->text, NothingToPrintText);
        fill(table(), logbook());
        w<QDoubleSpinBox>("COLSpin")->setValue(0);
        printPdf(QStringLiteral("zero.pdf"));
        QCOMPARE(m_ui->last()->text, LabelLayoutErrorText);
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("zero.pdf"))));
        QVERIFY(!flag(0, QsoField::IsPrinted));
    }

    void models_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("3422") << "70mm x 35mm x 3" << 3422 << 69 << 8;
        QTest::newRow("J8160") << "63,5mm x 38,1mm x 3" << 8160 << 64 << 7;
        QTest::newRow("J8161") << "63,5mm x 46,56mm x 3" << 8161 << 64 << 6;
        QTest::newRow("3477") << "105mm x 41mm x 2" << 3477 << 104 << 7;
    }
    // A model fills the five fields, shows its description and redraws the sketch.
    void models()
    {
        QFETCH(QString, item);
        QFETCH(int, code);
        QFETCH(int, width);
        QFETCH(int, rows);
        m_form->ReportTypeClick(2);
        radioIn("LabelModels", item)->click();
        QCOMPARE(DefaultData().LBLMOD, code);
        const LabelGeometry g = m_form->currentAdjust().geometry();
        QCOMPARE(g.labelWidth(), width);
        QCOMPARE(g.rowsPerPage(), rows);
        QVERIFY(text("PrintInfo").contains(QString::number(code)));
        QCOMPARE(m_form->sketch()->rows(), rows);
        QCOMPARE(m_form->sketch()->geometry().labelHeight, w<QDoubleSpinBox>("HLBSpin")->value());
        // Any change of a field redraws the sketch with it.
        w<QDoubleSpinBox>("HLBSpin")->setValue(30);
        QCOMPARE(m_form->sketch()->geometry().labelHeight, 30.0);
    }

    // Saving a personal model adds "Etiquette perso" once and updates it.
    void personalModel()
    {
        {
            Settings s;
            s.writeBool(QStringLiteral("Impression"), QStringLiteral("Perso"), false);
        }
        openForm();
        auto persoItems = [&] {
            int n = 0;
            for (QRadioButton *b : w<QGroupBox>("LabelModels")->findChildren<QRadioButton *>())
                n += b->text() == QStringLiteral("Etiquette perso");
            return n;
        };
        QCOMPARE(persoItems(), 0);
        m_form->ReportTypeClick(2);
        m_form->AdjustBtnClick();
        QCOMPARE(w<QPushButton>("AdjustBtn")->text(), QStringLiteral("&Ne plus ajuster"));
        QVERIFY(w<QPushButton>("CfgPersoBtn")->isEnabled());
        w<QDoubleSpinBox>("HLBSpin")->setValue(40.5);
        w<QDoubleSpinBox>("COLSpin")->setValue(2.4);
        m_form->SaveConfigPersoClick();
        QCOMPARE(persoItems(), 1);
        QVERIFY(radioIn("LabelModels", QStringLiteral("Etiquette perso"))->isChecked());
        QCOMPARE(DefaultData().LBLMOD, PersonalModelCode);
        QVERIFY(!w<QPushButton>("CfgPersoBtn")->isEnabled());
        Settings s;
        QCOMPARE(s.readString(QStringLiteral("Impression"), QStringLiteral("Hauteur"), {}), QStringLiteral("40.5"));
        QCOMPARE(s.readInteger(QStringLiteral("Impression"), QStringLiteral("Colonnes"), 0), 2);
        QVERIFY(s.readBool(QStringLiteral("Impression"), QStringLiteral("Perso"), false));

        w<QDoubleSpinBox>("HLBSpin")->setValue(44);
        m_form->SaveConfigPersoClick();
        QCOMPARE(persoItems(), 1);
        QCOMPARE(s.readString(QStringLiteral("Impression"), QStringLiteral("Hauteur"), {}), QStringLiteral("44"));

        // Reopened: the personal model is there and chosen again.
        m_form->CloseTheWindow();
        openForm();
        QCOMPARE(persoItems(), 1);
        QVERIFY(radioIn("LabelModels", QStringLiteral("Etiquette perso"))->isChecked());
        QCOMPARE(w<QDoubleSpinBox>("HLBSpin")->value(), 44.0);

        m_form->AdjustBtnClick();
        m_form->AdjustBtnClick();
        QCOMPARE(w<QPushButton>("AdjustBtn")->text(), QStringLiteral("&Ajuster les réglages"));
        m_form->LoadDefaultConfig();
        QVERIFY(radioIn("ReportType", QStringLiteral("Carnet de trafic"))->isChecked());
        QVERIFY(radioIn("LabelModels", QStringLiteral("70mm x 37mm x 3"))->isChecked());
        QVERIFY(radioIn("DonneesGroup", QStringLiteral("Tout le fichier"))->isChecked());
    }

    // Closing stores the place and the model and tells the main window.
    void closing()
    {
        QSignalSpy spy(MainMessenger::instance(), &MainMessenger::message);
        m_form->ReportTypeClick(2);
        radioIn("LabelModels", QStringLiteral("105mm x 48mm x 2"))->click();
        addNumbers({1});
        search(QslRecues);
        m_form->close();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), int(MainCode::CloseFind));
        Settings s;
        QCOMPARE(s.readInteger(QStringLiteral("Impression"), QStringLiteral("Modele"), 0), 3424);
        QVERIFY(s.contains(QStringLiteral("Divers"), QStringLiteral("FdfLeft")));
        QVERIFY(m_form->selection().isEmpty());
        // The search ends with its window: the grid shows the whole logbook again.
        QVERIFY(!table().Filtered());
        QCOMPARE(table().RecordCount(), 25);

        Settings::setWriteFailure(true);
        openForm();
        m_form->close();
        QCOMPARE(m_ui->last()->text, SettingsWriteErrorText);
        Settings::setWriteFailure(false);
    }
};

QTEST_MAIN(TestFindForm)
#include "test_findform.moc"
