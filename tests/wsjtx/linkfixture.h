#pragma once
// A receiver on 127.0.0.1 (a free port) wired to a logger and a fresh
// logbook, as the program wires them, with a small DXCC list.
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "wsjtx/messagelog.h"
#include "wsjtx/pendingqsos.h"
#include "wsjtx/qsologger.h"
#include "wsjtx/receiver.h"

#include <QTemporaryDir>

namespace wsjtxtest {

inline trafi::DxccList smallDxccList()
{
    trafi::DxccList l;
    // The list file gives the ITU zone before the CQ zone.
    l.parse("F|France|27|14|46N|2E|EU|227\r\nK|Etats-Unis|08|05|38N|97W|NA|291\r\n"
            "DL|Allemagne|28|14|51N|10E|EU|230\r\nJA|Japon|45|25|36N|140E|AS|339\r\n"
            "PJ4|Bonaire|11|09|12N|68W|SA|520\r\nEA8|Canaries|36|33|28N|15W|AF|29\r\n",
            trafi::AdifCodeRule::Required);
    return l;
}

struct Link {
    QTemporaryDir dir;
    trafi::DxccList list = smallDxccList();
    trafi::wsjtx::MessageLog log;
    trafi::wsjtx::PendingQsos pending{dir.filePath(QStringLiteral("pending.json"))};
    trafi::TraficTable table;
    bool logbookOpen = true;
    trafi::wsjtx::Receiver rx{&log};
    trafi::wsjtx::QsoLogger logger{[this] { return logbookOpen ? &table : nullptr; }, list, &pending, &log};

    explicit Link(trafi::wsjtx::LinkSettings s = {})
    {
        table.CreateLogbook();
        QObject::connect(&rx, &trafi::wsjtx::Receiver::qsoReceived, &logger,
                         [this](const trafi::wsjtx::ReceivedQso &q) { logger.receive(q); });
        if (s.port == 2237)
            s.port = 0; // a free port
        rx.start(s);
    }
    QString field(int row, const char *name) { return table.Record(row).AsString(QString::fromLatin1(name)); }
    QString lines() const
    {
        QStringList out;
        for (const auto &l : log.lines())
            out << l.text;
        return out.join(u'\n');
    }
};

} // namespace wsjtxtest
