#pragma once
// The daily solar bulletin "wwv.txt": its issue text and the 10.7 cm solar
// flux, read chunk by chunk, and its asynchronous download.
#include <QByteArray>
#include <QDate>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;


namespace trafi {

struct SolarBulletin {
    bool hasFlux = false;
    int flux = 0;
    QString issued;  // the last issue text found (empty when none)
    int aIndex = -1; // estimated planetary A and K indexes; -1 when absent
    int kIndex = -1;
};

// The day of an issue text ("2026 Dec 13 0905 UTC"); invalid when unreadable.
QDate solarIssueDate(const QString &issued);
// The indexes A and K of the bulletin's text; -1 when absent.
void parseGeomagneticIndexes(QByteArrayView body, SolarBulletin *b);

// Reads the bulletin in chunks of 1024 bytes (8-bit text): in each chunk the
// first "Issued" gives the 22 characters starting 7 after it, trimmed; the
// first "Solar flux" the whole number in the 4 characters starting 10 after
// it. A value that runs past the end of its chunk is read from the bytes
// that follow, so a chunk boundary never cuts a number.
SolarBulletin parseSolarBulletin(QByteArrayView body);

inline constexpr int kSolarChunk = 1024;
// Path of the bulletin on the space-weather server.
inline constexpr char kSolarPath[] = "ftpdir/latest/wwv.txt";
// Setting "Divers"/"SolarServer": the server's address.
QString defaultSolarServer();  // "https://www.swpc.noaa.gov/"
QString solarBulletinUrl(const QString &server);

// Downloads the bulletin without blocking; finished() comes once.
class SolarFetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBody = 256 * 1024;  // a bulletin is a few hundred bytes

    explicit SolarFetch(QObject *parent = nullptr);
    ~SolarFetch() override;
    void start(const QString &server, int timeoutMs = 20000);
    bool pending() const { return m_reply != nullptr; }

signals:
    // ok: the body was read to its end and held a flux.
    void finished(bool ok, const SolarBulletin &bulletin);

private:
    void done();
    QNetworkAccessManager *m_net;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_tooLong = false;
};

}  // namespace trafi
