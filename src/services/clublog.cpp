/*
 * Sends QSOs to Club Log. It builds the ADIF text of one logbook row and the HTTP requests for the
 * single-QSO and whole-log uploads, then maps each HTTP result to a verdict. ClubLogRealtime keeps
 * a first-in, first-out queue and sends one record at a time through one THttpFetch. On each
 * answer it drops the item, schedules a retry from m_delays, or halts the queue when the login is
 * refused. Every queue change is mirrored by keep() into a file in a length-prefixed format that
 * ReadClubLogQueue parses back at the next run. Nothing is sent before setSettings has been called
 * once.
 */
#include "services/clublog.h"

#include "adif/adifexport.h"
#include "adif/adifextended.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"

#include "support/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace trafi {

// Rows with extended fields go through the full extended writer. Otherwise only the fields listed
// below are exported, and null cells become empty views or an invalid date or time.
QByteArray clublogRecord(const TableData &d, int row)
{
    QByteArray out;
    if (hasExtendedFields(d)) {
        adif::appendExtendedQso(out, d, row, adif::Zeros::Plain);
        return out;
    }
    using namespace QsoField;
    auto text = [&d, row](int f) { return d.isNull(row, f) ? QByteArrayView() : d.textBytes(row, f); };
    adif::ExportBytes b;
    b.indicatif = text(Indicatif);
    b.bande = text(Bande);
    b.mode = text(Mode);
    b.rstMoi = text(Rst_moi);
    b.rstLui = text(Rst_lui);
    b.iota = text(Iota);
    b.wasDdfm = text(Was_Ddfm);
    b.locator = text(Locator);
    // Date and time are stored as floating day numbers and converted here.
    b.date = d.isNull(row, Date) ? QDate() : daysToDate(d.floatValue(row, Date));
    b.heure = d.isNull(row, Heure) ? QTime() : daysToTime(d.floatValue(row, Heure));
    // A null flag counts as not received or not sent.
    b.qslRec = !d.isNull(row, Qsl_Rec) && d.boolValue(row, Qsl_Rec);
    b.qslEnv = !d.isNull(row, Qsl_Env) && d.boolValue(row, Qsl_Env);
    // A null, zero or negative code is passed as -1.
    const int code = d.isNull(row, AdifCode) ? -1 : int(d.intValue(row, AdifCode));
    adif::appendQso(out, b, adif::Zeros::Plain, code > 0 ? code : -1);
    return out;
}

// One QSO posted as a form. Email, key and call are trimmed and the call is upper-cased; the
// password is sent exactly as typed.
HttpRequest clublogRealtimeRequest(const ServiceSettings &s, const QByteArray &record)
{
    HttpRequest r;
    r.method = HttpRequest::Method::PostForm;
    r.service = QStringLiteral("Club Log");
    r.url = ServiceUrl(s.clublogUrl, QStringLiteral("realtime.php"));
    r.stallMs = s.timeoutMs;
    // Caps the size of the reply body.
    r.maxBytes = 64 * 1024; // a line of text
    r.fields = {{QStringLiteral("email"), s.clublogEmail.trimmed()},
                {QStringLiteral("password"), s.clublogPassword},
                {QStringLiteral("callsign"), s.clublogCall.trimmed().toUpper()},
                {QStringLiteral("adif"), QString::fromUtf8(record)},
                {QStringLiteral("api"), s.clublogApiKey.trimmed()}};
    return r;
}

// The whole log, sent as multipart form fields plus one file part holding the ADIF bytes.
HttpRequest clublogPutlogsRequest(const ServiceSettings &s, const QByteArray &adif)
{
    HttpRequest r;
    r.method = HttpRequest::Method::PostMultipart;
    r.service = QStringLiteral("Club Log");
    r.url = ServiceUrl(s.clublogUrl, QStringLiteral("putlogs.php"));
    r.stallMs = s.timeoutMs;
    // Caps the reply at 1 MiB.
    r.maxBytes = 1024 * 1024;
    const auto field = [](const char *name, const QString &value) {
        return HttpPart{QString::fromLatin1(name), value.toUtf8(), QString(), QString()};
    };
    r.parts = {field("email", s.clublogEmail.trimmed()),
               field("password", s.clublogPassword),
               field("callsign", s.clublogCall.trimmed().toUpper()),
               field("api", s.clublogApiKey.trimmed()),
               field("clear", QStringLiteral("0")),
               HttpPart{QStringLiteral("file"), adif, QStringLiteral("trafilog.adi"), QStringLiteral("text/plain")}};
    return r;
}

// Only Ok means Done, and Cancelled is always TryAgain with the fetch's own error. 401 and 403
// mean LoginRefused and 400 means Rejected. Every other failure, whether network trouble or
// another HTTP status, is TryAgain.
ClubLogAnswer clublogAnswer(const HttpResult &r)
{
    ClubLogAnswer a;
    if (r.status == HttpResult::Status::Ok) {
        a.verdict = ClubLogVerdict::Done;
        return a;
    }
    if (r.status == HttpResult::Status::Cancelled) {
        a.verdict = ClubLogVerdict::TryAgain;
        a.message = r.error;
        return a;
    }
    // Club Log says why in the body ("Invalid login", the field it refused).
    const QString why = r.errorText.isEmpty() ? QString() : QStringLiteral("« %1 »").arg(r.errorText);
    if (r.httpStatus == 403 || r.httpStatus == 401) {
        a.verdict = ClubLogVerdict::LoginRefused;
        a.message = QStringLiteral("Club Log a refusé l'identification%1 : vérifiez les réglages Club Log "
                                   "(adresse e-mail, mot de passe, indicatif ou clé d'API) dans la configuration, "
                                   "page « Services en ligne ».")
                        .arg(why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
        return a;
    }
    if (r.httpStatus == 400) {
        a.verdict = ClubLogVerdict::Rejected;
        a.message = why.isEmpty() ? QStringLiteral("Club Log a refusé ce QSO (données incomplètes ou invalides).")
                                  : QStringLiteral("Club Log a refusé ce QSO : %1.").arg(why);
        return a;
    }
    a.verdict = ClubLogVerdict::TryAgain;
    a.message = r.error.isEmpty() ? QStringLiteral("Club Log n'a pas pu être joint.") : r.error;
    if (!why.isEmpty())
        a.message = QStringLiteral("%1 Club Log dit : %2.").arg(a.message, why);
    return a;
}

// All four are required. The password is not trimmed, so a password of spaces counts as given.
bool clublogReady(const ServiceSettings &s)
{
    return !s.clublogEmail.trimmed().isEmpty() && !s.clublogCall.trimmed().isEmpty()
        && !s.clublogPassword.isEmpty() && !s.clublogApiKey.trimmed().isEmpty();
}

namespace {

// ReadClubLogQueue refuses any file that does not begin with exactly these bytes.
constexpr QByteArrayView kQueueHeader = "TRAFILOG Club Log en attente 1\n";

// An empty value means the default per-user path.
QString &queueFileOverride()
{
    static QString path;
    return path;
}

// Example: LABEL with "F4ABC" gives "<LABEL:5>F4ABC". The length counts bytes, so the value may
// hold '>' or newlines without confusing the reader.
void appendField(QByteArray &out, const char *name, const QByteArray &value)
{
    out += '<' + QByteArray(name) + ':' + QByteArray::number(value.size()) + '>' + value;
}

// "<NAME:n>" then n bytes, at *at; false when the text is not that.
bool takeField(QByteArrayView bytes, qsizetype *at, QByteArrayView name, QByteArray *value)
{
    // On every failure neither *at nor *value is changed.
    const QByteArray open = '<' + name.toByteArray() + ':';
    if (!bytes.sliced(*at).startsWith(open))
        return false;
    const qsizetype digits = *at + open.size();
    const qsizetype close = bytes.indexOf('>', digits);
    // Refuses a missing '>', an empty length and more than nine digits, so the parsed length
    // always fits a qsizetype.
    if (close < 0 || close == digits || close - digits > 9)
        return false;
    bool ok = false;
    const qsizetype n = bytes.sliced(digits, close - digits).toByteArray().toLongLong(&ok);
    // A negative length or one running past the end of the bytes is refused. Example:
    // "<RECORD:3>abc\n" read from 0 has the '>' at 9, gives n 3 and value "abc", and leaves *at at
    // 13, on the newline.
    if (!ok || n < 0 || n > bytes.size() - close - 1)
        return false;
    *value = bytes.sliced(close + 1, n).toByteArray();
    *at = close + 1 + n;
    return true;
}

} // namespace

// A non-empty override wins over the per-user path.
QString ClubLogQueueFile()
{
    if (!queueFileOverride().isEmpty())
        return queueFileOverride();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Norvane Software/TRAFILOG/ClubLog/attente.txt"));
}

void SetClubLogQueueFile(const QString &path) { queueFileOverride() = path; }

// One line per item: LABEL, then RECORD, then a newline. An empty list gives the header alone.
QByteArray ClubLogQueueBytes(const QList<ClubLogQueued> &items)
{
    QByteArray out = kQueueHeader.toByteArray();
    for (const ClubLogQueued &q : items) {
        appendField(out, "LABEL", q.label.toUtf8());
        appendField(out, "RECORD", q.record);
        out += '\n';
    }
    return out;
}

// All or nothing: any malformed item returns false with the list left empty, and no earlier item
// is kept. A header with nothing after it is a valid empty queue.
bool ReadClubLogQueue(QByteArrayView bytes, QList<ClubLogQueued> *items)
{
    items->clear();
    if (!bytes.startsWith(kQueueHeader))
        return false;
    QList<ClubLogQueued> out;
    qsizetype at = kQueueHeader.size();
    while (at < bytes.size()) {
        ClubLogQueued q;
        QByteArray label;
        // Each item must be exactly LABEL, RECORD and a newline, so bytes after the last newline
        // that do not form a whole item fail the read.
        if (!takeField(bytes, &at, "LABEL", &label) || !takeField(bytes, &at, "RECORD", &q.record)
            || at >= bytes.size() || bytes.at(at) != '\n')
            return false;
        ++at;
        q.label = QString::fromUtf8(label);
        out.append(q);
    }
    *items = out;
    return true;
}

// The fetch and the single-shot retry timer are children of this object and are destroyed with it.
ClubLogRealtime::ClubLogRealtime(QObject *parent)
    : QObject(parent), m_fetch(new THttpFetch(this)), m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &ClubLogRealtime::sendNext);
    connect(m_fetch, &THttpFetch::finished, this, &ClubLogRealtime::answered);
}

ClubLogRealtime::~ClubLogRealtime() = default;

// Fields are joined with a NUL character so that their boundaries cannot shift: email "a" with
// call "BC" differs from email "ab" with call "C".
QString ClubLogRealtime::account(const ServiceSettings &s) const
{
    // Compared only, never shown or kept beyond the run.
    return QStringList{s.clublogUrl.toString(), s.clublogEmail.trimmed(), s.clublogCall.trimmed().toUpper(),
                       s.clublogPassword, s.clublogApiKey.trimmed()}
        .join(QChar(0));
}

// A refused queue restarts only for a different account. Saving the same settings again leaves it
// halted.
void ClubLogRealtime::setSettings(const ServiceSettings &s)
{
    m_settings = s;
    m_haveSettings = true;
    if (m_stopped && account(s) != m_refusedAccount) {
        m_stopped = false;
        m_refusedAccount.clear();
    }
    // QSOs read back from the queue file wait for the first settings.
    if (!m_stopped && !m_retry->isActive())
        sendNext();
}

// Sending starts at once unless the queue is halted or a retry is pending. sendNext also returns
// when a request is already in flight.
void ClubLogRealtime::add(const QByteArray &record, const QString &label)
{
    m_queue.append(Item{record, label, 0});
    keep();
    if (!m_stopped && !m_retry->isActive())
        sendNext();
}

// Queued and saved without starting a send; the item leaves with the next send that is triggered.
void ClubLogRealtime::hold(const QByteArray &record, const QString &label)
{
    m_queue.append(Item{record, label, 0});
    keep();
}

// An unreadable file stops file keeping for the session. A damaged one is renamed to ".bad", after
// any older ".bad" is removed. A good one is put ahead of the items added during this run.
QString ClubLogRealtime::setQueueFile(const QString &path)
{
    m_queueFile = path;
    QString status;
    QFile f(path);
    if (f.exists()) {
        QList<ClubLogQueued> kept;
        const bool read = f.open(QIODevice::ReadOnly);
        const QByteArray bytes = read ? f.readAll() : QByteArray();
        f.close();
        if (!read) {
            status = QStringLiteral("File d'attente Club Log illisible (%1) : les QSO qu'elle contient ne sont pas "
                                    "envoyés.")
                         .arg(f.errorString());
            m_queueFile.clear(); // never overwrite what could not be read
            return status;
        }
        if (!ReadClubLogQueue(bytes, &kept)) {
            const QString bad = path + QStringLiteral(".bad");
            QFile::remove(bad);
            status = QFile::rename(path, bad)
                         ? QStringLiteral("File d'attente Club Log endommagée : mise de côté sous %1 ; envoyez le "
                                          "carnet entier à Club Log pour rattraper les QSO qu'elle contenait.")
                               .arg(QDir::toNativeSeparators(bad))
                         : QStringLiteral("File d'attente Club Log endommagée et impossible à mettre de côté : "
                                          "elle n'est plus tenue pendant cette session.");
            // Reached with no ".bad" only when the rename failed. If the rename worked, the path
            // is kept and keep() below writes a fresh file.
            if (!QFile::exists(bad))
                m_queueFile.clear();
        } else {
            QList<Item> loaded;
            for (const ClubLogQueued &q : kept)
                loaded.append(Item{q.record, q.label, 0});
            // The one being sent stays first.
            m_queue = m_sending && !m_queue.isEmpty() ? QList<Item>{m_queue.first()} + loaded + m_queue.mid(1)
                                                      : loaded + m_queue;
        }
    }
    // Writes the merged queue at once, or removes the file when the queue is empty.
    keep();
    if (!m_stopped && !m_retry->isActive())
        sendNext();
    return status;
}

// An empty queue removes the file instead of writing a header alone. Failures are only reported
// through notKept; the queue in memory is untouched.
void ClubLogRealtime::keep()
{
    if (m_queueFile.isEmpty())
        return;
    QString why;
    if (m_queue.isEmpty()) {
        if (QFile::exists(m_queueFile) && !QFile::remove(m_queueFile))
            emit notKept(QStringLiteral("File d'attente Club Log impossible à vider (%1).")
                             .arg(QDir::toNativeSeparators(m_queueFile)));
        return;
    }
    QList<ClubLogQueued> items;
    for (const Item &i : std::as_const(m_queue))
        items.append(ClubLogQueued{i.record, i.label});
    QDir().mkpath(QFileInfo(m_queueFile).absolutePath());
    if (!saveWholeFile(m_queueFile, ClubLogQueueBytes(items), &why))
        emit notKept(QStringLiteral("File d'attente Club Log non enregistrée (%1) : les QSO en attente seront perdus "
                                    "si le programme est fermé.")
                         .arg(why));
}

// At most one request is in flight. The try is counted before sending.
void ClubLogRealtime::sendNext()
{
    if (m_sending || m_stopped || !m_haveSettings || m_queue.isEmpty())
        return;
    m_sending = true;
    ++m_queue.first().tries;
    // The item stays first in the queue until its answer arrives, so answered() and setQueueFile
    // can find it there.
    m_fetch->start(clublogRealtimeRequest(m_settings, m_queue.first().record));
}

void ClubLogRealtime::answered(const HttpResult &r)
{
    // Cleared first so that the sendNext at the end can start the next request.
    m_sending = false;
    if (m_queue.isEmpty())
        return;
    const ClubLogAnswer a = clublogAnswer(r);
    switch (a.verdict) {
    case ClubLogVerdict::Done: {
        const Item item = m_queue.takeFirst();
        keep();
        emit sent(item.label);
        break;
    }
    case ClubLogVerdict::Rejected: {
        const Item item = m_queue.takeFirst();
        keep();
        emit givenUp(item.label, a.message);
        break;
    }
    // The try is given back, so a refused login does not use up a retry. Only setSettings with
    // another account restarts the queue.
    case ClubLogVerdict::LoginRefused:
        // The QSO waits with the others for settings that Club Log accepts.
        --m_queue.first().tries;
        m_stopped = true;
        m_refusedAccount = account(m_settings);
        emit loginRefused(a.message);
        return;
    case ClubLogVerdict::TryAgain:
        // Example with three delays: tries 1 to 3 wait m_delays[0] to m_delays[2], and the fourth
        // failure gives the item up with "(4 essais)".
        if (m_queue.first().tries > m_delays.size()) {
            const Item item = m_queue.takeFirst();
            keep();
            emit givenUp(item.label, QStringLiteral("%1 (%2 essais)").arg(a.message).arg(item.tries));
            break;
        }
        // Returns without sending, so the items behind wait too and the queue keeps its order. The
        // timer's timeout calls sendNext.
        m_retry->start(m_delays.at(m_queue.first().tries - 1));
        return;
    }
    // After success or giving up, the next item goes out at once.
    sendNext();
}

} // namespace trafi
