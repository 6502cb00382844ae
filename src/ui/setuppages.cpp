/*
 * Holds the setup pages in a function-local static list, built on first use, so registration works
 * from any start-up code.
 */
#include "ui/setuppages.h"

#include <QList>

namespace trafi {

namespace {
QList<SetupPageInfo> &pages()
{
    static QList<SetupPageInfo> list;
    return list;
}
} // namespace

void RegisterSetupPage(const QString &title, SetupPageFactory create)
{
    // A title already present keeps its place in the list; only its factory changes.
    for (SetupPageInfo &p : pages())
        if (p.title == title) {
            p.create = std::move(create);
            return;
        }
    pages().append({title, std::move(create)});
}

const QList<SetupPageInfo> &SetupPages()
{
    return pages();
}

} // namespace trafi
