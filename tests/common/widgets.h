#pragma once
// Named child widgets of a window under test. A missing child ends the run
// with its name: the test cannot go on without it.
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace trafi::testing {

template <class T> T *child(const QObject *parent, const char *name)
{
    T *c = parent->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("missing child %s", name);
    return c;
}

template <class T> T *child(const QObject &parent, const char *name)
{
    return child<T>(&parent, name);
}

} // namespace trafi::testing
