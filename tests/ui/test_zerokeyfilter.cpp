/*
 * Checks ZeroKeyFilter installed on an edit field. A 0 typed from the keyboard, on the main row or
 * the keypad, is entered as U+00D8 in line edits, editable combo boxes and plain text edits.
 * Pasted text, setText and insert keep their zeros. Other keys, including Ctrl+0, behave as usual.
 */
#include "ui/zerokeyfilter.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace trafi;

class TestZeroKeyFilter : public QObject {
    Q_OBJECT
private slots:
    void typedZeroBecomesSlashed_data();
    void typedZeroBecomesSlashed();
    void pastedTextKeepsZeros();
    void setTextKeepsZeros();
    void otherKeysUntouched();
};

void TestZeroKeyFilter::typedZeroBecomesSlashed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("line edit") << "line";
    QTest::newRow("editable combo box") << "combo";
    QTest::newRow("plain text edit") << "memo";
}

void TestZeroKeyFilter::typedZeroBecomesSlashed()
{
    QFETCH(QString, kind);
    QWidget window;
    QWidget *field = nullptr;
    // text reads the field's contents whatever its type, so one comparison serves all three kinds.
    std::function<QString()> text;
    if (kind == "line") {
        auto *e = new QLineEdit(&window);
        field = e;
        text = [e] { return e->text(); };
    } else if (kind == "combo") {
        auto *c = new QComboBox(&window);
        // Only an editable combo box has a text field that takes typing.
        c->setEditable(true);
        field = c;
        text = [c] { return c->currentText(); };
    } else {
        auto *m = new QPlainTextEdit(&window);
        field = m;
        text = [m] { return m->toPlainText(); };
    }
    ZeroKeyFilter::install(field);
    window.show();
    field->setFocus();
    QTest::keyClicks(field, "3D0A F00");
    // "3D0A F00" has three zeros, and each becomes U+00D8. Letters, other digits and the space
    // pass through.
    QCOMPARE(text(), QStringLiteral("3D\u00D8A F\u00D8\u00D8"));
    // A keypad 0 carries KeypadModifier and is replaced too.
    QTest::keyClick(field, Qt::Key_0, Qt::KeypadModifier);
    QCOMPARE(text(), QStringLiteral("3D\u00D8A F\u00D8\u00D8\u00D8"));
}

void TestZeroKeyFilter::pastedTextKeepsZeros()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *memo = new QPlainTextEdit(&window);
    ZeroKeyFilter::install(edit);
    ZeroKeyFilter::install(memo);
    window.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("F50ABC"));
    // If the platform clipboard did not keep the text, the paste checks would mean nothing, so the
    // test is skipped.
    if (QGuiApplication::clipboard()->text() != QStringLiteral("F50ABC"))
        QSKIP("no clipboard on this platform");
    edit->setFocus();
    QTest::keyClicks(edit, "0");
    QTest::keySequence(edit, QKeySequence::Paste);
    // The typed 0 became U+00D8, while the pasted F50ABC kept its 0.
    QCOMPARE(edit->text(), QStringLiteral("\u00D8F50ABC"));
    memo->setFocus();
    QTest::keySequence(memo, QKeySequence::Paste);
    // memo had nothing typed into it, so it holds exactly the pasted text.
    QCOMPARE(memo->toPlainText(), QStringLiteral("F50ABC"));
}

void TestZeroKeyFilter::setTextKeepsZeros()
{
    QLineEdit edit;
    ZeroKeyFilter::install(&edit);
    edit.setText("F0ABC");
    edit.insert("0");
    // Neither setText nor insert is treated as typing, so both keep a plain 0.
    QCOMPARE(edit.text(), QStringLiteral("F0ABC0"));
}

void TestZeroKeyFilter::otherKeysUntouched()
{
    QLineEdit edit;
    ZeroKeyFilter::install(&edit);
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, "F5/9");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_0, Qt::ControlModifier); // a shortcut, not a digit
    // Backspace removed the 9, and Ctrl+0 added nothing.
    QCOMPARE(edit.text(), QStringLiteral("F5/"));
}

QTEST_MAIN(TestZeroKeyFilter)
#include "test_zerokeyfilter.moc"
