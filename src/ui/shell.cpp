/*
 * Gathers what the main window shares with its child windows. It holds the table of child windows
 * with their close codes, actions and stored placement keys, and the helpers that save and restore
 * window position, size and state in the "Divers" section of the settings store and keep a rect
 * reachable on the screens. It also holds the message channel to the main window, the loading of
 * entry defaults, the shared program state and version text, and the registry of window factories,
 * command handlers and gallery shots. Every shared object is a function-local static made on first
 * use, and StorePlacement writes the same keys RestorePlacement reads.
 */
#include "ui/shell.h"
#include "ui/settings.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QWidget>

namespace trafi {

// Builds key names from a prefix: pos("Ssf", 20) gives the keys "SsfLeft" and "SsfTop", both
// defaulting to 20. Width, height and state stay empty, so RestorePlacement and StorePlacement
// skip them.
static Placement pos(const char *prefix, int def)
{
    Placement p;
    p.left = QLatin1String(prefix) + QStringLiteral("Left");
    p.top = QLatin1String(prefix) + QStringLiteral("Top");
    p.defLeft = p.defTop = def;
    return p;
}

// pos() sets both defaults to l, so defTop is overwritten with t afterwards; posSize("Blf", 100,
// 50, 834, 700) reads BlfLeft 100, BlfTop 50, BlfWidth 834 and BlfHeight 700 when the keys are
// missing.
static Placement posSize(const char *prefix, int l, int t, int w, int h)
{
    Placement p = pos(prefix, l);
    p.defTop = t;
    p.width = QLatin1String(prefix) + QStringLiteral("Width");
    p.height = QLatin1String(prefix) + QStringLiteral("Height");
    p.defWidth = w;
    p.defHeight = h;
    return p;
}

const QList<ChildWindowInfo> &ChildWindows()
{
    // Built once by an immediately called lambda. Each entry holds the window kind, the main code
    // that reports its close, its action names and its placement; the lookups below scan in this
    // order and return the first match.
    static const QList<ChildWindowInfo> table = [] {
        // Only the grid stores a window state, defaulting to 1, the normal state of
        // WindowStateCode.
        Placement grid = posSize("Grf", 10, 10, 500, 400);
        grid.state = QStringLiteral("GrfState");
        grid.defState = 1;
        return QList<ChildWindowInfo>{
            {ChildWindow::Grid, MainCode::CloseGrid, {QStringLiteral("ActionGrid")}, grid},
            {ChildWindow::Saisie, MainCode::CloseSaisie, {QStringLiteral("ActionSaisie")}, pos("Ssf", 20)},
            {ChildWindow::Find, MainCode::CloseFind,
             {QStringLiteral("ActionCherche"), QStringLiteral("ActionPrint")}, pos("Fdf", 40)},
            {ChildWindow::Browser, MainCode::CloseBrowser, {QStringLiteral("ActionModif")}, pos("Rmf", 10)},
            {ChildWindow::DXCC, MainCode::CloseDXCC, {QStringLiteral("ActionDXCC")}, pos("Dxf", 50)},
            {ChildWindow::Diplomes, MainCode::CloseDiplomes, {QStringLiteral("ActionDiplomes")}, pos("Dpf", 60)},
            {ChildWindow::Bilan, MainCode::CloseBilan, {QStringLiteral("ActionBilan")},
             posSize("Blf", 100, 50, 834, 700)},
            {ChildWindow::Contrees, MainCode::CloseContrees, {QStringLiteral("ActionContrees")}, pos("Pyf", 50)},
            {ChildWindow::Divers, MainCode::CloseDivers,
             {QStringLiteral("ActionHours"), QStringLiteral("ActionLocators")}, pos("Dvf", 60)},
            {ChildWindow::Relais, MainCode::CloseRelais, {QStringLiteral("ActionRelais")}, pos("Rel", 100)},
            {ChildWindow::EuroLoc, MainCode::CloseEuroLoc, {QStringLiteral("ActionEuroLoc")},
             posSize("Locf", 50, 50, 450, 450)},
            {ChildWindow::Web, MainCode::CloseWeb, {QStringLiteral("ActionWeb")},
             posSize("Webf", 50, 50, 450, 450)},
            {ChildWindow::Propag, MainCode::ClosePropag, {QStringLiteral("ActionPropag")}, pos("Prp", 20)},
            {ChildWindow::Manager, MainCode::CloseManager, {QStringLiteral("ActionMngr")}, pos("Mgr", 20)},
            {ChildWindow::Cluster, MainCode::CloseCluster, {QStringLiteral("ActionCluster")},
             posSize("Spot", 100, 100, 750, 545)},
            // The chart places itself.
            {ChildWindow::Chart, MainCode::CloseChart, {QStringLiteral("ActionChart")}, Placement{}},
        };
    }();
    // The table is static, so callers may keep pointers into it, as the lookups return.
    return table;
}

// Linear scan comparing each kind's numeric value with bit; a value combining several bits, or
// none, matches nothing and gives nullptr.
const ChildWindowInfo *ChildWindowByBit(quint16 bit)
{
    for (const ChildWindowInfo &i : ChildWindows())
        if (quint16(i.kind) == bit)
            return &i;
    return nullptr;
}

// Same scan by close code; nullptr when no window reports that code.
const ChildWindowInfo *ChildWindowByCloseCode(int code)
{
    for (const ChildWindowInfo &i : ChildWindows())
        if (i.closeCode == code)
            return &i;
    return nullptr;
}

// The minimal entry dialog shares the Saisie bit but stores its position under its own "Sml" keys;
// both variants default to 20.
Placement SaisiePlacement(bool minimal)
{
    return pos(minimal ? "Sml" : "Ssf", 20);
}

// Codes kept under the state keys: 0 minimized, 2 maximized, 1 otherwise; a window flagged both
// minimized and maximized stores 0.
int WindowStateCode(const QWidget *w)
{
    if (w->isMinimized())
        return 0;
    if (w->isMaximized())
        return 2;
    return 1;
}

// Every code other than 0 and 1 maximizes, so an out-of-range stored value opens the window
// maximized; only the minimized and maximized flags are changed, so other state flags are kept.
void ApplyWindowStateCode(QWidget *w, int code)
{
    if (code == 0)
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
    else if (code == 1)
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    else
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

// Every key sits in "Divers"; a missing key takes the placement's default and an unreadable one
// throws SettingsError(Read) from Settings. The state is applied last, after the normal position
// and size are set.
void RestorePlacement(QWidget *w, const Placement &p, const Settings &s)
{
    static const QString divers = QStringLiteral("Divers");
    if (!p.left.isEmpty())
        w->move(s.readInteger(divers, p.left, p.defLeft), s.readInteger(divers, p.top, p.defTop));
    if (!p.width.isEmpty())
        w->resize(s.readInteger(divers, p.width, p.defWidth),
                  s.readInteger(divers, p.height, p.defHeight));
    if (!p.state.isEmpty())
        ApplyWindowStateCode(w, s.readInteger(divers, p.state, p.defState));
}

// Returns the frame's top-left with the inside size. A widget that is not a window gives its pos
// and size unchanged. With a title bar 30 pixels tall, pos (100,100) and geometry (100,130) make
// the frame offset (0,30), and (100,100) is stored.
QRect StoredWindowRect(const QWidget *w)
{
    if (!w->isWindow())
        return QRect(w->pos(), w->size());
    // The frame's offset (title bar, border) is the same in every state.
    const QPoint frame = w->geometry().topLeft() - w->pos();
    QRect inside = w->geometry();
    // While maximized, minimized or full screen, the normal geometry is stored so the window comes
    // back at its normal size; an invalid normal geometry falls back to the current one.
    if ((w->isMaximized() || w->isMinimized() || w->isFullScreen()) && w->normalGeometry().isValid())
        inside = w->normalGeometry();
    return QRect(inside.topLeft() - frame, inside.size());
}

void RestoreWindowRect(QWidget *w, const QRect &stored)
{
    // move() places the frame, resize() the inside: what StoredWindowRect() reads.
    w->move(stored.topLeft());
    w->resize(stored.size());
}

// A screen qualifies when the rect's top is not above it and it shows at least min(100, width)
// pixels of a 30-pixel strip along the rect's top; the screen showing the widest strip wins. An
// empty screen list returns the rect unchanged.
QRect KeepOnScreens(const QRect &stored, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return stored;
    constexpr int titleHeight = 30;
    constexpr int grip = 100; // enough of the title bar to take it with the mouse
    const QRect title(stored.left(), stored.top(), stored.width(), titleHeight);
    const QRect *on = nullptr;
    int best = 0;
    for (const QRect &s : screens) {
        const QRect seen = s & title;
        if (stored.top() >= s.top() && seen.height() > 0 && seen.width() >= qMin(grip, stored.width())
            && seen.width() > best) {
            on = &s;
            best = seen.width();
        }
    }
    // A rect whose title can be grabbed and whose size fits that screen is kept as stored, even if
    // part of it runs past the screen edge.
    if (on && stored.width() <= on->width() && stored.height() <= on->height())
        return stored;
    // Otherwise the size is clipped to the chosen screen, or to the first listed area when none
    // qualifies, and the corner is clamped inside it. An 800x600 rect at (1900,100) shows only 20
    // pixels on a (0,0,1920,1040) area, so no screen qualifies, and left becomes 1919-800+1 =
    // 1120.
    const QRect area = on ? *on : screens.first();
    QRect r(stored.topLeft(), stored.size().boundedTo(area.size()));
    r.moveLeft(qBound(area.left(), r.left(), area.right() - r.width() + 1));
    r.moveTop(qBound(area.top(), r.top(), area.bottom() - r.height() + 1));
    return r;
}

// The primary screen's available area comes first, the one KeepOnScreens falls back to; the other
// screens follow. The list is empty when there is no screen.
QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen *s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            areas << s->availableGeometry();
    return areas;
}

// Each write is flushed by Settings, so a SettingsError(Write) partway leaves the keys written
// before it stored.
void StorePlacement(const QWidget *w, const Placement &p, Settings &s)
{
    static const QString divers = QStringLiteral("Divers");
    const QRect r = StoredWindowRect(w);
    if (!p.left.isEmpty()) {
        s.writeInteger(divers, p.left, r.left());
        s.writeInteger(divers, p.top, r.top());
    }
    if (!p.width.isEmpty()) {
        s.writeInteger(divers, p.width, r.width());
        s.writeInteger(divers, p.height, r.height());
    }
    if (!p.state.isEmpty())
        s.writeInteger(divers, p.state, WindowStateCode(w));
}

// Created on the first call; every later call returns the same object, so connections made to it
// stay in place.
MainMessenger *MainMessenger::instance()
{
    static MainMessenger *m = new MainMessenger;
    return m;
}

void SendToMain(int code, qint64 value)
{
    emit MainMessenger::instance()->message(code, value);
}

// One shared instance; ReadDefaultData can fill it from the store.
TDefaultData &DefaultData()
{
    static TDefaultData d;
    return d;
}

// Each missing key takes the default given here; an unreadable one throws SettingsError(Read),
// leaving the fields read before it already set in d.
void ReadDefaultData(const Settings &s, TDefaultData &d)
{
    const QString saisie = QStringLiteral("Saisie"), imp = QStringLiteral("Impression"),
                  divers = QStringLiteral("Divers");
    d.BDE = s.readString(saisie, QStringLiteral("Bande"), QStringLiteral("20m"));
    d.MDE = s.readString(saisie, QStringLiteral("Mode"), QStringLiteral("CW"));
    d.RSL = s.readString(saisie, QStringLiteral("RstLui"), QStringLiteral("599"));
    d.RSM = s.readString(saisie, QStringLiteral("RstMoi"), QStringLiteral("599"));
    d.DIR = s.readString(saisie, QStringLiteral("SaveDir"), QStringLiteral("C:\\Windows\\Temp"));
    d.PHR1 = s.readString(imp, QStringLiteral("Phr1"), QStringLiteral("73's and good Dx"));
    d.PHR2 = s.readString(imp, QStringLiteral("Phr2"), QStringLiteral("Hope Cuagn soon"));
    d.PHR3 = s.readString(imp, QStringLiteral("Phr3"), QStringLiteral("Pse Qsl via bureau"));
    d.TPR = s.readBool(saisie, QStringLiteral("TempsReel"), true);
    d.KPD = s.readBool(saisie, QStringLiteral("KeepDate"), true);
    d.KPH = s.readBool(saisie, QStringLiteral("KeepHour"), true);
    d.KPR = s.readBool(saisie, QStringLiteral("KeepRep"), true);
    d.SSV = s.readBool(saisie, QStringLiteral("SecSave"), true);
    d.CNS = s.readBool(divers, QStringLiteral("Conseils"), true);
    d.PRS = s.readBool(imp, QStringLiteral("Perso"), true);
    d.LCT = s.readBool(saisie, QStringLiteral("Locator"), false);
    d.SND = s.readBool(saisie, QStringLiteral("SoundOn"), false);
    d.AUT = s.readBool(divers, QStringLiteral("AutoSave"), false);
    d.LBLMOD = s.readInteger(imp, QStringLiteral("Modele"), 3422);
    // The label layout is read only when personal printing is on; otherwise PHLB, PMGH, PMGG, PESP
    // and PCOL keep what d held. These values are stored as text and parsed after trimming, so "
    // 37 " gives 37, while empty or non-numeric text throws SettingsError(Read) naming the key.
    if (d.PRS) {
        auto decimal = [&](const char *key, const char *def) {
            bool ok = false;
            const double v = s.readString(imp, QLatin1String(key), QLatin1String(def))
                                 .trimmed().toDouble(&ok);
            if (!ok)
                throw SettingsError(SettingsError::Read, QLatin1String(key));
            return v;
        };
        d.PHLB = decimal("Hauteur", "37");
        d.PMGH = decimal("MargeHaute", "0");
        d.PMGG = decimal("MargeGauche", "0");
        d.PESP = decimal("Espace", "0");
        // The count must fit the unsigned 16-bit field; a negative count or one above 65535 is a
        // read error instead of wrapping.
        const int cols = s.readInteger(imp, QStringLiteral("Colonnes"), 3);
        if (cols < 0 || cols > 65535)
            throw SettingsError(SettingsError::Read, QStringLiteral("Colonnes"));
        d.PCOL = quint16(cols);
    }
    // readSmallInt throws when the stored interval lies outside -32768..32767.
    d.SPA = s.readSmallInt(divers, QStringLiteral("SaveInterval"), 10);
}

ShellState &State()
{
    static ShellState s;
    return s;
}

QString ProgramTitle()
{
    return QStringLiteral("TRAFILOG v9.6a");
}

QString ProgramVersionNumbers()
{
#ifdef TRAFI_VERSION
    QStringList parts = QStringLiteral(TRAFI_VERSION).split(QLatin1Char('.'));
#else
    QStringList parts;
#endif
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

IShell::~IShell() = default;

namespace {
// Everything registered at start-up lives in one static, so clear() can reset it with one
// assignment.
struct Registry {
    QHash<quint16, WindowFactory> windows;
    WindowFactory small;
    QHash<QString, CommandHandler> commands;
    QStringList shotNames;
    // Each shot keeps its delay beside its function; shotNames keeps the registration order the
    // hash does not.
    QHash<QString, std::pair<ShotFunction, int>> shots;
};
Registry &registry()
{
    static Registry r;
    return r;
}
} // namespace

// Registering the same kind again replaces the earlier factory.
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

// An unregistered kind gives an empty function, which callers test before calling.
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

// Registering a name again replaces its function and delay but keeps its first place in the order.
void ShellRegistry::registerShot(const QString &name, ShotFunction f, int delayMs)
{
    Registry &r = registry();
    if (!r.shots.contains(name))
        r.shotNames.append(name);
    r.shots.insert(name, {std::move(f), delayMs});
}

QStringList ShellRegistry::shotNames()
{
    return registry().shotNames;
}

// An unknown name returns an empty function and leaves *delayMs as it was; delayMs may be null.
ShotFunction ShellRegistry::shot(const QString &name, int *delayMs)
{
    const auto it = registry().shots.constFind(name);
    if (it == registry().shots.cend())
        return {};
    if (delayMs)
        *delayMs = it->second;
    return it->first;
}

// Drops every factory, handler and shot at once, as tests need between runs.
void ShellRegistry::clear()
{
    registry() = Registry{};
}

} // namespace trafi
