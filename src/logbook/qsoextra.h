#pragma once
// Helpers for the fields release 9.7 adds to the QSO record (qsorecord.h):
// the frequency kept to the hertz, and AdifExtra, the memo that holds every
// ADIF field no column takes, written as ADIF elements one per line:
//
//   <NAME:4>Jean
//   <SRX:3:N>001
//   <APP_LOTW_RXQSL:19>2024-01-05 10:11:12
//
// The length counts characters of the text (UTF-16 units), so a value may
// hold "<", ">" or line breaks. Tags keep the case they came with; look-ups
// ignore it.
//
//   if (hasExtendedFields(t.Data())) {
//       t.Edit();
//       t.Fields(QsoField::Frequence).SetAsFloat(mhzOfHz(14074000));
//       t.Fields(QsoField::SousMode).SetAsString(u"FT4");
//       t.Post();
//   }
//   QString name = adifExtraValue(t.Current().AsString(QsoField::AdifExtra), u"NAME");
#include "logbook/qsorecord.h"
#include "logbook/tabledata.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace trafi {

struct AdifItem {
    QString tag;     // as written, e.g. "APP_LoTW_MODE"
    QString type;    // optional ADIF data type indicator ("N", "D", ...), empty if none
    QString value;
    bool operator==(const AdifItem &) const = default;
};

// Elements of a memo. Text between elements (blanks, line breaks, a stray
// word typed by hand) is skipped; a length past the end takes the rest.
QList<AdifItem> parseAdifExtra(QStringView memo);
// The memo text of the items, one element per line, in their order.
QString formatAdifExtra(const QList<AdifItem> &items);
// Value of a tag (case ignored); a null QString when absent.
QString adifExtraValue(QStringView memo, QStringView tag);
// The memo with the tag's value replaced where it stands, or appended.
QString withAdifExtraValue(QStringView memo, QStringView tag, QStringView value,
                           QStringView type = {});
// The memo without the tag.
QString withoutAdifExtra(QStringView memo, QStringView tag);
// An edit of a 9.7 record: a column changed while the memo was not no longer
// stands for the text the import kept of its old value (its first kept field
// of that name), which goes; else the export would write it again beside the
// new value. `edited` holds the new values in row `editedRow`.
void dropReplacedKeptTexts(const TableData &before, int row, TableData &edited, int editedRow);

// Frequencies: the columns hold megahertz; a value is meant to the hertz.
long double mhzOfHz(qint64 hz);
qint64 hzOfMhz(long double mhz);
// "14.074", "14", "0.1357": megahertz, at most six decimals, no trailing zeros.
QString mhzText(qint64 hz);
// Hertz of a megahertz text ("14.074", " 7.0355 ", "14,074"); nullopt when
// the text is no number, is negative, or has more than six decimals that
// are not zeros (finer than a hertz).
std::optional<qint64> hzOfMhzText(QStringView text);
// Frequency of a record in hertz; nullopt when null or the table has no
// 9.7 fields. field: Frequence or FreqRx.
std::optional<qint64> frequencyHz(const TableData &data, int row,
                                  int field = QsoField::Frequence);

} // namespace trafi
