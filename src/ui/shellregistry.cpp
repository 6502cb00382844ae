/*
 * Keeps the window factories, the minimal entry factory, the command handlers and the gallery
 * shots in one function-local static registry that start-up code fills and the main window reads.
 * Looking up anything not registered returns an empty function, and clear() resets the whole
 * registry.
 */
#include "ui/shellregistry.h"

#include <QHash>

namespace trafi {

IShell::~IShell() = default;

namespace {
struct Registry {
    QHash<quint16, WindowFactory> windows;
    WindowFactory small;
    QHash<QString, CommandHandler> commands;
    QStringList shotNames;
    QHash<QString, std::pair<ShotFunction, int>> shots;
};
Registry &registry()
{
    static Registry r;
    return r;
}
} // namespace

void ShellRegistry::registerWindow(ChildWindow kind, WindowFactory f)
{
    registry().windows.insert(quint16(kind), std::move(f));
}

void ShellRegistry::registerSmallSaisie(WindowFactory f)
{
    registry().small = std::move(f);
}

void ShellRegistry::registerCommand(const QString &handler, CommandHandler f)
{
    registry().commands.insert(handler, std::move(f));
}

WindowFactory ShellRegistry::window(ChildWindow kind)
{
    return registry().windows.value(quint16(kind));
}

WindowFactory ShellRegistry::smallSaisie()
{
    return registry().small;
}

CommandHandler ShellRegistry::command(const QString &handler)
{
    return registry().commands.value(handler);
}

void ShellRegistry::registerShot(const QString &name, ShotFunction f, int delayMs)
{
    Registry &r = registry();
    // Only a new name is appended, so registering a name again keeps its gallery place while its
    // function and delay change.
    if (!r.shots.contains(name))
        r.shotNames.append(name);
    r.shots.insert(name, {std::move(f), delayMs});
}

QStringList ShellRegistry::shotNames()
{
    return registry().shotNames;
}

// An unknown name gives an empty function and leaves *delayMs untouched.
ShotFunction ShellRegistry::shot(const QString &name, int *delayMs)
{
    const auto it = registry().shots.constFind(name);
    if (it == registry().shots.cend())
        return {};
    if (delayMs)
        *delayMs = it->second;
    return it->first;
}

void ShellRegistry::clear()
{
    // Assigning a fresh Registry empties every table at once.
    registry() = Registry{};
}

} // namespace trafi
