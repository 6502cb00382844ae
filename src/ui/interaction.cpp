/*
 * Routes messages, task dialogs, pickers, dialogs and sounds through one Interaction object
 * reached by UI(). The real implementation shows Qt widgets with French button captions. The
 * scripted one records each request in public lists and answers from its pending queues, front
 * first, falling back to defaults when a queue is empty. warning, information, error and question
 * all funnel into the virtual message, so each implementation handles them in one place.
 */
#include "ui/interaction.h"
#include "ui/taskdialog.h"

#include <QApplication>
#include <QAbstractButton>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace trafi {

Interaction::~Interaction() = default;

void Interaction::warning(QWidget *parent, const QString &title, const QString &text)
{
    message(parent, MsgIcon::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Interaction::information(QWidget *parent, const QString &title, const QString &text)
{
    message(parent, MsgIcon::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Interaction::error(QWidget *parent, const QString &title, const QString &text)
{
    message(parent, MsgIcon::Error, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

// defaultNo makes No the default button. Only Yes returns true, so No or any other way out counts
// as false.
bool Interaction::question(QWidget *parent, const QString &title, const QString &text,
                           bool defaultNo)
{
    return message(parent, MsgIcon::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                   defaultNo ? QMessageBox::No : QMessageBox::Yes)
           == QMessageBox::Yes;
}

namespace {
std::unique_ptr<Interaction> g_ui;
}

// Created lazily: the first call without an earlier SetUI installs the real implementation.
Interaction &UI()
{
    if (!g_ui)
        g_ui = std::make_unique<RealInteraction>();
    return *g_ui;
}

// Takes ownership and deletes the previous object, so a reference returned earlier by UI() must
// not be used afterwards. Passing null makes the next UI() create a fresh real one.
void SetUI(Interaction *ui)
{
    g_ui.reset(ui);
}

// Converts a Windows filter of label and pattern pairs joined by '|' into Qt's form. For example,
// "Logbook (*.tfb)|*.tfb;*.bak" becomes "Logbook (*.tfb *.bak)". An unpaired trailing label is
// dropped, and text without a complete pair is returned as given.
QString QtFileFilter(const QString &windowsFilter)
{
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString label = parts[i];
        // "Fichiers (*.tfb)" already names its patterns; Qt reads the parentheses.
        if (label.contains(QLatin1Char('(')))
            label = label.left(label.indexOf(QLatin1Char('('))).trimmed();
        out << QStringLiteral("%1 (%2)").arg(label, patterns);
    }
    if (out.isEmpty())
        return windowsFilter;
    return out.join(QStringLiteral(";;"));
}

// ---- real ----------------------------------------------------------------

static QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton RealInteraction::message(QWidget *parent, MsgIcon icon,
                                                     const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(qtIcon(icon), title, text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Messages carry file names, server answers and logbook values.
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // French captions for the usual buttons.
    if (auto *b = box.button(QMessageBox::Yes)) b->setText(QStringLiteral("&Oui"));
    if (auto *b = box.button(QMessageBox::No)) b->setText(QStringLiteral("&Non"));
    if (auto *b = box.button(QMessageBox::Cancel)) b->setText(QStringLiteral("Annuler"));
    return QMessageBox::StandardButton(box.exec());
}

TaskDialogResult RealInteraction::taskDialog(QWidget *parent, const TaskDialogInfo &info)
{
    // The dialog lives on the stack, so its result and checkbox state are read after exec returns
    // but before it is destroyed.
    TTaskDialog dlg(info, parent);
    dlg.exec();
    return {dlg.resultId(), dlg.verificationChecked()};
}

// Adds the default extension only when the name has none: "log" with "*.adi" becomes "log.adi".
// "log.txt" and an empty, cancelled name come back unchanged.
static QString withExtension(QString path, const QString &defaultExt)
{
    if (path.isEmpty() || defaultExt.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    QString ext = defaultExt;
    ext.remove(QLatin1Char('*'));
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    return path + ext;
}

QString RealInteraction::openFileName(QWidget *parent, const QString &title, const QString &dir,
                                      const QString &filter, const QString &)
{
    return QFileDialog::getOpenFileName(parent, title, dir, QtFileFilter(filter));
}

QString RealInteraction::saveFileName(QWidget *parent, const QString &title, const QString &dir,
                                      const QString &filter, const QString &defaultExt,
                                      bool askOverwrite)
{
    // Callers that ask their own overwrite question turn Qt's off, so it is asked once.
    const QFileDialog::Options options =
        askOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
    return withExtension(QFileDialog::getSaveFileName(parent, title, dir, QtFileFilter(filter),
                                                      nullptr, options),
                         defaultExt);
}

QString RealInteraction::existingDirectory(QWidget *parent, const QString &title,
                                           const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, title, dir);
}

QString RealInteraction::inputText(QWidget *parent, const QString &title, const QString &label,
                                   const QString &text, bool *ok)
{
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
}

QColor RealInteraction::chooseColor(QWidget *parent, const QColor &initial, bool *ok)
{
    // An invalid colour means the dialog was cancelled; the initial colour is then returned, so
    // callers can use the result either way.
    const QColor c = QColorDialog::getColor(initial, parent);
    if (ok)
        *ok = c.isValid();
    return c.isValid() ? c : initial;
}

QFont RealInteraction::chooseFont(QWidget *parent, const QFont &initial, bool *ok)
{
    return QFontDialog::getFont(ok, initial, parent);
}

int RealInteraction::execDialog(QDialog *dialog)
{
    return dialog->exec();
}

void RealInteraction::beep(Beep)
{
    QApplication::beep();
}

void RealInteraction::playSound(const QString &wavPath)
{
    // One effect per sound, freed when it has played to its end.
    auto *effect = new QSoundEffect(qApp);
    effect->setSource(QUrl::fromLocalFile(wavPath));
    // playingChanged also fires when playback starts, but the effect is deleted only on the change
    // back to not playing.
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    // Playback waits for loading: the effect starts once its status reaches Ready, and a load
    // error frees it without playing.
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
        else if (effect->status() == QSoundEffect::Ready && !effect->isPlaying())
            effect->play();
    });
}

// ---- scripted ------------------------------------------------------------

QStringList ScriptedInteraction::texts() const
{
    QStringList out;
    for (const ShownText &s : shown)
        out << s.text;
    return out;
}

// Matches either the title or the text exactly, whatever kind of request was recorded.
bool ScriptedInteraction::wasShown(const QString &s) const
{
    for (const ShownText &t : shown)
        if (t.text == s || t.title == s)
            return true;
    return false;
}

// Empties both the records and the queued answers, so one run's leftovers cannot answer the next.
void ScriptedInteraction::clear()
{
    shown.clear();
    tasks.clear();
    fileDirs.clear();
    sounds.clear();
    beeps.clear();
    m_answers.clear();
    m_tasks.clear();
    m_files.clear();
    m_inputs.clear();
    m_dialogs.clear();
}

// Answer order: the next queued button, else the default button, else Ok when offered, else
// Cancel. A question with defaultNo therefore answers No unless a button is queued.
QMessageBox::StandardButton ScriptedInteraction::message(QWidget *, MsgIcon icon,
                                                         const QString &title,
                                                         const QString &text,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton defaultButton)
{
    shown.append({QStringLiteral("message"), title, text, icon});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    if (buttons & QMessageBox::Ok)
        return QMessageBox::Ok;
    return QMessageBox::Cancel;
}

// Records instruction, content and any expanded text joined by newlines, plus the whole info in
// tasks. Without a queued result the default id wins. A defaultId of -1 falls to the first link,
// then Ok if offered, else Cancel, and the verification box keeps its initial state.
TaskDialogResult ScriptedInteraction::taskDialog(QWidget *, const TaskDialogInfo &info)
{
    QStringList parts{info.instruction, info.content};
    if (!info.expandedText.isEmpty())
        parts << info.expandedText;
    shown.append({QStringLiteral("task"), info.title, parts.join(QLatin1Char('\n')), info.icon});
    tasks.append(info);
    if (!m_tasks.isEmpty())
        return m_tasks.takeFirst();
    int id = info.defaultId;
    if (id == -1)
        id = !info.links.isEmpty() ? info.links.first().id
             : (info.buttons & QMessageBox::Ok) ? int(QMessageBox::Ok)
                                                : int(QMessageBox::Cancel);
    return {id, info.verificationChecked};
}

QString ScriptedInteraction::openFileName(QWidget *, const QString &title, const QString &dir,
                                          const QString &, const QString &)
{
    // The title fills both title and text, so wasShown finds pickers by their title.
    shown.append({QStringLiteral("open"), title, title, MsgIcon::None});
    fileDirs.append(dir);
    // Open, save and directory pickers share one queue of names; an empty queue acts like a
    // cancelled picker.
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString ScriptedInteraction::saveFileName(QWidget *, const QString &title, const QString &dir,
                                          const QString &, const QString &defaultExt, bool)
{
    shown.append({QStringLiteral("save"), title, title, MsgIcon::None});
    fileDirs.append(dir);
    return m_files.isEmpty() ? QString() : withExtension(m_files.takeFirst(), defaultExt);
}

QString ScriptedInteraction::existingDirectory(QWidget *, const QString &title, const QString &)
{
    shown.append({QStringLiteral("dir"), title, title, MsgIcon::None});
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString ScriptedInteraction::inputText(QWidget *, const QString &title, const QString &label,
                                       const QString &text, bool *ok)
{
    shown.append({QStringLiteral("input"), title, label, MsgIcon::None});
    // With nothing queued, the input counts as cancelled and the prefilled text comes back.
    if (m_inputs.isEmpty()) {
        if (ok)
            *ok = false;
        return text;
    }
    if (ok)
        *ok = true;
    return m_inputs.takeFirst();
}

QColor ScriptedInteraction::chooseColor(QWidget *, const QColor &initial, bool *ok)
{
    // Colour and font pickers are always reported as cancelled, returning the initial value.
    shown.append({QStringLiteral("color"), QString(), QString(), MsgIcon::None});
    if (ok)
        *ok = false;
    return initial;
}

QFont ScriptedInteraction::chooseFont(QWidget *, const QFont &initial, bool *ok)
{
    shown.append({QStringLiteral("font"), QString(), QString(), MsgIcon::None});
    if (ok)
        *ok = false;
    return initial;
}

// Shows the dialog non-modally and hands it to the next queued handler, whose return value becomes
// the result. A return of -1 takes the result the dialog set itself, or stays -1 if the handler
// destroyed it. Without a handler the dialog is rejected, and the QPointer guard lets handlers
// delete the dialog.
int ScriptedInteraction::execDialog(QDialog *dialog)
{
    shown.append({QStringLiteral("dialog"), dialog->windowTitle(), dialog->objectName(),
                  MsgIcon::None});
    // Preset so that a handler returning -1 without closing the dialog yields Rejected.
    dialog->setResult(QDialog::Rejected);
    QPointer<QDialog> guard(dialog);
    dialog->show();
    int result = QDialog::Rejected;
    if (!m_dialogs.isEmpty()) {
        const int r = m_dialogs.takeFirst()(dialog);
        result = (r == -1 && guard) ? guard->result() : r;
    } else if (guard) {
        guard->reject();
        result = QDialog::Rejected;
    }
    // Hidden again so no scripted dialog stays on screen after the call.
    if (guard && guard->isVisible())
        guard->hide();
    return result;
}

// Beeps and sounds are only recorded, never played.
void ScriptedInteraction::beep(Beep kind)
{
    beeps.append(kind);
}

void ScriptedInteraction::playSound(const QString &wavPath)
{
    sounds.append(wavPath);
}

} // namespace trafi
