// Outside text with markup stays text: labels, message boxes, task dialogs,
// tool tips and input dialogs, once the guard the programs install is on.
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QToolTip>

#include "ui/plaintext.h"
#include "ui/taskdialog.h"

using namespace trafi;

namespace {
// The markup mixes block elements (a heading and a table), an image with an event attribute and a
// font tag. A label rendering it as rich text would therefore look different from the literal
// string, and would be taller.
const QString kMarkup = QStringLiteral("<h1>gros</h1><table><tr><td>x</td></tr></table>"
                                       "<img src=x onerror=alert(1)><font size=7>F</font>");
}

class TestPlainText : public QObject {
    Q_OBJECT

private slots:
    // Installed once, before any widget in these tests is created. Every check below relies on it
    // being active.
    void initTestCase() { installPlainTextGuard(); }
    void labels();
    void dialogs();
    void toolTip();
};

void TestPlainText::labels()
{
    QWidget top;
    auto *outside = new QLabel(&top);
    auto *chosen = new QLabel(&top);
    chosen->setTextFormat(Qt::RichText);  // a window's own markup, on purpose
    auto *later = new QLabel(&top);
    outside->setText(kMarkup);
    chosen->setText(u"<b>TRAFILOG</b>"_qs);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    // The outside label left at its automatic format is switched to plain text. The label given
    // RichText explicitly keeps it.
    QCOMPARE(outside->textFormat(), Qt::PlainText);
    QCOMPARE(chosen->textFormat(), Qt::RichText);
    // Set after showing, too.
    later->setText(kMarkup);
    QCOMPARE(later->textFormat(), Qt::PlainText);
    // Text set after showing is forced to plain as well, and the stored text is kept exactly as
    // given, neither stripped nor escaped.
    QCOMPARE(later->text(), kMarkup);
    // A rendered <h1> and table would be several lines high; the text is one.
    QVERIFY(outside->sizeHint().height() < 2 * outside->fontMetrics().height());
    // A label made after the first windows is guarded as well.
    QLabel alone(kMarkup);
    // Showing the standalone label is enough to switch its format, without waiting for exposure.
    alone.show();
    QCOMPARE(alone.textFormat(), Qt::PlainText);
}

void TestPlainText::dialogs()
{
    // The markup is set as both the main text and the informative text, so two of the box's inner
    // labels must carry it.
    QMessageBox box(QMessageBox::Warning, u"Attention !"_qs, kMarkup, QMessageBox::Ok);
    box.setInformativeText(kMarkup);
    box.show();
    const QList<QLabel *> boxLabels = box.findChildren<QLabel *>();
    int texts = 0;
    for (QLabel *l : boxLabels) {
        if (l->text() == kMarkup) {
            ++texts;
            QCOMPARE(l->textFormat(), Qt::PlainText);
        }
    }
    // Exactly two labels must match. Had the box altered the text, no label would match and the
    // plain-text check in the loop would never run.
    QCOMPARE(texts, 2);
    box.close();

    TaskDialogInfo info;
    info.title = u"Informations sur TRAFILOG"_qs;
    info.instruction = kMarkup;
    info.content = kMarkup;
    info.expandedText = kMarkup;
    // The task dialog's labels are found by object name, so renaming Instruction, Content or
    // ExpandedText in the dialog breaks this test.
    TTaskDialog task(info);
    for (const char *name : {"Instruction", "Content", "ExpandedText"}) {
        auto *l = task.findChild<QLabel *>(QString::fromLatin1(name));
        QVERIFY(l);
        QCOMPARE(l->textFormat(), Qt::PlainText);
        QCOMPARE(l->text(), kMarkup);
    }

    QInputDialog input;
    input.setLabelText(kMarkup);
    input.show();
    bool found = false;
    // The input dialog's label is found by matching its text, so the test does not depend on its
    // object name.
    for (QLabel *l : input.findChildren<QLabel *>())
        if (l->text() == kMarkup) {
            found = true;
            QCOMPARE(l->textFormat(), Qt::PlainText);
        }
    QVERIFY(found);
    input.close();
}

void TestPlainText::toolTip()
{
    QWidget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QToolTip::showText(w.mapToGlobal(QPoint(5, 5)), kMarkup, &w);
    // QTRY_VERIFY polls the event loop until the tip appears, since showing it may be deferred.
    QTRY_VERIFY(QToolTip::isVisible());
    QLabel *tip = nullptr;
    // The tip is a private label class, found among the top-level widgets by its class name and by
    // being visible.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->inherits("QTipLabel") && t->isVisible())
            tip = qobject_cast<QLabel *>(t);
    QVERIFY(tip);
    QCOMPARE(tip->textFormat(), Qt::PlainText);
    QCOMPARE(tip->text(), kMarkup);
    // Hiding the tip keeps it from lingering once this test ends.
    QToolTip::hideText();
}

QTEST_MAIN(TestPlainText)
#include "test_plaintext.moc"
