#include "ui/interaction.h"
#include "ui/msgform.h"
#include "ui/taskdialog.h"

#include <QCommandLinkButton>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace trafi;

class TestInteraction : public QObject {
    Q_OBJECT
private slots:
    void scriptedRecordsAndAnswers()
    {
        auto *ui = new ScriptedInteraction;
        SetUI(ui);
        // One queued answer is used by the next question only.
        ui->answer(QMessageBox::Yes);
        QVERIFY(UI().question(nullptr, "Confirmation", "Quitter ?"));
        QVERIFY(!UI().question(nullptr, "Confirmation", "Encore ?")); // default No
        UI().warning(nullptr, "Attention !", "Alerte");
        QCOMPARE(ui->texts(), QStringList({"Quitter ?", "Encore ?", "Alerte"}));
        QCOMPARE(ui->shown[2].icon, MsgIcon::Warning);
        QCOMPARE(ui->shown[2].title, QString("Attention !"));

        TaskDialogInfo info;
        info.title = "T";
        info.instruction = "I";
        info.content = "C";
        info.links = {{101, "Un", "premier"}, {102, "Deux", "second"}};
        // With no scripted answer the first link's id is returned.
        QCOMPARE(UI().taskDialog(nullptr, info).id, 101);
        ui->answerTask(102);
        QCOMPARE(UI().taskDialog(nullptr, info).id, 102);
        // The recorded text joins instruction and content with a newline.
        QCOMPARE(ui->last()->text, QString("I\nC"));

        QVERIFY(UI().openFileName(nullptr, "Ouvrir", "/", "Fichiers|*.tfb").isEmpty());
        ui->answerFile("/tmp/x");
        // The default extension from the last argument is appended to the scripted name.
        QCOMPARE(UI().saveFileName(nullptr, "Créer", "/", "Fichiers|*.tfb", "*.tfb"),
                 QString("/tmp/x.tfb"));
        UI().beep(Interaction::Beep::Warning);
        UI().playSound("/s/a.wav");
        QCOMPARE(ui->beeps.size(), 1);
        QCOMPARE(ui->sounds, QStringList{"/s/a.wav"});
        // Every queued answer has been used.
        QCOMPARE(ui->pendingAnswers(), 0);
        SetUI(nullptr);
    }

    void scriptedDialogs()
    {
        auto *ui = new ScriptedInteraction;
        SetUI(ui);
        QDialog dlg;
        dlg.setWindowTitle("Choix");
        auto *ok = new QPushButton("D'accord", &dlg);
        connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
        QCOMPARE(UI().execDialog(&dlg), int(QDialog::Rejected)); // no script: closed
        // The script presses the button itself; its -1 return still gives Accepted, set by the
        // click.
        ui->answerDialog([](QDialog *d) {
            d->findChild<QPushButton *>()->click();
            return -1;
        });
        QCOMPARE(UI().execDialog(&dlg), int(QDialog::Accepted));
        QVERIFY(ui->wasShown("Choix"));
        SetUI(nullptr);
    }

    void filterConversion()
    {
        // Each name|pattern pair becomes Qt's "name (patterns)" form: a bracket already in the
        // name is replaced, ';' between patterns becomes a space, and filters are joined by ';;'.
        QCOMPARE(QtFileFilter("Fichiers TRAFILOG (Binaire)|*.tfb"),
                 QString("Fichiers TRAFILOG (*.tfb)"));
        QCOMPARE(QtFileFilter("Exe (*.exe)|*.exe|Tous|*.txt;*.log"),
                 QString("Exe (*.exe);;Tous (*.txt *.log)"));
    }

    void taskDialogWidget()
    {
        TaskDialogInfo info;
        info.title = "Fichier introuvable";
        info.instruction = "Instruction";
        info.content = "Contenu";
        info.expandedText = "Explication";
        info.expandCaption = "En savoir plus";
        info.collapseCaption = "Cacher l'info";
        info.icon = MsgIcon::Warning;
        info.links = {{7, "Exporter", "avec des zéros"}};
        info.buttons = QMessageBox::Ok;
        TTaskDialog d(info);
        QCOMPARE(d.windowTitle(), QString("Fichier introuvable"));
        // Widgets are found by object name: Instruction, ExpandButton, Link plus the link id, and
        // Button plus the standard button value.
        QCOMPARE(d.findChild<QLabel *>("Instruction")->text(), QString("Instruction"));
        auto *expand = d.findChild<QPushButton *>("ExpandButton");
        QVERIFY(expand->text().endsWith("En savoir plus"));
        QVERIFY(!d.isExpanded());
        // Clicking toggles the expanded state and swaps the caption.
        expand->click();
        QVERIFY(d.isExpanded());
        QVERIFY(expand->text().endsWith("Cacher l'info"));
        auto *link = d.findChild<QCommandLinkButton *>("Link7");
        QCOMPARE(link->description(), QString("avec des zéros"));
        link->click();
        // A link's id becomes the dialog result.
        QCOMPARE(d.resultId(), 7);
        // A fresh dialog, since d already holds a result.
        TTaskDialog d2(info);
        d2.findChild<QPushButton *>(QString("Button%1").arg(int(QMessageBox::Ok)))->click();
        QCOMPARE(d2.resultId(), int(QMessageBox::Ok));
    }

    void msgFormProgress()
    {
        auto *f = new TMsgForm;
        QCOMPARE(f->windowTitle(), QString("Information"));
        f->setInstruction("Sauvegarde en cours...");
        f->setRange(0, 20);
        f->stepIt();
        f->stepIt();
        // A range of 0 to 20 and two steps give 10, so each step adds 5 here.
        QCOMPARE(f->progressBar()->value(), 10);
        f->showNow();
        QPointer<TMsgForm> guard(f);
        f->findChild<QPushButton *>("OkBtn")->click();
        QTRY_VERIFY(guard.isNull()); // "Parfait" frees the window
    }
};

QTEST_MAIN(TestInteraction)
#include "test_interaction.moc"
