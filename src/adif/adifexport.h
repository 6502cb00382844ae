#pragma once
// ADIF export: a fixed header and three lines per QSO, Windows-1252, CR LF.

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>

#include <functional>

namespace trafi::adif {

// The values of one QSO that the export writes.
struct ExportRow {
    QString indicatif;
    QDate date;       // null: QSO_DATE of length 0
    QTime heure;      // null: TIME_ON of length 0
    QString bande;
    QString mode;
    QString rstMoi;   // RST_RCVD
    QString rstLui;   // RST_SENT
    bool qslRec = false;
    bool qslEnv = false;
    QString iota;
    QString wasDdfm;  // STATE
    QString paysDxcc; // gives the DXCC value through the country list
    QString locator;
    QString manager;  // COMMENT
};

enum class Zeros { Slashed, Plain };

// The same values as Windows-1252 bytes, as the logbook table keeps its texts.
struct ExportBytes {
    QByteArrayView indicatif, bande, mode, rstMoi, rstLui, iota, wasDdfm, locator, manager;
    QDate date;
    QTime heure;
    bool qslRec = false;
    bool qslEnv = false;
};

// The header, from "ADIF Export from ..." to the empty line after <EOH>.
QByteArray adifHeader(const QString &source, const QDate &today);

// Appends the three lines of one QSO. dxccCode < 0 writes an empty DXCC value.
void appendQso(QByteArray &out, const ExportRow &row, Zeros zeros, int dxccCode);
void appendQso(QByteArray &out, const ExportBytes &row, Zeros zeros, int dxccCode);

// "<EOF>" and its line end.
QByteArray adifFooter();

// Text to Windows-1252 bytes; characters it cannot hold become '?'.
QByteArray toCp1252(const QString &text);
void appendCp1252(QByteArray &out, QStringView text);

// Country name (Windows-1252 bytes) -> ADIF code, the first country of that exact
// name winning; -1 when no country has the name.
class CountryCodes {
public:
    void add(const QString &name, int code);
    int code(QByteArrayView name) const;
    int code(const QString &name) const;
private:
    QHash<QByteArray, int> m_codes;
};

} // namespace trafi::adif
