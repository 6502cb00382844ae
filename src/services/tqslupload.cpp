/*
 * Prepares and runs one TrustedQSL upload of the QSOs not yet marked as sent to LoTW.
 * pendingLotwUpload turns the table's unsent rows into ADIF text plus their QSO numbers.
 * TqslUpload::start writes that text to a temporary .adi file, runs tqsl on it as a child process
 * with tqslArguments, and relays each output line. Through finish(), it emits finished() once with
 * a TqslOutcome built by tqslOutcome. applyTqslOutcome then marks the batch's numbers only when
 * the outcome allows it. m_done blocks a second finished(), and the temporary file lives until
 * finish().
 */
#include "services/tqslupload.h"

#include "adif/adifextended.h"
#include "logbook/qsorecord.h"
#include "services/qslmarks.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace trafi {

namespace {
// The same message serves a cancel before the process runs and a cancel while it runs.
const QString kCancelled = QStringLiteral("Envoi à LoTW annulé : aucun QSO n'a été marqué comme envoyé.");
// Enough for every line tqsl writes about a large log; more is dropped.
constexpr qsizetype kOutputCap = 256 * 1024;
} // namespace

LotwBatch pendingLotwUpload(const TableData &data, const QDateTime &nowUtc)
{
    LotwBatch batch;
    // Without the extended fields there is no LoTW sent column, so the batch stays empty, with no
    // ADIF and no numbers.
    if (!hasExtendedFields(data))
        return batch;
    for (int row = 0; row < data.rowCount(); ++row) {
        if (data.status(row) == rsDeleted)
            continue;
        // A null mark, or any value other than Y after trimming, counts as unsent. The comparison
        // is case-sensitive, so a lower-case y also counts as unsent.
        if (!data.isNull(row, QsoField::LotwEnv) && data.asString(row, QsoField::LotwEnv).trimmed() == u"Y")
            continue;
        // The header is written only before the first QSO, so a table with nothing pending gives
        // an empty adif as well as empty numbers.
        if (batch.adif.isEmpty())
            batch.adif = adif::adif31Header(QStringLiteral("envoi LoTW"), nowUtc);
        adif::appendExtendedQso(batch.adif, data, row, adif::Zeros::Plain);
        // numbers[i] is the NmrQso of the i-th QSO in the file; this is the list later passed to
        // markQslFields.
        batch.numbers.append(int(data.asInteger(row, QsoField::NmrQso)));
    }
    return batch;
}

QStringList tqslArguments(const QString &location, const QString &file)
{
    // -d: no date-range question; -u: upload; -a compliant: sign what is
    // valid and skip what LoTW has already; -x: quit when done.
    QStringList args{QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("-a"), QStringLiteral("compliant"),
                     QStringLiteral("-x")};
    // A blank location adds no -l at all. Given " Home ", the list ends with -l, Home, then the
    // file.
    if (!location.trimmed().isEmpty())
        args << QStringLiteral("-l") << location.trimmed();
    args << file;
    return args;
}

QString tqslExitText(int exitCode)
{
    // Codes outside 0 to 11, negative ones included, get the generic text carrying the number.
    switch (exitCode) {
    case 0:
        return QStringLiteral("Les QSO ont été signés et envoyés à LoTW.");
    case 1:
        return QStringLiteral("L'envoi a été annulé dans TrustedQSL : aucun QSO n'a été envoyé.");
    case 2:
        return QStringLiteral("LoTW a refusé le fichier envoyé : aucun QSO n'a été marqué comme envoyé.");
    case 3:
        return QStringLiteral("Le serveur LoTW a donné une réponse inattendue : aucun QSO n'a été marqué "
                              "comme envoyé. Réessayez plus tard.");
    case 4:
        return QStringLiteral("TrustedQSL a signalé une erreur (certificat absent ou expiré, lieu de station "
                              "inconnu ?) : aucun QSO n'a été envoyé.");
    case 5:
        return QStringLiteral("La bibliothèque de TrustedQSL a signalé une erreur (certificat ou lieu de "
                              "station ?) : aucun QSO n'a été envoyé.");
    case 6:
        return QStringLiteral("TrustedQSL n'a pas pu ouvrir le fichier des QSO à envoyer.");
    case 7:
        return QStringLiteral("TrustedQSL n'a pas pu écrire le fichier signé.");
    case 8:
        return QStringLiteral("Tous les QSO étaient déjà sur LoTW ou hors des dates du certificat : rien n'a "
                              "été envoyé et aucun QSO n'a été marqué comme envoyé.");
    case 9:
        return QStringLiteral("Une partie des QSO étaient déjà sur LoTW ou hors des dates du certificat ; les "
                              "autres ont été envoyés. Les QSO sont marqués comme envoyés.");
    case 10:
        return QStringLiteral("TrustedQSL n'a pas compris sa ligne de commande (version trop ancienne ?) : "
                              "aucun QSO n'a été envoyé.");
    case 11:
        return QStringLiteral("TrustedQSL n'a pas pu joindre LoTW (pas de connexion Internet ou serveur "
                              "injoignable) : aucun QSO n'a été envoyé.");
    default:
        return QStringLiteral("TrustedQSL s'est terminé avec le code %1 : aucun QSO n'a été marqué comme "
                              "envoyé.").arg(exitCode);
    }
}

QString tqslMissingText(const QString &program)
{
    return QStringLiteral("Le programme TrustedQSL (« %1 ») est introuvable. Installez TrustedQSL (paquet "
                          "« trustedqsl ») et votre certificat LoTW, ou indiquez son chemin dans la "
                          "configuration, page « Services en ligne ».")
        .arg(program);
}

TqslOutcome tqslOutcome(int exitCode, QByteArrayView output, int qsoCount)
{
    TqslOutcome o;
    o.exitCode = exitCode;
    // Only exit codes 0 and 9 mark QSOs as sent; every other code, known or not, leaves them
    // unmarked.
    o.markSent = exitCode == 0 || exitCode == 9;
    // The last "Final Status" line tqsl wrote, e.g. "Final Status: Success(0)".
    const QString text = QString::fromUtf8(output);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Scans lines from the end, so when there are several status lines the last one wins. The
    // match ignores case and the kept line is trimmed.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (it->contains(u"Final Status", Qt::CaseInsensitive)) {
            o.finalStatus = it->trimmed();
            break;
        }
    o.message = tqslExitText(exitCode);
    // Exit 0 replaces the generic text with a count: 1 gives the singular sentence, and 3 gives
    // "Les 3 QSO ont été signés…".
    if (exitCode == 0)
        o.message = qsoCount == 1 ? QStringLiteral("Le QSO a été signé et envoyé à LoTW.")
                                  : QStringLiteral("Les %1 QSO ont été signés et envoyés à LoTW.").arg(qsoCount);
    // The status line, when found, is appended after a blank line whatever the exit code.
    if (!o.finalStatus.isEmpty())
        o.message += QStringLiteral("\n\nTrustedQSL : %1").arg(o.finalStatus);
    return o;
}

int applyTqslOutcome(TraficTable &table, const LotwBatch &batch, const TqslOutcome &outcome, QDate day)
{
    // Nothing is marked and 0 is returned; otherwise the result is markQslFields's count.
    if (!outcome.markSent)
        return 0;
    return markQslFields(table, batch.numbers, {QsoField::LotwEnv, QsoField::LotwDateEnv}, day);
}

TqslUpload::TqslUpload(QObject *parent) : QObject(parent)
{
    // Registration lets TqslOutcome travel through queued signal connections.
    qRegisterMetaType<TqslOutcome>();
}

TqslUpload::~TqslUpload()
{
    // A running tqsl is disconnected first, so its finished() cannot reach this object while it is
    // being destroyed. It is then killed and waited for up to 2 seconds. The QProcess, a child of
    // this object, is deleted along with it.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

bool TqslUpload::isRunning() const
{
    // True once a process exists and finish() has not yet run.
    return m_process && !m_done;
}

void TqslUpload::start(const QString &program, const QString &location, const QByteArray &adif, int qsoCount)
{
    // A blank program falls back to "tqsl". m_program keeps the trimmed name for the messages.
    m_program = program.trimmed().isEmpty() ? QStringLiteral("tqsl") : program.trimmed();
    m_count = qsoCount;
    // Flags and buffers are reset before each run.
    m_done = m_cancelled = false;
    m_output.clear();
    m_partial.clear();

    // A bare name is looked up in PATH; a path must name an executable file.
    QString exe = m_program;
    // A name with no slash or backslash is searched for in PATH, and findExecutable gives an empty
    // string when it is absent. Anything else must be an existing executable file; for example,
    // "/opt/tqsl/tqsl" is checked as given.
    if (!exe.contains(QLatin1Char('/')) && !exe.contains(QLatin1Char('\\')))
        exe = QStandardPaths::findExecutable(exe);
    else if (!QFileInfo(exe).isFile() || !QFileInfo(exe).isExecutable())
        exe.clear();
    if (exe.isEmpty()) {
        TqslOutcome o;
        o.message = tqslMissingText(m_program);
        // Reported through the queue, so finished() reaches the caller only after start() has
        // returned.
        return finishLater(o);
    }

    // tqsl tells ADIF from Cabrillo by the extension.
    m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/trafilog-lotw-XXXXXX.adi"));
    // A short write or a failed flush counts as failure; the message carries the file's error
    // string.
    if (!m_file->open() || m_file->write(adif) != adif.size() || !m_file->flush()) {
        TqslOutcome o;
        o.message = QStringLiteral("Le fichier temporaire des QSO à envoyer n'a pas pu être écrit (%1).")
                        .arg(m_file->errorString());
        return finishLater(o);
    }
    // The file is closed before tqsl reads it. The QTemporaryFile object keeps it on disk until
    // m_file is reset in finish().
    m_file->close();

    m_process = new QProcess(this);
    // Merged channels put stderr in the same stream, so the Final Status line is found whichever
    // channel tqsl writes it on.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyRead, this, &TqslUpload::readOutput);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // Only a start failure is handled here. A later finished() for the same run is dropped by
        // finish(), because m_done is already set.
        if (e != QProcess::FailedToStart)
            return; // a crash is reported by finished()
        TqslOutcome o;
        o.message = tqslMissingText(m_program);
        finish(o);
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // The last bytes are read, and any unterminated trailing text is emitted as one final line
        // before the outcome.
        readOutput();
        if (!m_partial.isEmpty())
            emit output(QString::fromUtf8(m_partial).trimmed());
        // A cancel outranks the exit code, so nothing is marked even if tqsl had already ended
        // with 0.
        if (m_cancelled) {
            TqslOutcome o;
            o.message = kCancelled;
            return finish(o);
        }
        // A crash or a kill gives the defaults: markSent false and exitCode -1.
        if (status != QProcess::NormalExit) {
            TqslOutcome o;
            o.message = QStringLiteral("TrustedQSL s'est arrêté anormalement : aucun QSO n'a été marqué comme "
                                       "envoyé.");
            return finish(o);
        }
        finish(tqslOutcome(code, m_output, m_count));
    });
    // The executable and the argument list are passed separately, so no shell parses them.
    m_process->start(exe, tqslArguments(location, m_file->fileName()));
}

void TqslUpload::readOutput()
{
    if (!m_process)
        return;
    const QByteArray bytes = m_process->readAll();
    // m_output keeps at most kOutputCap bytes for tqslOutcome. For example, with 10 bytes of room
    // left, only the first 10 bytes of the new chunk are added. m_partial still receives every
    // byte.
    if (m_output.size() < kOutputCap)
        m_output += bytes.left(kOutputCap - m_output.size());
    m_partial += bytes;
    qsizetype nl;
    // Each complete line is emitted trimmed and blank lines are skipped. The remainder after the
    // last newline waits for the next read.
    while ((nl = m_partial.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_partial.left(nl)).trimmed();
        m_partial.remove(0, nl + 1);
        if (!line.isEmpty())
            emit output(line);
    }
    if (m_partial.size() > 4096)
        m_partial.clear(); // a run without line ends: not worth showing
}

void TqslUpload::cancel()
{
    // After finish(), cancel does nothing.
    if (m_done)
        return;
    m_cancelled = true;
    // While the process runs, the kill leads to finished(), whose handler sees m_cancelled and
    // reports the cancellation.
    if (m_process && m_process->state() == QProcess::Running) {
        m_process->kill(); // finished() follows
        return;
    }
    // Reached before start(), after an early failure queued by start(), or while the process is
    // still starting. Whichever queued outcome runs first is the one finish() keeps.
    TqslOutcome o;
    o.message = kCancelled;
    if (m_process) { // still starting
        m_process->disconnect(this);
        m_process->kill();
    }
    finishLater(o);
}

// finished() never comes from inside start(): the caller may still be setting up.
void TqslUpload::finishLater(TqslOutcome outcome)
{
    QMetaObject::invokeMethod(this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
}

void TqslUpload::finish(TqslOutcome outcome)
{
    // m_done makes the first outcome final; later calls from a queued failure, errorOccurred or
    // cancel are dropped. The temporary file is deleted before finished() is emitted.
    if (m_done)
        return;
    m_done = true;
    m_file.reset();
    emit finished(outcome);
}

} // namespace trafi
