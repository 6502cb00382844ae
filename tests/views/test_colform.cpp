/*
 * Checks TColForm, a dialog that edits a TColRecs and a TGridStyle in place. Its buttons, list and
 * radio groups, found here by object name, write straight into the values passed in. The Default
 * button resets both, to values that differ from firstStartColumns in some widths and
 * visibilities. The column list chooses which record the edit controls show and change. The colour
 * buttons go through the replaceable colorChooser, which init sets to one that always cancels, so
 * no test opens a real colour dialog.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "views/colform.h"

using namespace trafi;

class TestColForm : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // colorChooser() returns an assignable chooser used by the form. Setting it here affects
        // every later click until init runs again.
        TColForm::colorChooser() = [](const QColor &, QWidget *) -> std::optional<QColor> {
            return std::nullopt;
        };
    }

    void resetGivesItsOwnDefaults()
    {
        TColRecs cols = firstStartColumns();
        TGridStyle style = firstStartStyle();
        style.tableFontSize = 11;
        style.alternateColor = 0x123456;
        // Non-default values are set first, so the reset is seen to change them.
        cols[3].title = QStringLiteral("xx");
        TColForm f(cols, style);
        f.findChild<QPushButton *>(QStringLiteral("DefaultBtn"))->click();

        QCOMPARE(style.alternateColor, tcolor::GradientInactiveCaption);
        QCOMPARE(style.titleBandColor, tcolor::GradientInactiveCaption);
        QCOMPARE(style.titleFontColor, tcolor::WindowText);
        QCOMPARE(style.tableFontSize, 8);
        QVERIFY(style.titleFontBold);
        for (int i = 0; i < GridColumnCount; ++i) {
            QCOMPARE(cols[i].align, 0);
            QCOMPARE(cols[i].titleAlign, 0);
            QVERIFY(!cols[i].bold);
            // The 9.7 columns keep their first-start visibility.
            QCOMPARE(cols[i].visible, i < GridColumnCount96a || firstStartColumns()[i].visible);
        }
        QCOMPARE(cols[3].title, QStringLiteral("HEURE"));
        // The reset width for column 20 is 25, below the first-start width checked next.
        QCOMPARE(cols[20].width, 25);
        // The first start shows "ADIF CODE" whole: at least the grid's 30, wider than the reset.
        QVERIFY(firstStartColumns()[20].width >= 30);
        QCOMPARE(cols[1].fontColor, tcolor::Red);
        QCOMPARE(cols[10].fontColor, tcolor::Green);
        QCOMPARE(cols[5].fontColor, tcolor::Blue);
        QCOMPARE(cols[6].fontColor, tcolor::Black);
        // The size group follows the reset at once.
        QVERIFY(f.findChild<QRadioButton *>(QStringLiteral("TABSize0"))->isChecked());
    }

    void columnEditsGoToTheSharedValues()
    {
        TColRecs cols = firstStartColumns();
        TGridStyle style = firstStartStyle();
        TColForm f(cols, style);
        auto *box = f.findChild<QListWidget *>(QStringLiteral("ColBox"));
        QCOMPARE(box->count(), GridColumnCount);
        // Row 19 is labelled Locator in the list, while the title field shows the column title
        // LOCATOR.
        QCOMPARE(box->item(19)->text(), QStringLiteral("Locator"));
        // The form starts with column 0 selected.
        QCOMPARE(f.selectedColumn(), 0);
        box->setCurrentRow(19);
        auto *nom = f.findChild<QLineEdit *>(QStringLiteral("NOMEdit"));
        QCOMPARE(nom->text(), QStringLiteral("LOCATOR"));
        nom->setText(QStringLiteral("LOC"));
        f.findChild<QRadioButton *>(QStringLiteral("COLVisiGroup1"))->click();
        f.findChild<QRadioButton *>(QStringLiteral("COLAlignGroup2"))->click();
        f.findChild<QCheckBox *>(QStringLiteral("COLGrasBox"))->setChecked(true);
        // Each edit reaches cols at once, with no OK step.
        QCOMPARE(cols[19].title, QStringLiteral("LOC"));
        QVERIFY(!cols[19].visible);
        QCOMPARE(cols[19].align, 2);
        QVERIFY(cols[19].bold);
        // Selecting another column shows its values without touching the first.
        box->setCurrentRow(1);
        QCOMPARE(nom->text(), QStringLiteral("INDICATIF"));
        // The bold box and the visibility group now show column 1's own first-start values, bold
        // and visible, not column 19's edits.
        QVERIFY(f.findChild<QCheckBox *>(QStringLiteral("COLGrasBox"))->isChecked());
        QVERIFY(f.findChild<QRadioButton *>(QStringLiteral("COLVisiGroup0"))->isChecked());
        QCOMPARE(cols[19].title, QStringLiteral("LOC"));
    }

    void sizesAndColours()
    {
        TColRecs cols = firstStartColumns();
        TGridStyle style = firstStartStyle();
        style.titleFontSize = 8;
        TColForm f(cols, style);
        // Title size 8 selects the first size button. HEADERFNTSIZE3 stands for 11 and TABSize2
        // for 10.
        QVERIFY(f.findChild<QRadioButton *>(QStringLiteral("HEADERFNTSIZE0"))->isChecked());
        f.findChild<QRadioButton *>(QStringLiteral("HEADERFNTSIZE3"))->click();
        QCOMPARE(style.titleFontSize, 11);
        f.findChild<QRadioButton *>(QStringLiteral("TABSize2"))->click();
        QCOMPARE(style.tableFontSize, 10);

        // A cancelled chooser changes nothing; a chosen colour is stored as a plain value.
        f.findChild<QPushButton *>(QStringLiteral("ALTColorBtn"))->click();
        // With the chooser cancelling, alternateColor keeps its first-start value,
        // InactiveCaption.
        QCOMPARE(style.alternateColor, tcolor::InactiveCaption);
        QColor seen;
        TColForm::colorChooser() = [&seen](const QColor &initial, QWidget *) -> std::optional<QColor> {
            seen = initial;
            return QColor(0x11, 0x22, 0x33);
        };
        f.findChild<QPushButton *>(QStringLiteral("ALTColorBtn"))->click();
        QCOMPARE(seen, toQColor(tcolor::InactiveCaption));
        // QColor(0x11, 0x22, 0x33) is stored as TColor 0x00332211, with red in the low byte and
        // blue in the third byte.
        QCOMPARE(style.alternateColor, TColor(0x00332211));
        // The ALTBND swatch shows the new colour through its Window palette role.
        QCOMPARE(f.findChild<QWidget *>(QStringLiteral("ALTBND"))->palette().color(QPalette::Window),
                 QColor(0x11, 0x22, 0x33));
        f.findChild<QListWidget *>(QStringLiteral("ColBox"))->setCurrentRow(4);
        f.findChild<QPushButton *>(QStringLiteral("COLFONTCOLORBtn"))->click();
        // The font colour button writes to the column selected in the list, here column 4.
        QCOMPARE(cols[4].fontColor, TColor(0x00332211));
    }
};

QTEST_MAIN(TestColForm)
#include "test_colform.moc"
