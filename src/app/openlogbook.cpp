/*
 * Thin wrappers through which the main window asks about and drives the data module without
 * reaching into it. Each query first checks TDM::instance(), so before TdmCreate they answer false
 * or zero and the setters do nothing. TdmOpenLogbook fills the shared shell state's path, folder
 * and name only after OpenLogbook returned without a TableError.
 */
#include "app/openlogbook.h"

#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/shellstate.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/tabledata.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace trafi {

bool TdmTableOpen()
{
    return TDM::instance() && TDM::instance()->Table()->Active();
}

bool TdmModified()
{
    return TDM::instance() && TDM::instance()->LogbookModified();
}

void TdmSetModified(bool on)
{
    if (TDM::instance())
        TDM::instance()->SetLogbookModified(on);
}

int TdmRecordCount()
{
    // Zero, not the table's own count, while the table is not active, so callers need no check of
    // their own.
    return TdmTableOpen() ? TDM::instance()->Table()->RecordCount() : 0;
}

bool TdmOpenLogbook(const QString &path)
{
    TDM *dm = TDM::instance();
    if (!dm)
        return false;
    try {
        dm->OpenLogbook(path);
    } catch (const TableError &) {
        return false;
    }
    const QFileInfo fi(path);
    ShellState &st = State();
    st.CurrentPath = fi.absoluteFilePath();
    st.CurrentDir = fi.absolutePath();
    st.CurrentName = fi.fileName();
    return true;
}

void TdmCloseLogbook()
{
    if (TDM::instance())
        TDM::instance()->CloseLogbook();
}

void TdmCreate()
{
    if (TDM::instance())
        return;
    auto *dm = new TDM(qApp);
    // The module passes its save stamp to this writer; a settings failure becomes a warning here
    // and is not passed back to the module.
    dm->setSaveTimeWriter([](const QString &stamp) {
        try {
            Settings().writeString(QStringLiteral("Divers"), QStringLiteral("SaveTime"), stamp);
        } catch (const SettingsError &e) {
            UI().warning(nullptr, SettingsErrorTitle, e.userText());
        }
    });
}

} // namespace trafi
