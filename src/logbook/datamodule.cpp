/*
 * Implements the data module's life cycle: the constructor makes the table and its source as
 * children of the module, sends every insert, edit, post and delete of the table to
 * FileWasModified, and installs a default save-time writer. Creating, opening, upgrading and
 * closing a logbook each leave the modified mark in a known state.
 */
#include "logbook/datamodule.h"

#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "logbook/traficsource.h"
#include "support/daynumbers.h"
#include "support/hugepages.h"

#include <QDateTime>
#include <QSettings>

namespace trafi {

namespace {
// Set by each constructor, so it is the most recently built module; the destructor clears it only
// while it still points to that module.
TDM *g_instance = nullptr;
TDM::UpgradeAsker &asker()
{
    // One function-local asker shared by every TDM, so a single setUpgradeAsker call serves all
    // modules.
    static TDM::UpgradeAsker a;
    return a;
}
}

void TDM::setUpgradeAsker(UpgradeAsker a) { asker() = std::move(a); }

TDM::TDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("TDM"));
    m_table = new TraficTable(this);
    m_table->setObjectName(QStringLiteral("TraficTable"));
    m_source = new TraficSource(this);
    m_source->SetDataSet(m_table);
    for (auto sig : {&TraficTable::afterInsert, &TraficTable::afterEdit, &TraficTable::afterPost,
                     &TraficTable::afterDelete})
        connect(m_table, sig, this, &TDM::FileWasModified);
    // Default writer, replaced through setSaveTimeWriter; it writes to the per-user settings key
    // "Divers/SaveTime".
    m_writer = [](const QString &stamp) {
        QSettings s(QStringLiteral("Norvane Software"), QStringLiteral("TRAFILOG"));
        s.setValue(QStringLiteral("Divers/SaveTime"), stamp);
    };
    g_instance = this;
}

TDM::~TDM()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TDM *TDM::instance() { return g_instance; }

QString TDM::nowText() { return dateTimeText(QDateTime::currentDateTime()); }

void TDM::SetLogbookModified(bool on)
{
    // Emits logbookModifiedChanged only on a real change, so repeated calls with the same value
    // stay silent.
    if (m_modified == on)
        return;
    m_modified = on;
    emit logbookModifiedChanged(on);
}

void TDM::FileWasModified()
{
    // Only the first change after the mark was cleared stamps the time; later changes return here
    // without writing.
    if (m_modified)
        return;
    SetLogbookModified(true);
    if (m_writer)
        m_writer(nowText());
}

void TDM::MarkSaved()
{
    // The stamp is written even when the mark was already clear.
    SetLogbookModified(false);
    if (m_writer)
        m_writer(nowText());
}

void TDM::NewLogbook()
{
    m_table->CreateLogbook(true, LogbookLayout::V97);
    SetLogbookModified(false);
}

void TDM::OpenLogbook(const QString &path)
{
    // Out of memory while reading leaves the open logbook and its mark as they were.
    m_table->LoadFromFile(path);
    // The mark is cleared before the layout check, so a refused file leaves it cleared and the
    // table closed.
    SetLogbookModified(false);
    try {
        checkLogbookLayout(m_table->Data());
    } catch (...) {
        m_table->Close();
        throw;
    }
    // Files older than the index definitions: give them the logbook's.
    if (m_table->Data().indexDefIndex(kByNumero) < 0)
        m_table->SetIndexDefs(logbookIndexDefs());
    m_table->SetIndexName(kByNumero);
    m_table->Last();
}

bool TDM::IsExtended() const
{
    return m_table->Active() && hasExtendedFields(m_table->Data());
}

void TDM::UpgradeLogbook()
{
    if (!m_table->Active() || hasExtendedFields(m_table->Data()))
        return;
    m_table->AppendFieldDefs(extendedFieldDefs());
    FileWasModified();
}

bool TDM::RequestExtended()
{
    if (!m_table->Active())
        return false;
    if (IsExtended())
        return true;
    // Without an installed asker the answer is no, and the logbook stays 9.6a.
    if (!asker() || !asker()())
        return false;
    UpgradeLogbook();
    return IsExtended();
}

void TDM::CloseLogbook()
{
    m_table->Close();
    // The blocks kept for a next table go back to the system with the logbook.
    releaseCachedBlocks();
    SetLogbookModified(false);
}

} // namespace trafi
