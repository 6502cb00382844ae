/*
 * Holds one table of the main window's child windows, built on first use and kept for the
 * program's life. Each entry's Placement names its settings keys by joining a short tag to Left
 * and Top, and for sized windows to Width and Height. The two lookups scan the table in order,
 * matching either the OpenWindows bit or the close code, and return null when no entry matches.
 */
#include "ui/childwindows.h"
#include "ui/mainmessage.h"

namespace trafi {

// Position only. pos("Dxf", 50) reads DxfLeft and DxfTop, each falling back to 50, and leaves the
// width and height keys empty.
static Placement pos(const char *prefix, int def)
{
    Placement p;
    p.left = QLatin1String(prefix) + QStringLiteral("Left");
    p.top = QLatin1String(prefix) + QStringLiteral("Top");
    p.defLeft = p.defTop = def;
    return p;
}

// Position and size. The top default overrides the one pos set, so posSize("Blf", 100, 50, 834,
// 700) gives BlfLeft 100, BlfTop 50, BlfWidth 834 and BlfHeight 700.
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
    // The lambda runs once, on the first call. The grid is the only entry that also remembers a
    // state, under "GrfState" with default 1.
    static const QList<ChildWindowInfo> table = [] {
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
    return table;
}

const ChildWindowInfo *ChildWindowByBit(quint16 bit)
{
    // Compares the whole value, so a mask with two bits set matches no entry and yields null.
    for (const ChildWindowInfo &i : ChildWindows())
        if (quint16(i.kind) == bit)
            return &i;
    return nullptr;
}

const ChildWindowInfo *ChildWindowByCloseCode(int code)
{
    for (const ChildWindowInfo &i : ChildWindows())
        if (i.closeCode == code)
            return &i;
    return nullptr;
}

// The minimal and full entry dialogs share one table entry but keep separate positions, both
// defaulting to 20.
Placement SaisiePlacement(bool minimal)
{
    return pos(minimal ? "Sml" : "Ssf", 20);
}

} // namespace trafi
