#pragma once
// Shared set-up of the entry dialog tests: a settings store of their own, a
// small DXCC list, a small logbook in the data module, the scripted
// interaction layer, a fixed UTC clock and a bare main window.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "common/testshell.h"
#include "dxcc/dxcclist.h"
#include "entry/entryform.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"
#include "common/widgets.h"

namespace trafi::entrytest {

using trafi::testing::child;

// ITU zone before CQ zone, as Dxcc.dta writes them.
inline const char kDxcc[] = "F|France|27|14|46N|2E|EU|227\r\n"
                            "FG|Guadeloupe|11|08|16N|62W|NA|79\r\n"
                            "TM|France|27|14|46N|2E|EU|227\r\n"
                            "EA|Spain|37|14|40N|3W|EU|281\r\n"
                            "EA8|Canary Isl.|36|33|28N|16W|AF|29\r\n"
                            "DL|Germany|28|14|51N|10E|EU|230\r\n"
                            "XX|Nulle Part|1|1|xN|yW|EU|999\r\n";

struct Qso {
    QString call;
    QString date = QStringLiteral("01/02/2020");
    QString time = QStringLiteral("10:00");
    QString band = QStringLiteral("20m");
    QString mode = QStringLiteral("CW");
    QString manager;
    QString locator;
    QString iota;
    QString difm;
    QString was;
    bool qslRec = false;
};

inline void append(TraficTable &t, const Qso &q)
{
    t.AppendRecord({QVariant(),
                    q.call,
                    QDate::fromString(q.date, QStringLiteral("dd/MM/yyyy")),
                    QTime::fromString(q.time, QStringLiteral("hh:mm")),
                    q.band,
                    q.mode,
                    QStringLiteral("599"),
                    QStringLiteral("579"),
                    QString(),
                    QString(),
                    QString(),
                    QString(),
                    q.iota,
                    q.difm,
                    q.was,
                    q.manager,
                    q.qslRec,
                    false,
                    false,
                    false,
                    q.locator,
                    false,
                    false,
                    227});
}

// The logbook most tests start from (QSO numbers 0 to 6 in this order).
inline QList<Qso> standardLog()
{
    return {
        {"F5ABC", "01/02/2020", "10:00", "20m", "CW", "Jean, Paris", "JN18DU", "EU-005", "PA-075", "75"},
        {"DL1XY", "02/02/2020", "11:00", "20m", "SSB"},
        {"F5ABC", "05/06/2021", "12:30", "40m", "SSB", "Jean QSL via bureau", "JN18EU", "", "", "75"},
        {"F5AB", "01/01/2019", "08:00", "15m", "CW", "Paul"},
        {"EA8AA", "03/03/2022", "09:15", "160m", "CW", "", "", "", "", "", true},
        {"FG5XX", "04/04/2022", "22:10", "160m", "SSB"},
        {"F6XYZ", "05/05/2022", "07:00", "160m", "CW"},
    };
}

class Env {
public:
    Env()
    {
        Settings::useFolder(m_tmp.filePath(QStringLiteral("settings")));
        QVERIFY(dxccList().parse(QByteArray(kDxcc), AdifCodeRule::Required));
    }

    // Before each test: fresh settings, options, logbook and interaction.
    void reset(const QList<Qso> &log = standardLog())
    {
        Settings::setWriteFailure(false);
        QSettings(QStringLiteral("Norvane Software"), QStringLiteral("TRAFILOG")).clear();
        ShellRegistry::clear();
        State() = ShellState{};
        State().ProgramDir = QStringLiteral(TRAFI_DATA_DIR "/");
        State().Latitude = 44.73L;
        State().Longitude = -1.04L;
        DefaultData() = TDefaultData{};
        TEntryForm::setUtcClock([] { return QDateTime(QDate(2024, 3, 15), QTime(14, 5, 12), Qt::UTC); });
        ui = new ScriptedInteraction;
        SetUI(ui);
        dm.NewLogbook();
        for (const Qso &q : log)
            append(*dm.Table(), q);
        dm.Table()->SetIndexName(kByNumero);
        dm.SetLogbookModified(false);
        shell = std::make_unique<TestShell>();
    }
    void done()
    {
        shell.reset();
        SetUI(nullptr);
        ui = nullptr;
    }

    TraficTable &table() { return *dm.Table(); }
    // The n-th QSO appended (1-based), as a detached copy; its NmrQso is n - 1
    // in a new logbook.
    TQSO qso(int n) { return TQSO::fromRow(table().Data(), n - 1); }
    QList<int> codes() const
    {
        QList<int> out;
        for (const auto &m : shell->messages)
            out << m.first;
        return out;
    }

    QTemporaryDir m_tmp;
    TDM dm;
    ScriptedInteraction *ui = nullptr;
    std::unique_ptr<TestShell> shell;
};


// Types into the callsign field key by key, as the operator does.
inline void typeCall(QWidget *form, const QString &text)
{
    auto *edit = child<QLineEdit>(form, "IndicEdit");
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

inline void setMasked(QWidget *form, const char *name, const QString &text)
{
    auto *e = child<QLineEdit>(form, name);
    e->clear();
    e->setCursorPosition(0);
    e->setFocus();
    QTest::keyClicks(e, text);
}

} // namespace trafi::entrytest
