#pragma once
// eQSL.cc: what its two pages answer, read without any network.
//
// Inbox, in two steps: DownloadInBox.cfm answers a web page that links the
// .adi file of the incoming eQSLs; that file is then fetched, read and
// matched to the logbook (call, band, mode or mode group, 30 minutes, as the
// LoTW matching does):
//
//   QUrl page = eqslInboxUrl(base, user, password, nickname, since);
//   EqslLink link = findEqslAdiLink(pageBytes, page);
//   if (!link.error.isEmpty()) { warn(link.error); return; }    // nothing changed
//   EqslInbox inbox = readEqslInbox(adiBytes);
//   LotwMatchResult result = LotwMatcher(table.Data()).match(inbox.cards);
//   markQslFields(table, matchedNumbers(table.Data(), result), {QsoField::eQSL, QsoField::eQslDateRec}, today);
//
// Upload: ImportADIF.cfm takes a multipart form with the ADIF file and
// answers lines "Result: n out of m records added", "Error: ...",
// "Warning: ..."; readEqslUploadAnswer reads them and eqslAcceptedNumbers
// says which QSOs of the batch are on eQSL afterwards.
#include "services/lotwmatch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace trafi {

// --- inbox ------------------------------------------------------------------

// DownloadInBox.cfm under `base` (".../qslcard/"), with the user, the
// password, the QTH nickname (left out when empty) and RcvdSince (left out
// when invalid), each encoded as a query item. The URL holds the password:
// never show or log it.
QUrl eqslInboxUrl(const QUrl &base, const QString &user, const QString &password, const QString &nickname,
                  const QDateTime &since);

struct EqslLink {
    QUrl url;       // the .adi file, resolved against the page
    QString error;  // French; then url is empty
    bool empty = false; // the page says there is nothing to fetch (no error, no url)
};

// The .adi link of DownloadInBox.cfm's answer. A link to another host than
// the page's, an error line ("Error: No such Username/Password found") or a
// page without any link give an error; a page saying the inbox holds no
// entry gives `empty`.
EqslLink findEqslAdiLink(QByteArrayView html, const QUrl &page);

struct EqslInbox {
    QString error;                        // French; then nothing below is to be used
    QList<LotwConfirmation> cards;        // one per record, confirmed = true
    QStringList problems;                 // records skipped, in French
};

// Reads the .adi file of the inbox. `received` is the date the cards are
// recorded as received on (the day of the download).
EqslInbox readEqslInbox(QByteArrayView bytes, QDate received);

// NmrQso of the matched rows.
QList<int> matchedNumbers(const TableData &data, const LotwMatchResult &result);

// --- upload -----------------------------------------------------------------

struct EqslBatch {
    QList<int> numbers;   // NmrQso of each QSO in the file
    QByteArray adif;      // ADIF 3.1, plain zeros in calls
};

// Every QSO whose eQSL sent status is not "Y" (deleted records aside); a
// 9.6a table has nowhere to keep the mark and gives an empty batch.
// `nickname`, when given, goes with each record (APP_EQSL_QTH_NICKNAME).
EqslBatch pendingEqslUpload(const TableData &data, const QString &nickname, const QDateTime &nowUtc);

// The batch cut into parts of at most `perPart` QSOs, each with the header:
// eQSL reads a whole file before it answers, so a big one would outlast the
// wait for an answer.
QList<EqslBatch> splitEqslBatch(const EqslBatch &batch, int perPart);

// A record eQSL names in a warning.
struct EqslRefused {
    QString call, band, mode;
    QDate date;
    QString reason;
    bool duplicate = false;  // already on eQSL: counts as sent
};

struct EqslUploadAnswer {
    int added = -1, total = -1;   // from "Result: n out of m records added"; -1 when absent
    QStringList errors;           // "Error:" lines, as eQSL wrote them
    QStringList warnings;         // "Warning:" and "Caution:" lines
    QList<EqslRefused> refused;   // warnings that name a record
};

EqslUploadAnswer readEqslUploadAnswer(QByteArrayView html);

// Which QSOs of the batch are on eQSL after this answer: all when every
// record was added; else those not refused, but only when the answer
// accounts for every record (added + refused = total); else none, so that
// nothing is marked sent that eQSL may not hold.
QList<int> eqslAcceptedNumbers(const TableData &data, const EqslBatch &batch, const EqslUploadAnswer &answer);

// French summary of the answer for the operator; `marked` QSOs were marked sent.
QString eqslUploadText(const EqslUploadAnswer &answer, int sent, int marked);

} // namespace trafi
