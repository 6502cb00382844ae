#pragma once
// The start of every test of a logbook window: a settings folder of its own,
// scripted answers, an empty shell state and registry, and the logbook
// commands registered.
#include "app/logbookcommands.h"
#include "logbook/mergesort.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/shellregistry.h"
#include "ui/shellstate.h"

#include <QString>

namespace trafi::testing {

inline ScriptedInteraction *startWindowTest(const QString &settingsDir)
{
    Settings::useFolder(settingsDir);
    Settings::setWriteFailure(false);
    auto *ui = new ScriptedInteraction;
    SetUI(ui);
    State() = ShellState{};
    PendingSort() = 0;
    ShellRegistry::clear();
    RegisterLogbookCommands();
    return ui;
}

} // namespace trafi::testing
