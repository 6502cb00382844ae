#pragma once
// Shared set-up of the shell tests: a settings store and a program folder
// of their own, and the scripted interaction layer.
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/shellstate.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace trafi::testing {

inline QString binFile(const QString &name)
{
    return QDir(QStringLiteral(TRAFI_BIN_DIR)).filePath(name);
}

// A program folder holding what the test asks for.
inline bool makeProgramDir(const QString &dir, bool bundle, bool dxcc)
{
    QDir().mkpath(dir);
    bool ok = true;
    if (bundle)
        ok &= QFile::copy(binFile("TRAFIMAP.rcc"), dir + "/TRAFIMAP.rcc");
    if (dxcc)
        ok &= QFile::copy(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), dir + "/Dxcc.dta");
    State().ProgramDir = QDir(dir).absolutePath() + QLatin1Char('/');
    return ok;
}

inline void clearSettings()
{
    Settings::setWriteFailure(false);
    QSettings("Norvane Software", "TRAFILOG").clear();
    QSettings("Norvane Software", "TRAFILOG").sync();
}

inline ScriptedInteraction *scriptedUI()
{
    auto *ui = new ScriptedInteraction;
    SetUI(ui);
    return ui;
}

// The start of a test of the main window or its dialogs: no settings, no
// tip of the day, scripted answers, an empty shell state.
inline ScriptedInteraction *startAppTest()
{
    clearSettings();
    Settings().writeBool("Divers", "Conseils", false);
    State() = ShellState{};
    return scriptedUI();
}

} // namespace trafi::testing
