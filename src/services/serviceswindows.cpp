/*
 * Registers, at start-up, the services setup page under its title and two named screenshot
 * builders in ShellRegistry. Each builder receives the shell and returns the widget to capture.
 * The first shows a progress form with a sample download step and byte count. The second shows the
 * list of LoTW confirmations that matched no QSO, built from made-up confirmations; where the open
 * table has enough rows, these are rewritten from real QSOs so each differs from a logged QSO by
 * exactly the reason shown.
 */
#include "services/serviceswindows.h"

#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "services/httpfetch.h"
#include "services/lotwcommands.h"
#include "services/lotwdownload.h"
#include "services/lotwunmatchedform.h"
#include "ui/logbookidentity.h"
#include "ui/shellstate.h"
#include "services/serviceprogressform.h"
#include "services/servicessetuppage.h"
#include "ui/setuppages.h"
#include "ui/shell.h"
#include "ui/shellregistry.h"

namespace trafi {

void RegisterServiceWindows()
{
    // The lambda creates a new parentless page on each call.
    RegisterSetupPage(QStringLiteral("Services en ligne"), [] { return new ServicesSetupPage; });
    // A download under way, as the operator sees it.
    ShellRegistry::registerShot(QStringLiteral("services-progress"), [](IShell &s) -> QWidget * {
        auto *f = new TServiceProgressForm(QStringLiteral("LoTW"), s.mainWidget());
        f->setStep(QStringLiteral("Téléchargement des confirmations LoTW reçues depuis le 2026-11-02 18:20:11…"));
        // 12 900 000 of 52 428 800 bytes is about a quarter of the 50 MiB total.
        f->setBytes(12900000, 52428800);
        f->show();
        return f;
    });
    // Three confirmations of a download that found no certain QSO in the demo logbook.
    ShellRegistry::registerShot(QStringLiteral("lotw-unmatched"), [](IShell &s) -> QWidget * {
        QList<LotwUnmatchedRow> rows;
        // Builds a confirmed record with a fixed QSL date; only the call, QSO date and time, band
        // and mode differ between rows.
        auto confirmation = [](const char *call, QDate day, QTime time, const char *band, const char *mode) {
            LotwConfirmation c;
            c.call = QLatin1String(call);
            c.qsoDate = day;
            c.timeOn = time;
            c.band = QLatin1String(band);
            c.mode = QLatin1String(mode);
            c.qslDate = QDate(2026, 11, 2);
            c.confirmed = true;
            return c;
        };
        TDM *dm = TDM::instance();
        // table stays null when there is no data module or no active table. closest() then leaves
        // each row's made-up confirmation untouched.
        const TraficTable *table = dm && dm->Table()->Active() ? dm->Table() : nullptr;
        // The first two as the matcher leaves them: same call, 31 minutes apart or another mode.
        auto closest = [table](int row, int minutes, bool otherMode, LotwUnmatchedRow &u) {
            if (!table || row >= table->Data().rowCount())
                return;
            const RecordRef r = table->Record(row);
            u.closestNumber = int(r.AsInteger(QsoField::NmrQso));
            u.closest = QStringLiteral("n° %1 : %2 %3 %4 %5 %6")
                            .arg(u.closestNumber)
                            .arg(r.AsString(QsoField::Indicatif), r.AsString(QsoField::Date),
                                 r.AsString(QsoField::Heure), r.AsString(QsoField::Bande), r.AsString(QsoField::Mode));
            u.confirmation.call = r.AsString(QsoField::Indicatif);
            u.confirmation.qsoDate = QDate::fromString(r.AsString(QsoField::Date), QStringLiteral("dd/MM/yyyy"));
            u.confirmation.timeOn =
                QTime::fromString(r.AsString(QsoField::Heure), QStringLiteral("hh:mm")).addSecs(minutes * 60);
            u.confirmation.band = r.AsString(QsoField::Bande).toLower();
            const QString mode = r.AsString(QsoField::Mode);
            u.confirmation.mode = !otherMode ? mode : mode == QLatin1String("CW") ? QStringLiteral("SSB") : QStringLiteral("CW");
        };
        LotwUnmatchedRow a{confirmation("JA1XYZ", QDate(2025, 6, 14), QTime(7, 42), "15m", "SSB"),
                           QStringLiteral("écart d'heure de 31 min"), -1, {}};
        closest(2, 31, false, a);
        LotwUnmatchedRow b{confirmation("VK2ABC", QDate(2025, 7, 2), QTime(21, 5), "20m", "FT8"),
                           QStringLiteral("autre mode"), -1, {}};
        closest(3, 0, true, b);
        // The third row keeps its made-up call, matching its reason, and gets no closest QSO.
        LotwUnmatchedRow c{confirmation("ZS6XYZ", QDate(2025, 8, 30), QTime(18, 12), "20m", "CW"),
                           QStringLiteral("indicatif absent du journal"), -1, {}};
        rows << a << b << c;
        // Both are set through reference-returning accessors before LotwUnmatchedClick is called
        // with the shell.
        LotwUnmatchedList() = rows;
        LotwUnmatchedLogbook() = OpenLogbookIdentity();
        QWidget *w = LotwUnmatchedClick(s);
        // The parent is returned when there is one, so the capture takes the enclosing window
        // rather than the inner widget. A null w is passed on as is.
        return w && w->parentWidget() ? w->parentWidget() : w;
    });
}

}  // namespace trafi
