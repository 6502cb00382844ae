#pragma once
// The "&Programmes" menu's two dialogs, "Ajouter un programme au menu" and
// "Supprimer un programme...", and how a program of the menu is started.
#include <QByteArray>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace trafi {

// Menu caption proposed for a file: its name without the last four characters.
QString ProgramCaptionFor(const QString &fileName);
// The command of a desktop entry's "Exec=" line, its field codes removed.
QString DesktopEntryCommand(const QByteArray &entry);
// Starts a program of the menu: an executable, a desktop entry, or any other
// file with its usual program. False when nothing could be started.
bool StartUserProgram(const QString &path);

// "Ajouter un programme au menu".
class TAddPrgForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddPrgForm(QWidget *parent = nullptr);
    void setFolder(const QString &path);
    QString folder() const { return m_folder; }
    // Selects a file of the current folder (as a click in the file list).
    bool selectFile(const QString &name);
    QString programPath() const { return m_path; }
    QString programName() const;

private:
    void fillLists();
    void updateOk();

    QString m_folder;
    QString m_path;
    QComboBox *m_drives;
    QListWidget *m_dirs;
    QListWidget *m_files;
    QComboBox *m_filter;
    QLabel *m_status;
    QLineEdit *m_name;
    QPushButton *m_ok;
};

// "Supprimer un programme...".
class TDelPrgForm : public QDialog {
    Q_OBJECT
public:
    explicit TDelPrgForm(QWidget *parent = nullptr);
    void setPrograms(const QStringList &captions);
    void removeEntry(int i);
    QListWidget *list() const { return m_list; }

signals:
    void deleteRequested(int index);

private:
    QListWidget *m_list;
    QLabel *m_status;
    QPushButton *m_delete;
};

} // namespace trafi
