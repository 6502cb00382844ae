// The DXCC list window, its regional maps and the list editor.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QScreen>
#include <QtTest>

#include "dxcc/dxccedit.h"
#include "dxcc/dxcclist.h"
#include "dxcc/moddxdlg.h"
#include "dxcc/paysform.h"
#include "dxcc/prefixes.h"
#include "ui/interaction.h"
#include "ui/maplib.h"
#include "ui/settings.h"
#include "ui/shellstate.h"
#include "common/widgets.h"

using namespace trafi;
using trafi::testing::child;

namespace {
// Stored out of alphabetical order, so the file written on Terminer shows the sorting; LU is the
// south-west case for the coordinate labels.
const QByteArray kList = "F|France|27|14|48N|2E|EU|227\r\n"
                         "FG|Guadeloupe|11|08|16N|61W|NA|79\r\n"
                         "LU|Argentina|14|13|34S|58W|SA|100\r\n"
                         "DL|Fed. Rep. of Germany|28|14|51N|10E|EU|230\r\n";
}

class TestPaysForm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedInteraction *m_ui = nullptr;
    DxccList m_list;
    QMdiArea *m_area = nullptr;
    TPaysForm *m_form = nullptr;

    // Texts of grid column c from top to bottom.
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < m_form->grid()->rowCount(); ++r)
            out << m_form->grid()->item(r, c)->text();
        return out;
    }
    // Runs the editor with `script`, answering its questions from `answers`.
    int runEditor(const std::function<void(TModDxDlg *)> &script)
    {
        // When the editor dialog opens, the script drives it while it is shown.
        m_ui->answerDialog([script](QDialog *d) {
            auto *dlg = qobject_cast<TModDxDlg *>(d);
            script(dlg);
            return -1;
        });
        // BitBtn9 opens the list editor.
        child<QPushButton>(m_form, "BitBtn9")->click();
        return 0;
    }

private slots:
    // The temporary directory is shared by all tests, so a test that writes Dxcc.dta must remove
    // it before the next one runs.
    void initTestCase()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(LoadMapLibrary(QStringLiteral(TRAFI_BIN_DIR)));
    }
    void init()
    {
        Settings::useFolder(m_dir->filePath("settings"));
        // Clears any forced settings write failure, so every test starts with writable settings.
        Settings::setWriteFailure(false);
        m_ui = new ScriptedInteraction;
        SetUI(m_ui);
        State() = ShellState{};
        State().ProgramDir = m_dir->path() + QLatin1Char('/');
        QVERIFY(m_list.parse(kList, AdifCodeRule::Required));
        m_area = new QMdiArea;
        m_area->resize(900, 700);
        // The form sits in an MDI sub-window, so its parentWidget is the sub-window whose position
        // is moved and stored.
        m_form = new TPaysForm(m_list, m_area);
        m_area->addSubWindow(m_form)->show();
        m_area->show();
    }
    void cleanup()
    {
        // Deleting the area deletes the sub-window and the form with it, which is why m_form is
        // only reset.
        delete m_area;
        m_area = nullptr;
        m_form = nullptr;
        SetUI(nullptr);
    }

    void showsTheListInItsGrid()
    {
        QTableWidget *g = m_form->grid();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Contrées du DXCC"));
        QCOMPARE(g->objectName(), QStringLiteral("DXGrid"));
        QCOMPARE(column(0), (QStringList{"F", "FG", "LU", "DL"}));
        // The CQ zone is column 2 and keeps its text "08"; the ITU zone is column 3.
        QCOMPARE(column(2), (QStringList{"14", "08", "13", "14"}));
        QCOMPARE(column(3), (QStringList{"27", "11", "14", "28"}));
        QCOMPARE(g->horizontalHeaderItem(1)->text(), QStringLiteral("CONTREES"));
        QVERIFY(g->isColumnHidden(5) && g->isColumnHidden(6));
        QCOMPARE(g->columnWidth(1), 210);
        QCOMPARE(g->palette().color(QPalette::AlternateBase), QColor(0xD7, 0xE4, 0xF2));
        QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void prefixSearch()
    {
        auto *pfx = child<QLineEdit>(m_form, "PFXEdit");
        // Lowercase is turned into uppercase. Each keystroke selects the first row whose prefix
        // matches; "FGX" matches nothing, so FG stays selected.
        QTest::keyClicks(pfx, "f");
        QCOMPARE(pfx->text(), QStringLiteral("F"));
        QCOMPARE(m_form->grid()->currentRow(), 0);
        QTest::keyClicks(pfx, "g");
        QCOMPARE(m_form->grid()->currentRow(), 1);
        QTest::keyClicks(pfx, "X");
        QCOMPARE(m_form->grid()->currentRow(), 1);
        // A typed zero is the slashed zero.
        pfx->clear();
        QTest::keyClicks(pfx, "0");
        QCOMPARE(pfx->text(), QStringLiteral("Ø"));
    }

    void coordinatesOfAClickedRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::newRow("north east") << 0 << "Latitude : 48° Nord" << "Longitude : 2° Est";
        QTest::newRow("south west") << 2 << "Latitude : 34° Sud" << "Longitude : 58° Ouest";
    }
    // Clicking a row's country cell fills the three status panels with the country, then latitude
    // and longitude spelled out with their direction.
    void coordinatesOfAClickedRow()
    {
        QFETCH(int, row);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QTableWidget *g = m_form->grid();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(row, 1)).center());
        QCOMPARE(m_form->panelText(0), g->item(row, 1)->text());
        QCOMPARE(m_form->panelText(1), lat);
        QCOMPARE(m_form->panelText(2), lon);
    }

    void regionalMaps()
    {
        // BitBtn4 opens the Europe map and stays off while that map is open.
        auto *europe = child<QPushButton>(m_form, "BitBtn4");
        QCOMPARE(europe->text(), QStringLiteral("Europe"));
        europe->click();
        auto *map = m_form->findChild<TMapForm *>();
        QVERIFY(map);
        QCOMPARE(map->windowTitle(), QStringLiteral("Carte DXCC de l'Europe"));
        QVERIFY(map->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!europe->isEnabled());
        // Whole on the screen: at its stored place when it fits there.
        const QRect screen = map->screen()->availableGeometry();
        QVERIFY(screen.contains(QRect(map->pos(), map->size())));
        // The stored place is only checked when the map, plus 32 pixels of height, fits at 250,250
        // on this screen.
        if (screen.contains(QRect(QPoint(250, 250), map->size() + QSize(0, 32))))
            QCOMPARE(map->pos(), QPoint(250, 250));
        QVERIFY(!m_form->ShowMap(4)); // no second Europe
        QCOMPARE(m_form->findChildren<TMapForm *>().size(), 1);
        QVERIFY(m_form->ShowMap(5)); // another region opens beside it
        QPointer<TMapForm> gone(map);
        // A click on the map closes it; QTRY_VERIFY waits for the deferred deletion, after which
        // the Europe button is enabled again.
        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!gone);
        QVERIFY(europe->isEnabled());
        QVERIFY(m_ui->shown.isEmpty());
    }

    void aMissingMapIsReported()
    {
        // With the map library unloaded the map cannot be found, so a warning is shown and no map
        // window is created.
        UnloadMapLibrary();
        child<QPushButton>(m_form, "BitBtn1")->click();
        QVERIFY(LoadMapLibrary(QStringLiteral(TRAFI_BIN_DIR)));
        QCOMPARE(m_ui->last()->title, QStringLiteral("Erreur !"));
        QCOMPARE(m_ui->last()->icon, MsgIcon::Warning);
        QVERIFY(m_ui->last()->text.startsWith(QStringLiteral("La carte que vous voulez afficher est introuvable...")));
        QVERIFY(child<QPushButton>(m_form, "BitBtn1")->isEnabled());
        QVERIFY(!m_form->findChild<TMapForm *>());
    }

    // Closing the sub-window stores its own position and the open map's screen position, then
    // closes the maps.
    void closingStoresPositionsAndClosesMaps()
    {
        QVERIFY(m_form->ShowMap(4));
        m_form->parentWidget()->move(100, 80);
        // The maps are windows of their own: their place is a screen place.
        const QPoint map = m_form->parentWidget()->mapToGlobal(QPoint(100, 100));
        m_form->parentWidget()->close();
        Settings s;
        QCOMPARE(s.readInteger("Divers", "PyfLeft", 0), 100);
        QCOMPARE(s.readInteger("Divers", "PyfTop", 0), 80);
        QCOMPARE(s.readInteger("Divers", "MapLeft", 0), map.x());
        QCOMPARE(s.readInteger("Divers", "MapTop", 0), map.y());
        auto openMaps = [] {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                n += qobject_cast<TMapForm *>(w) && w->isVisible() ? 1 : 0;
            return n;
        };
        // QTRY_COMPARE gives the map windows time to close before they are counted.
        QTRY_COMPARE(openMaps(), 0);
    }

    void addingAPrefixIsLiveAtOnce()
    {
        // Answers are queued in the order the questions come: adding the prefix, then writing the
        // file when OK is pressed.
        m_ui->answer(QMessageBox::Yes); // "Ajouter ce préfixe ?"
        m_ui->answer(QMessageBox::No);  // "Modifier le fichier Dxcc.dta ?"
        runEditor([this](TModDxDlg *d) {
            auto *pfx = child<QLineEdit>(d, "Prefixe");
            QTest::keyClicks(pfx, "tx5");
            QCOMPARE(pfx->text(), QStringLiteral("TX5"));
            QVERIFY(child<QPushButton>(d, "AddBtn")->isEnabled());
            QVERIFY(!child<QPushButton>(d, "ModifyBtn")->isEnabled());
            d->setFields({"TX5", "Clipperton Island", "22", "57", "10N", "109W", "NA", "36"});
            child<QPushButton>(d, "AddBtn")->click();
            QCOMPARE(child<QListWidget>(d, "ListePrefixe")->count(), 5);
            QCOMPARE(child<QListWidget>(d, "ListePrefixe")->item(4)->text(), QStringLiteral("TX5"));
            QCOMPARE(pfx->text(), QString());
            // Live before the editor even closes.
            const TPAYSDXCC *r = resolvePrefix(m_list, u"TX5ABC");
            QVERIFY(r);
            QCOMPARE(r->FCQZ, QStringLiteral("22"));
            QCOMPARE(r->FITU, QStringLiteral("57"));
            QCOMPARE(r->FADI, 36);
            child<QPushButton>(d, "OkBtn")->click();
        });
        QCOMPARE(m_list.at(4).FPFX, QStringLiteral("TX5"));
        QCOMPARE(column(0), (QStringList{"F", "FG", "LU", "DL", "TX5"}));
        QVERIFY(m_ui->wasShown(QStringLiteral("Ajouter ce préfixe ?")));
        QVERIFY(m_ui->wasShown(QStringLiteral("Modifier le fichier Dxcc.dta ?")));
        // Answering No to the write leaves Dxcc.dta uncreated.
        QVERIFY(!QFile::exists(dxccFilePath(State().ProgramDir)));
    }

    void aNonNumericAdifCodeStoresNothing_data()
    {
        QTest::addColumn<bool>("modify");
        QTest::newRow("adding") << false;
        QTest::newRow("modifying") << true;
    }
    // An ADIF code of "abc" is refused with a warning, both when adding and when modifying. The
    // editor keeps the typed text, and neither the editor's list nor m_list changes.
    void aNonNumericAdifCodeStoresNothing()
    {
        QFETCH(bool, modify);
        const QStringList before = m_list.lines();
        m_ui->answer(QMessageBox::Yes);
        runEditor([this, modify](TModDxDlg *d) {
            auto *lines = child<QListWidget>(d, "ListePrefixe");
            if (modify) {
                lines->setCurrentRow(1);
                QCOMPARE(d->fields().country, QStringLiteral("Guadeloupe"));
                QVERIFY(child<QPushButton>(d, "ModifyBtn")->isEnabled());
                QVERIFY(!child<QPushButton>(d, "AddBtn")->isEnabled());
                child<QLineEdit>(d, "Contree")->setText(QStringLiteral("Changed"));
                child<QLineEdit>(d, "ADIFID")->setText(QStringLiteral("abc"));
                child<QPushButton>(d, "ModifyBtn")->click();
            } else {
                d->setFields({"TX6", "Somewhere", "22", "57", "10N", "109W", "NA", "abc"});
                child<QPushButton>(d, "AddBtn")->click();
            }
            QCOMPARE(lines->count(), 4);
            QCOMPARE(m_ui->last()->text, QStringLiteral("Erreur dans la saisie...\n\rVérifiez vos données !"));
            QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
            QCOMPARE(d->fields().adif, QStringLiteral("abc"));
            child<QPushButton>(d, "CancelBtn")->click();
        });
        QCOMPARE(m_list.lines(), before);
    }

    // Typing LU in the editor selects its row; the modify is applied to m_list at once, then FG is
    // deleted, LU moves up to row 1, and with nothing selected Modify and Delete turn off.
    void modifyAndDelete()
    {
        m_ui->answer(QMessageBox::Yes); // modify
        m_ui->answer(QMessageBox::Yes); // delete
        runEditor([this](TModDxDlg *d) {
            auto *lines = child<QListWidget>(d, "ListePrefixe");
            QTest::keyClicks(child<QLineEdit>(d, "Prefixe"), "LU");
            QCOMPARE(lines->currentRow(), 2);
            QCOMPARE(d->fields().country, QStringLiteral("Argentina"));
            child<QLineEdit>(d, "ZoneCQ")->setText(QStringLiteral("12"));
            child<QLineEdit>(d, "ADIFID")->setText(QStringLiteral("101"));
            child<QPushButton>(d, "ModifyBtn")->click();
            QCOMPARE(m_list.at(2).FCQZ, QStringLiteral("12"));
            QCOMPARE(m_list.at(2).FADI, 101);
            lines->setCurrentRow(1);
            child<QPushButton>(d, "DeleteBtn")->click();
            QCOMPARE(m_list.count(), 3);
            QCOMPARE(lines->count(), 3);
            QCOMPARE(lines->item(1)->text(), QStringLiteral("LU"));
            QVERIFY(!child<QPushButton>(d, "ModifyBtn")->isEnabled());
            QVERIFY(!child<QPushButton>(d, "DeleteBtn")->isEnabled());
            child<QPushButton>(d, "CancelBtn")->click();
        });
        // "Abandon": the changes stay in memory, the grid as it was.
        QCOMPARE(m_list.prefixes(), (QStringList{"F", "LU", "DL"}));
        QCOMPARE(column(0), (QStringList{"F", "FG", "LU", "DL"}));
    }

    // OK with Yes writes every record sorted, DL first, with CR LF ends; the file is then removed
    // because the directory is shared.
    void terminerWritesTheFile()
    {
        m_ui->answer(QMessageBox::Yes); // "Modifier le fichier Dxcc.dta ?"
        const QString path = dxccFilePath(State().ProgramDir);
        m_ui->answerDialog([](QDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
            return -1;
        });
        child<QPushButton>(m_form, "BitBtn9")->click();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("DL|Fed. Rep. of Germany|28|14|51N|10E|EU|230\r\n"
                                         "F|France|27|14|48N|2E|EU|227\r\n"
                                         "FG|Guadeloupe|11|08|16N|61W|NA|79\r\n"
                                         "LU|Argentina|14|13|34S|58W|SA|100\r\n"));
        QVERIFY(f.remove());
    }
};

QTEST_MAIN(TestPaysForm)
#include "test_paysform.moc"
