/*
 * Reads the daily solar bulletin and downloads it. parseSolarBulletin scans the body in fixed
 * chunks and keeps the last issue text and flux it finds. parseGeomagneticIndexes pulls the A and
 * K indexes out of the same body with regular expressions. SolarFetch fetches the body through
 * QNetworkAccessManager, caps its size, then parses it and emits finished once per request.
 */
#include "propag/solar.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace trafi {

namespace {
// Enough bytes after a chunk for any value that starts inside it.
constexpr int kLookahead = 40;

// Clamps the slice to the end of v and returns an empty view when pos is past the end or n is not
// positive, so callers may ask beyond the body.
QByteArrayView part(QByteArrayView v, qsizetype pos, qsizetype n)
{
    if (pos >= v.size() || n <= 0)
        return {};
    return v.sliced(pos, qMin(n, v.size() - pos));
}
}  // namespace

SolarBulletin parseSolarBulletin(QByteArrayView body)
{
    SolarBulletin b;
    // Later chunks overwrite earlier ones, so the last match in the body wins.
    for (qsizetype pos = 0; pos < body.size(); pos += kSolarChunk) {
        // Each window runs kLookahead bytes past its chunk. "Solar flux" at offset 1020 still has
        // its digits, at 1030 to 1033, read from the lookahead.
        const QByteArrayView window = part(body, pos, kSolarChunk + kLookahead);
        const qsizetype own = qMin<qsizetype>(kSolarChunk, window.size());
        const qsizetype issued = window.indexOf("Issued");
        // A match counts only if it starts inside the chunk itself; one found in the lookahead is
        // left to the next chunk, so it is not read twice.
        if (issued >= 0 && issued < own)
            b.issued = QString::fromLatin1(part(window, issued + 7, 22)).trimmed();
        const qsizetype flux = window.indexOf("Solar flux");
        if (flux >= 0 && flux < own) {
            bool ok = false;
            // +10 skips exactly "Solar flux". If the four characters are not a whole number, the
            // previous flux and hasFlux stay as they were.
            const int v = QString::fromLatin1(part(window, flux + 10, 4)).trimmed().toInt(&ok);
            if (ok) {
                b.flux = v;
                b.hasFlux = true;
            }
        }
    }
    return b;
}

QDate solarIssueDate(const QString &issued)
{
    // simplified() collapses runs of whitespace, so the first three words are year, month and day;
    // the C locale makes the English month name parse whatever the system locale is.
    const QStringList w = issued.simplified().split(u' ');
    if (w.size() < 3)
        return {};
    return QLocale::c().toDate(w[0] + u' ' + w[1] + u' ' + w[2], QStringLiteral("yyyy MMM d"));
}

void parseGeomagneticIndexes(QByteArrayView body, SolarBulletin *b)
{
    // "... estimated planetary A-index 5." and "The estimated planetary
    // K-index at 0900 UTC on 13 December was 1."
    const QString text = QString::fromLatin1(body.first(qMin<qsizetype>(body.size(), SolarFetch::kMaxBody)));
    static const QRegularExpression a(QStringLiteral("A-index\\s+(\\d{1,3})"));
    // Lazily scans within one sentence (no '.' or newline) up to the word "was" and takes a single
    // digit; the static patterns are compiled once.
    static const QRegularExpression k(QStringLiteral("K-index[^.\\n]*?\\bwas\\s+(\\d)"));
    const QRegularExpressionMatch am = a.match(text);
    b->aIndex = am.hasMatch() ? am.captured(1).toInt() : -1;
    const QRegularExpressionMatch km = k.match(text);
    b->kIndex = km.hasMatch() ? km.captured(1).toInt() : -1;
}

QString defaultSolarServer()
{
    return QStringLiteral("https://www.swpc.noaa.gov/");
}

QString solarBulletinUrl(const QString &server)
{
    QString s = server.trimmed();
    // "host" and "host/" give the same URL, with one slash before the path.
    if (!s.endsWith(u'/'))
        s += u'/';
    return s + QString::fromLatin1(kSolarPath);
}

SolarFetch::SolarFetch(QObject *parent) : QObject(parent), m_net(new QNetworkAccessManager(this)) {}

SolarFetch::~SolarFetch()
{
    if (m_reply) {
        // Disconnecting before abort keeps done() from running and emitting finished while the
        // object is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void SolarFetch::start(const QString &server, int timeoutMs)
{
    m_body.clear();
    m_tooLong = false;
    const QUrl url(solarBulletinUrl(server));
    if (!url.isValid() || url.scheme().isEmpty()) {
        // An unusable address still fails asynchronously, so the caller gets finished after start
        // returns, just as for a network error; m_reply is not set here.
        QMetaObject::invokeMethod(this, [this] { emit finished(false, {}); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("RUVEDI"));
    req.setTransferTimeout(timeoutMs);
    m_reply = m_net->get(req);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_body += m_reply->readAll();
        // Once the body passes kMaxBody the reply is aborted; its finished signal then reaches
        // done(), which reports failure because m_tooLong is set.
        if (m_body.size() > kMaxBody) {
            m_tooLong = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &SolarFetch::done);
}

void SolarFetch::done()
{
    QNetworkReply *r = m_reply;
    // Clearing m_reply first makes pending() false and makes any further call return early.
    m_reply = nullptr;
    if (!r)
        return;
    // The reply is deleted later because this runs inside its own signal.
    r->deleteLater();
    // Picks up bytes that arrived after the last readyRead.
    if (!m_tooLong && r->isOpen())
        m_body += r->readAll();
    const bool read = r->error() == QNetworkReply::NoError && !m_tooLong;
    SolarBulletin b = read ? parseSolarBulletin(m_body) : SolarBulletin();
    if (read)
        parseGeomagneticIndexes(m_body, &b);
    // ok needs no network error, no overflow and a flux; a body without a flux is still passed on
    // with its issue text and indexes.
    emit finished(read && b.hasFlux, b);
}

}  // namespace trafi
