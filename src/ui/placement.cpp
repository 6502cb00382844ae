/*
 * Saves and restores window geometry in the settings section "Divers" and keeps restored
 * rectangles reachable on the present screens. A stored rectangle pairs the frame's top-left
 * corner with the inside size of the normal state. Those are the values move() and resize() take,
 * so storing and restoring round-trip.
 */
#include "ui/placement.h"
#include "ui/settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace trafi {

int WindowStateCode(const QWidget *w)
{
    // Minimised is checked first, so a window minimised from the maximised state reports 0.
    if (w->isMinimized())
        return 0;
    if (w->isMaximized())
        return 2;
    return 1;
}

void ApplyWindowStateCode(QWidget *w, int code)
{
    // Minimising keeps the maximised flag, so the window comes back maximised; any code other than
    // 0 or 1 maximises.
    if (code == 0)
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
    else if (code == 1)
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    else
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void RestorePlacement(QWidget *w, const Placement &p, const Settings &s)
{
    static const QString divers = QStringLiteral("Divers");
    // Each pair is read only when its first key is set: left gates top, and width gates height.
    if (!p.left.isEmpty())
        w->move(s.readInteger(divers, p.left, p.defLeft), s.readInteger(divers, p.top, p.defTop));
    if (!p.width.isEmpty())
        w->resize(s.readInteger(divers, p.width, p.defWidth),
                  s.readInteger(divers, p.height, p.defHeight));
    if (!p.state.isEmpty())
        ApplyWindowStateCode(w, s.readInteger(divers, p.state, p.defState));
}

QRect StoredWindowRect(const QWidget *w)
{
    if (!w->isWindow())
        return QRect(w->pos(), w->size());
    // The frame's offset (title bar, border) is the same in every state.
    const QPoint frame = w->geometry().topLeft() - w->pos();
    // Example: geometry at (108,131) with pos (100,100) gives a frame of (8,31), and the stored
    // corner comes back as (100,100).
    QRect inside = w->geometry();
    // While maximised, minimised or full screen, the normal geometry is used, if Qt has a valid
    // one.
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

QRect KeepOnScreens(const QRect &stored, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return stored;
    constexpr int titleHeight = 30;
    constexpr int grip = 100; // enough of the title bar to take it with the mouse
    const QRect title(stored.left(), stored.top(), stored.width(), titleHeight);
    const QRect *on = nullptr;
    int best = 0;
    // A screen holds the title when the window's top is not above the screen's top and at least
    // min(100, width) pixels of the 30-pixel strip lie on it. The widest such overlap wins.
    for (const QRect &s : screens) {
        const QRect seen = s & title;
        if (stored.top() >= s.top() && seen.height() > 0 && seen.width() >= qMin(grip, stored.width())
            && seen.width() > best) {
            on = &s;
            best = seen.width();
        }
    }
    // A window whose title is held and that fits within that screen is kept as stored.
    if (on && stored.width() <= on->width() && stored.height() <= on->height())
        return stored;
    // Otherwise the size is capped to the area and the corner clamped inside it. Example: stored
    // (1900,50,400,300) on one screen (0,0,1920,1040) shows only 20 pixels of title, so it moves
    // to (1520,50).
    const QRect area = on ? *on : screens.first();
    QRect r(stored.topLeft(), stored.size().boundedTo(area.size()));
    r.moveLeft(qBound(area.left(), r.left(), area.right() - r.width() + 1));
    r.moveTop(qBound(area.top(), r.top(), area.bottom() - r.height() + 1));
    return r;
}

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

void StorePlacement(const QWidget *w, const Placement &p, Settings &s)
{
    static const QString divers = QStringLiteral("Divers");
    // Uses the normal-state rectangle, so a maximised window stores its restore size together with
    // state code 2.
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

} // namespace trafi
