#pragma once
// LoTW upload through TrustedQSL's command line: the QSOs not yet sent go to
// a temporary ADIF file that `tqsl -d -u -a compliant -x [-l LOCATION] FILE`
// signs and uploads (never "-a all": it would sign again QSOs already
// uploaded). tqsl runs as a child process given an argument list, never a
// shell line; its exit code and its "Final Status" line say what happened.
//
//   LotwBatch batch = pendingLotwUpload(table.Data(), QDateTime::currentDateTimeUtc());
//   auto *up = new TqslUpload(parent);
//   connect(up, &TqslUpload::finished, [&](const TqslOutcome &o) {
//       if (o.markSent)
//           markQslFields(table, batch.numbers, {QsoField::LotwEnv, QsoField::LotwDateEnv}, today);
//       show(o.message);
//   });
//   up->start(settings.tqslPath, settings.tqslLocation, batch.adif);
//
// Only success marks QSOs as sent: exit 0, or 9 (some QSOs were already on
// LoTW or outside the certificate's dates; the others went).
#include "logbook/tabledata.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryFile;

namespace trafi {

// The QSOs to send and their ADIF text.
struct LotwBatch {
    QList<int> numbers;   // NmrQso of each QSO in the file
    QByteArray adif;      // ADIF 3.1, plain zeros in calls
};

// Every QSO whose LoTW sent status is not "Y" (deleted records aside). A
// 9.6a table gives an empty batch: it has nowhere to keep the mark.
LotwBatch pendingLotwUpload(const TableData &data, const QDateTime &nowUtc);

// The arguments given to tqsl; `location` may be empty (tqsl then uses the
// station location the file's STATION_CALLSIGN points at, or asks).
QStringList tqslArguments(const QString &location, const QString &file);

struct TqslOutcome {
    bool markSent = false;   // exit 0 or 9
    int exitCode = -1;       // -1: tqsl did not run to its end
    QString finalStatus;     // tqsl's own "Final Status" line, when it wrote one
    QString message;         // what happened, in French, for the operator
};

class TraficTable;

// After a run: marks the batch's QSOs as sent to LoTW on `day` when the
// outcome says so. Returns how many QSOs changed (0 when nothing is to be
// marked; -1 when the table has no 9.7 fields).
int applyTqslOutcome(TraficTable &table, const LotwBatch &batch, const TqslOutcome &outcome, QDate day);

// The outcome of a finished run: its exit code and everything it wrote.
TqslOutcome tqslOutcome(int exitCode, QByteArrayView output, int qsoCount);
// French text of a documented exit code (0 to 11), or of an unknown one.
QString tqslExitText(int exitCode);
// When tqsl cannot be run: `program` was not found or is not executable.
QString tqslMissingText(const QString &program);

// One run of tqsl, asynchronous: finished() comes once, after the end, a
// failure to start, or cancel().
class TqslUpload : public QObject {
    Q_OBJECT
public:
    explicit TqslUpload(QObject *parent = nullptr);
    ~TqslUpload() override;

    // `program` is a name looked up in PATH ("tqsl") or a path.
    void start(const QString &program, const QString &location, const QByteArray &adif, int qsoCount);
    // Stops tqsl; finished() then says so and nothing is to be marked.
    void cancel();
    bool isRunning() const;

signals:
    void output(const QString &line);   // each line tqsl writes, for the progress window
    void finished(const trafi::TqslOutcome &outcome);

private:
    void finish(TqslOutcome outcome);
    void finishLater(TqslOutcome outcome);
    void readOutput();

    QProcess *m_process = nullptr;
    std::unique_ptr<QTemporaryFile> m_file;
    QByteArray m_output;
    QByteArray m_partial;
    QString m_program;
    int m_count = 0;
    bool m_cancelled = false;
    bool m_done = false;
};

} // namespace trafi

Q_DECLARE_METATYPE(trafi::TqslOutcome)
