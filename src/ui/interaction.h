#pragma once
// The user-interaction layer: every message, question, task dialog, file
// dialog, beep and sound of the program goes through one Interaction, the
// real one on screen or a scripted one in the tests.
#include <QColor>
#include <QFont>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace trafi {

enum class MsgIcon { None, Information, Warning, Error, Question };

// A command link of a task dialog: a caption and a second, smaller line.
struct TaskLink {
    int id = 0;
    QString caption;
    QString note;
};

// Everything a task dialog shows. Result of taskDialog(): the id of the
// command link or the QMessageBox::StandardButton pressed.
struct TaskDialogInfo {
    QString title;
    QString instruction;
    QString content;
    QString expandedText;      // empty: no expandable part
    QString expandCaption;     // e.g. "En savoir plus"
    QString collapseCaption;   // e.g. "Cacher l'info"
    QString footer;
    QString verificationText;  // empty: no check box
    bool verificationChecked = false;
    MsgIcon icon = MsgIcon::Information;
    QList<TaskLink> links;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    int defaultId = -1;        // link id or standard button; -1: first
};

// Former name, kept until every caller uses TaskDialogInfo.

struct TaskDialogResult {
    int id = QMessageBox::Cancel;
    bool verificationChecked = false;
};

// One record of what was shown to the user (kept by the scripted layer).
struct ShownText {
    QString kind;   // "message", "task", "open", "save", "dir", "dialog", "input"
    QString title;
    QString text;   // message text; task: instruction, content and expanded text
    MsgIcon icon = MsgIcon::None;
};

// All questions, messages, task dialogs, file dialogs, beeps and sounds of the
// program go through the current Interaction (see UI()).
class Interaction {
public:
    virtual ~Interaction();

    virtual QMessageBox::StandardButton message(QWidget *parent, MsgIcon icon,
                                                const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;
    virtual TaskDialogResult taskDialog(QWidget *parent, const TaskDialogInfo &info) = 0;

    // File dialogs; filter in the Windows form "Text|*.ext|Text|*.x;*.y". Cancel: empty.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &dir,
                                 const QString &filter, const QString &defaultExt = {}) = 0;
    // askOverwrite false: the caller asks its own overwrite question.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &dir,
                                 const QString &filter, const QString &defaultExt = {},
                                 bool askOverwrite = true) = 0;
    virtual QString existingDirectory(QWidget *parent, const QString &title,
                                      const QString &dir) = 0;
    virtual QString inputText(QWidget *parent, const QString &title, const QString &label,
                              const QString &text, bool *ok) = 0;
    virtual QColor chooseColor(QWidget *parent, const QColor &initial, bool *ok) = 0;
    virtual QFont chooseFont(QWidget *parent, const QFont &initial, bool *ok) = 0;

    // Runs a modal dialog built by the caller; returns QDialog::DialogCode or done() value.
    virtual int execDialog(QDialog *dialog) = 0;

    enum class Beep { Default, Information, Warning, Error, Question };
    virtual void beep(Beep kind = Beep::Default) = 0;
    // Plays a WAV file to its end without blocking the caller.
    virtual void playSound(const QString &wavPath) = 0;

    // Conveniences over message().
    void warning(QWidget *parent, const QString &title, const QString &text);
    void information(QWidget *parent, const QString &title, const QString &text);
    void error(QWidget *parent, const QString &title, const QString &text);
    // Yes/No question; true for Yes. defaultNo: "No" is the default button.
    bool question(QWidget *parent, const QString &title, const QString &text,
                  bool defaultNo = true);
};

// The process-wide interaction layer (the real one unless a test set another).
Interaction &UI();
// Takes ownership; nullptr restores the real layer.
void SetUI(Interaction *ui);

// Qt dialogs, system beep and QSoundEffect.
class RealInteraction : public Interaction {
public:
    QMessageBox::StandardButton message(QWidget *parent, MsgIcon icon, const QString &title,
                                        const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    TaskDialogResult taskDialog(QWidget *parent, const TaskDialogInfo &info) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &dir,
                         const QString &filter, const QString &defaultExt) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &dir,
                         const QString &filter, const QString &defaultExt,
                         bool askOverwrite = true) override;
    QString existingDirectory(QWidget *parent, const QString &title, const QString &dir) override;
    QString inputText(QWidget *parent, const QString &title, const QString &label,
                      const QString &text, bool *ok) override;
    QColor chooseColor(QWidget *parent, const QColor &initial, bool *ok) override;
    QFont chooseFont(QWidget *parent, const QFont &initial, bool *ok) override;
    int execDialog(QDialog *dialog) override;
    void beep(Beep kind) override;
    void playSound(const QString &wavPath) override;
};

// For tests: records every text shown, answers from a script, never blocks.
// With an empty script a message answers its default button (Ok, or the
// default of a question), a task dialog its default, file dialogs cancel and
// a modal dialog is closed without a choice (QDialog::Rejected).
class ScriptedInteraction : public Interaction {
public:
    using DialogScript = std::function<int(QDialog *)>;

    // Script, consumed in order per kind.
    void answer(QMessageBox::StandardButton b) { m_answers.append(b); }
    void answerTask(int id, bool verification = false) { m_tasks.append({id, verification}); }
    void answerFile(const QString &path) { m_files.append(path); }
    void answerInput(const QString &text) { m_inputs.append(text); }
    // The function gets the dialog already shown; it may click its buttons.
    // It returns the result, or -1 to take the dialog's own result().
    void answerDialog(DialogScript f) { m_dialogs.append(std::move(f)); }

    QList<ShownText> shown;
    QList<TaskDialogInfo> tasks; // every task dialog, whole
    QStringList fileDirs;        // the start folder (or proposed file) of each file dialog
    QStringList sounds;
    QList<Beep> beeps;
    // The texts shown, one per record.
    QStringList texts() const;
    // True if some record's text (or title) equals s.
    bool wasShown(const QString &s) const;
    const ShownText *last() const { return shown.isEmpty() ? nullptr : &shown.last(); }
    void clear();
    int pendingAnswers() const
    {
        return int(m_answers.size() + m_tasks.size() + m_files.size() + m_dialogs.size()
                   + m_inputs.size());
    }

    QMessageBox::StandardButton message(QWidget *parent, MsgIcon icon, const QString &title,
                                        const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    TaskDialogResult taskDialog(QWidget *parent, const TaskDialogInfo &info) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &dir,
                         const QString &filter, const QString &defaultExt) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &dir,
                         const QString &filter, const QString &defaultExt,
                         bool askOverwrite = true) override;
    QString existingDirectory(QWidget *parent, const QString &title, const QString &dir) override;
    QString inputText(QWidget *parent, const QString &title, const QString &label,
                      const QString &text, bool *ok) override;
    QColor chooseColor(QWidget *parent, const QColor &initial, bool *ok) override;
    QFont chooseFont(QWidget *parent, const QFont &initial, bool *ok) override;
    int execDialog(QDialog *dialog) override;
    void beep(Beep kind) override;
    void playSound(const QString &wavPath) override;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QList<TaskDialogResult> m_tasks;
    QStringList m_files;
    QStringList m_inputs;
    QList<DialogScript> m_dialogs;
};

// "Text|*.a|Other|*.b;*.c" -> Qt filter "Text (*.a);;Other (*.b *.c)".
QString QtFileFilter(const QString &windowsFilter);

} // namespace trafi
