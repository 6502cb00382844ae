/*
 * Stands in for the main window in logbook command tests, implementing IShell over a QMdiArea, a
 * recent-files menu and a fixed set of named actions. Commands reach it through runCommand, which
 * records the handler name and calls the one registered in ShellRegistry. Windows opened through
 * openChildWindow are tracked by kind and mirrored in State().OpenWindows. MainMessenger messages
 * arrive in MainMessage, which logs them and reacts to close codes, save requests and record
 * counts. Tests read messages, commands, fileOpen and recentPaths to see what a command did.
 */
#pragma once
// A bare main window for the tests of the logbook commands: the actions,
// the recent-files menu, the child-window bits and the close codes the
// commands rely on, nothing else.
#include <QAction>
#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"

namespace trafi {

class TestShell : public QMainWindow, public IShell {
public:
    TestShell()
    {
        m_mdi = new QMdiArea(this);
        setCentralWidget(m_mdi);
        // The menu starts with a clear entry and a separator; recentPaths skips these two items.
        m_recent = new QMenu(QStringLiteral("&Réouvrir"), this);
        m_recent->addAction(QStringLiteral("&Vider la liste"));
        m_recent->addSeparator();
        for (const char *n : {"ActionEmptyMRU", "ActionSave", "ActionSaveAs", "ActionGrid", "ActionModif",
                              "ActionClose", "ActionMerge"}) {
            auto *a = new QAction(QString::fromLatin1(n), this);
            a->setObjectName(QString::fromLatin1(n));
            m_actions.insert(a->objectName(), a);
        }
        m_programs = new QMenu(this);
        connect(MainMessenger::instance(), &MainMessenger::message, this, &TestShell::MainMessage);
    }

    void MainMessage(int code, qint64 value)
    {
        messages.append({code, value});
        // A close code clears that window's bit and drops it from m_children, so the next
        // openChildWindow builds a fresh window.
        if (const ChildWindowInfo *info = ChildWindowByCloseCode(code)) {
            const quint16 bit = quint16(info->kind);
            State().OpenWindows &= quint16(~bit);
            m_children.remove(bit);
            // Closing the grid while the logbook table is active also closes the file.
            if (code == MainCode::CloseGrid && TDM::instance()->Table()->Active())
                runCommand(QStringLiteral("CloseFileClick"));
            if (code == MainCode::CloseBrowser)
                runCommand(QStringLiteral("PendingSort"));
        } else if (code == MainCode::SaveNow) {
            runCommand(QStringLiteral("EnregistreCeFichier"));
        } else if (code == MainCode::RecordCount) {
            m_status[2] = QString::number(value) + QStringLiteral(" Contacts");
        }
    }

    QWidget *mainWidget() override { return this; }
    QMdiArea *mdiArea() override { return m_mdi; }
    QAction *action(const QString &name) const override { return m_actions.value(name); }
    QMenu *recentFilesMenu() const override { return m_recent; }
    QMenu *programsMenu() const override { return m_programs; }
    void FichierOuvert(bool open) override
    {
        fileOpen = open;
        // On close, every tracked child window is closed and the path, name, folder and modified
        // flag are reset, so State() starts empty for the next file.
        if (!open) {
            for (auto it = m_children.begin(); it != m_children.end(); ++it)
                if (it.value())
                    it.value()->close();
            m_children.clear();
            State().OpenWindows = 0;
            State().CurrentPath.clear();
            State().CurrentDir.clear();
            State().CurrentName.clear();
            TDM::instance()->SetLogbookModified(false);
        }
        // Save is enabled only while the logbook has unsaved changes.
        m_actions[QStringLiteral("ActionSave")]->setEnabled(TDM::instance()->LogbookModified());
    }
    quint16 openWindows() const override { return State().OpenWindows; }
    QWidget *childWindow(ChildWindow kind) const override
    {
        QWidget *w = m_children.value(quint16(kind));
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            return sub->widget();
        return w;
    }
    QWidget *openChildWindow(ChildWindow kind, const WindowRequest &request = {}) override
    {
        // A second request for a kind already open returns that window instead of building
        // another.
        if (QWidget *w = childWindow(kind))
            return w;
        WindowFactory f = ShellRegistry::window(kind);
        if (!f)
            return nullptr;
        WindowRequest r = request;
        r.shell = this;
        r.parent = m_mdi;
        QWidget *w = f(r);
        if (!w)
            return nullptr;
        // The factory's widget is wrapped in a subwindow deleted on close; its QPointer in
        // m_children then becomes null.
        QMdiSubWindow *sub = m_mdi->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        m_children.insert(quint16(kind), sub);
        State().OpenWindows |= quint16(kind);
        return w;
    }
    void runCommand(const QString &handler) override
    {
        commands.append(handler);
        // Unregistered names are still logged, so tests can see that a command was asked for even
        // when no handler exists.
        if (CommandHandler h = ShellRegistry::command(handler))
            h(*this);
    }
    void setStatusText(int panel, const QString &text) override { m_status[panel] = text; }
    QString statusText(int panel) const override { return m_status[panel]; }

    QStringList recentPaths() const
    {
        QStringList out;
        const QList<QAction *> all = m_recent->actions();
        for (int i = 2; i < all.size(); ++i)
            out << all[i]->data().toString();
        return out;
    }

    bool fileOpen = false;
    QList<QPair<int, qint64>> messages;
    QStringList commands;

private:
    QMdiArea *m_mdi;
    QMenu *m_recent;
    QMenu *m_programs;
    QHash<QString, QAction *> m_actions;
    // Keyed by the ChildWindow value, which is also the bit set in OpenWindows.
    QHash<quint16, QPointer<QWidget>> m_children;
    QString m_status[5];
};

} // namespace trafi
