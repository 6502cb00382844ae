#pragma once
#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>

namespace trafi {
class DxccList;

// One invented contact of the demo logbook, in the order of the QSO record.
struct DemoQso {
    QString call;
    QDate date;
    QTime time;
    QString band, mode, rstSent, rstRcvd;
    QString country, cq, itu, wac;
    QString iota, difm, wasDdfm, info;
    bool qslRec = false, qslEnv = false, eqsl = false;
    QString locator;
    qint32 adif = 0;
    // What a 9.7 logbook adds: the frequency, the submode, the electronic
    // confirmations (ADIF status letters and their dates). Drawn from their
    // own stream, so the fields above are those of a 9.6a demo.
    double freqMhz = 0;
    QString submode;
    QString lotwSent, lotwRcvd;   // "Y", "N" or empty
    QDate lotwSentDate, lotwRcvdDate;
    QString eqslSent;
    QDate eqslSentDate, eqslRcvdDate;
};

// Invents `count` contacts of a fictitious French station, from `first` on,
// with countries taken from the DXCC list. The same seed gives the same log.
QVector<DemoQso> makeDemoQsos(const DxccList &dxcc, int count, quint32 seed, const QDate &first);

} // namespace trafi
