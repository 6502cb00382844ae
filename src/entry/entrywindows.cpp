/*
 * Registers the factories of the full entry dialog (TSaisiForm) and of the minimal one
 * (TSmallForm) with the shell registry, along with a set of named gallery shots. Each shot opens
 * the "Saisie" child window through openEntry, which types the logbook's busiest callsign into the
 * callsign field and then grows the main window around the dialog's frame. Some shots then click a
 * named button, switch a tab page, set FT8 with dB reports, or pass a made-up callbook answer to
 * takeCallbook. Every button and field is looked up by object name, so renaming one quietly turns
 * its step into nothing.
 */
#include "entry/entrywindows.h"

#include "entry/saisiform.h"
#include "entry/smallform.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/childwindows.h"
#include "ui/shellregistry.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

namespace trafi {

namespace {

// The callsign of the demo logbook worked most often: the gallery shows its tabs.
QString busiestCallsign()
{
    // With no data module or no active table, the fallback callsign is used. An empty table also
    // gives it, because best only changes when a count is above zero.
    TraficTable *t = TDM::instance() ? TDM::instance()->Table() : nullptr;
    if (!t || !t->Active())
        return QStringLiteral("F5ABC");
    QHash<QString, int> counts;
    const TableData &d = t->Data();
    // Counts each callsign over every record position, with RowAt giving that position's row.
    for (int pos = 0; pos < t->RecordCount(); ++pos)
        ++counts[d.asString(t->RowAt(pos), QsoField::Indicatif)];
    QString best = QStringLiteral("F5ABC");
    int most = 0;
    // Ties go to the callsign that sorts first, so the result does not depend on QHash iteration
    // order. Example: F6AAA and DL1XX both at 3 give DL1XX.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most || (it.value() == most && it.key() < best))
            best = it.key(), most = it.value();
    return best;
}

QWidget *openEntry(IShell &s, bool minimal)
{
    WindowRequest r;
    r.argument = minimal ? QStringLiteral("minimal") : QStringLiteral("full");
    // The shell may decline to open the window; the shot then returns null, and clickIn and
    // withCallbook pass that null through.
    QWidget *w = s.openChildWindow(ChildWindow::Saisie, r);
    if (!w)
        return nullptr;
    if (auto *edit = w->findChild<QLineEdit *>(QStringLiteral("IndicEdit"))) {
        // Each insert changes the text, so the dialog's callsign handler runs once per character,
        // just as it does when someone types, and the worked-before and country parts see each
        // prefix.
        edit->setFocus();
        // As typed, one character at a time.
        for (QChar c : busiestCallsign())
            edit->insert(QString(c));
    }
    // When the dialog sits in an MDI subwindow, the subwindow's geometry is the one to fit, since
    // it includes the frame and title bar.
    QWidget *frame = w;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        frame = sub;
    // The whole dialog must fit in the main window to be photographed.
    if (QWidget *main = s.mainWidget()) {
        frame->adjustSize();
        // qMax only ever grows the main window; it never shrinks a window that is already large
        // enough.
        main->resize(qMax(main->width(), frame->x() + frame->width() + 60),
                     qMax(main->height(), frame->y() + frame->height() + 160));
    }
    return frame;
}

QWidget *clickIn(QWidget *frame, const char *button)
{
    // A null frame stays null. If no button has that name, nothing is clicked and the frame is
    // still returned.
    if (!frame)
        return nullptr;
    if (auto *b = frame->findChild<QPushButton *>(QString::fromLatin1(button)))
        b->click();
    return frame;
}

} // namespace

void RegisterEntryWindows()
{
    // This factory always builds the full dialog; the minimal one has its own registration.
    ShellRegistry::registerWindow(
        ChildWindow::Saisie, [](const WindowRequest &r) -> QWidget * { return new TSaisiForm(r.shell, r.parent); });
    ShellRegistry::registerSmallSaisie(
        [](const WindowRequest &r) -> QWidget * { return new TSmallForm(r.shell, r.parent); });

    ShellRegistry::registerShot(QStringLiteral("saisie"), [](IShell &s) { return openEntry(s, false); });
    ShellRegistry::registerShot(QStringLiteral("saisie-contacts"),
                                [](IShell &s) { return clickIn(openEntry(s, false), "BilanBtn"); });
    ShellRegistry::registerShot(QStringLiteral("saisie-plan"), [](IShell &s) {
        QWidget *f = openEntry(s, false);
        // The tab page is chosen before the button is clicked, so the click happens with that page
        // showing.
        if (f)
            if (auto *pages = f->findChild<QTabWidget *>(QStringLiteral("Pages")))
                pages->setCurrentIndex(2);
        return clickIn(f, "BitBtn5");
    });
    // A WSJT-X style QSO: FT8 with its reports in dB.
    ShellRegistry::registerShot(QStringLiteral("saisie-ft8"), [](IShell &s) {
        QWidget *f = openEntry(s, false);
        if (!f)
            return f;
        // The mode is set as combo edit text. The reports "-10" and "+03" fall inside the -50 to
        // +50 range that checkDbReport accepts for data modes.
        if (auto *mode = f->findChild<QComboBox *>(QStringLiteral("ModeCombo")))
            mode->setEditText(QStringLiteral("FT8"));
        if (auto *given = f->findChild<QLineEdit *>(QStringLiteral("RSTLuiEdit")))
            given->setText(QStringLiteral("-10"));
        if (auto *received = f->findChild<QLineEdit *>(QStringLiteral("RSTMoiEdit")))
            received->setText(QStringLiteral("+03"));
        return f;
    });
    ShellRegistry::registerShot(QStringLiteral("saisie-minimal"), [](IShell &s) { return openEntry(s, true); });
    // As a callbook answer leaves the dialogs: empty fields filled, marks and photo link.
    const auto withCallbook = [](QWidget *w) {
        // Accepts either the form itself or a frame that contains it, such as the subwindow that
        // openEntry returns.
        auto *f = qobject_cast<TEntryForm *>(w);
        if (!f)
            f = w ? w->findChild<TEntryForm *>() : nullptr;
        if (f) {
            CallbookInfo info;
            // The answer's call is the one in the callsign field, so it matches the callsign being
            // shown.
            info.call = f->findChild<QLineEdit *>(QStringLiteral("IndicEdit"))->text();
            info.found = true;
            info.name = QStringLiteral("Avi");
            info.qth = QStringLiteral("Haïfa");
            info.locator = QStringLiteral("KM72kt");
            info.cqZone = 20;
            info.ituZone = 39;
            info.photoUrl = QStringLiteral("https://www.qrz.com/photo.jpg");
            info.lotw = true;
            info.eqsl = true;
            info.service = QStringLiteral("QRZ.com");
            f->takeCallbook(info);
        }
        return w;
    };
    ShellRegistry::registerShot(QStringLiteral("saisie-annuaire"),
                                [withCallbook](IShell &s) { return withCallbook(openEntry(s, false)); });
    ShellRegistry::registerShot(QStringLiteral("saisie-minimal-annuaire"),
                                [withCallbook](IShell &s) { return withCallbook(openEntry(s, true)); });
}

} // namespace trafi
