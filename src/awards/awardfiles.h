#pragma once
// The award reference files beside the program (Iota.dta, Was.dta, Ddfm.dta,
// Difm.dta) and the rules that match QSOs against them.
//
// A file is plain text, one reference per line: the code in the first columns,
// one separator column, then the name. Read as Windows-1252, or as UTF-8 /
// UTF-16 when the file starts with that byte-order mark; CR LF, CR or LF end a
// line; an empty line is an empty reference that never matches.
//
//   file       code        name (list views)         non-contacted view
//   Iota.dta   cols 1-6    from col 8, 64 chars      cols 1-6 / from col 8, 64
//   Was.dta    cols 1-2    from col 4, 30 chars      cols 1-2 / from col 4, 36
//   Ddfm.dta   cols 1-2    from col 4, 30 chars      cols 1-2 / from col 4, 36
//   Difm.dta   cols 1-5    from col 7, 30 chars      cols 1-5 / from col 7, 64
//
// QSO keys: IOTA upper-cases the QSO's Iota field and keeps 6 characters;
// WAS and DIFM keep the first 5 characters as stored; DDFM trims the field and
// keeps 2. Keys and codes are compared exactly.
//
//   QStringList lines;
//   if (!readAwardFile(dir + u"/Iota.dta", &lines)) showError(awardFileMissingMessage(AwardKind::Iota));
//   AwardSummary s(AwardKind::Iota, lines);
//   for (each QSO in logbook order) s.add({...});
//   s.entries();      // one per reference worked
//   s.remaining();    // the lines never worked, in file order
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>

namespace trafi {

// The award kind numbers of the award window.
enum class AwardKind { Iota = 1, Was = 2, Ddfm = 3, Difm = 4, Waz = 5 };

// "Iota.dta", "Was.dta", "Ddfm.dta", "Difm.dta"; empty for WAZ (no file).
QString awardFileName(AwardKind kind);
// "Fichier [IOTA.DTA] non trouvé. Abandon..." and the like.
QString awardFileMissingMessage(AwardKind kind);

// Rule texts: file name ("Iota.nfo"...), window title, message when missing.
QString awardRulesFileName(AwardKind kind);
QString awardRulesTitle(AwardKind kind);
QString awardRulesMissingMessage(AwardKind kind);

// Decodes a reference or text file: byte-order mark first, else Windows-1252.
QString decodeAwardText(const QByteArray &bytes);
// Splits on CR LF, CR or LF; a line end after the last line adds no line.
QStringList splitAwardLines(QStringView text);
// Reads the whole file; false with a system reason in *error when unreadable.
bool readAwardFile(const QString &path, QStringList *lines, QString *error = nullptr);

// Columns of one line (shorter when the line ends earlier).
QString awardCode(AwardKind kind, QStringView line);
QString awardName(AwardKind kind, QStringView line);
// The two cells of the non-contacted view for a remaining line.
std::pair<QString, QString> awardUncontactedRow(AwardKind kind, QStringView line);
// The key a QSO's award field gives (Iota, Was_Ddfm or Difm slot).
QString awardQsoKey(AwardKind kind, QStringView field);

// The reference list and its pending codes during one summary.
class AwardReferences {
public:
    AwardReferences() = default;
    AwardReferences(AwardKind kind, QStringList lines);

    AwardKind kind() const { return kind_; }
    bool isPending(const QString &key) const { return pending_.contains(key); }
    // First QSO of a pending key: the key leaves the pending set and the lines
    // of that code are returned in file order; they leave the list unless
    // keepLines (the DDFM mobile and special variants keep them).
    QStringList claim(const QString &key, bool keepLines = false);
    // The lines still in the list, in file order.
    const QStringList &remaining() const { return lines_; }

private:
    AwardKind kind_ = AwardKind::Iota;
    QStringList lines_;
    QSet<QString> pending_;
};

// What a summary needs of one QSO.
struct AwardQso {
    int number = 0; // NmrQso
    QString field;  // the award slot: Iota, Was_Ddfm or Difm
    QString callsign, date, time, band, mode, rstSent, rstReceived;
    bool confirmed = false; // Qsl_Rec
};

// One reference worked: the QSO that stands for it.
struct AwardEntry {
    QString code; // the key as taken from the QSO
    QString name; // from the reference line
    int number = 0;
    QString callsign, date, time, band, mode, rstSent, rstReceived;
    bool confirmed = false;
};

// The plain summary (IOTA, WAS, DIFM): visit the QSOs in logbook order.
// A reference's entry is its first QSO, replaced by the first confirmed one
// when the first was not confirmed; keys not in the file count nowhere.
class AwardSummary {
public:
    AwardSummary(AwardKind kind, QStringList lines);
    void add(const AwardQso &qso);
    const QList<AwardEntry> &entries() const { return entries_; }
    const QStringList &remaining() const { return refs_.remaining(); }

private:
    AwardReferences refs_;
    QList<AwardEntry> entries_;
};

} // namespace trafi
