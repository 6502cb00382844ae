/*
 * Builds a new DXCC record list and a new set of callsign exceptions by matching a parsed country
 * file against the current list, then writes that result to disk. mergeCtyFile first finds the
 * list's ADIF code for each file entity, then turns the entity's prefixes into candidate records
 * in two tables, one for prefixes and one for whole callsigns. It then walks the current list in
 * its own order to keep, update, move or drop each record, and appends the prefixes that are new.
 * applyCtyMerge serializes the result into a separate DxccList before any disk access. It backs up
 * the old files, writes the exceptions file and then the list file, and reloads the caller's list
 * only after both writes succeed.
 */
#include "dxcc/ctymerge.h"

#include "dxcc/prefixes.h"
#include "support/savefile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

namespace trafi {

namespace {

// A non-exact prefix longer than this is skipped when records are made, but it still counts as a
// prefix for the label fallback.
constexpr int kMaxPrefix = 5;        // resolution never tries a longer leading part
constexpr int kMaxCountryName = 30;  // the logbook's country field
constexpr int kShownDuplicates = 10; // duplicates named one by one, the others counted

// A prefix or callsign with a digit zero goes in twice: typed ("Ø") and imported ("0").
QStringList zeroForms(const QString &text)
{
    // Every zero is replaced at once, so the output has one or two forms and never a mix. For
    // example, "K0A0" gives {"KØAØ", "K0A0"}, and a text without a zero comes back alone.
    if (!text.contains(u'0'))
        return {text};
    QString slashed = text;
    slashed.replace(u'0', QChar(0x00D8));
    return {slashed, text};
}

QString entityText(const QString &name, int code) { return QStringLiteral("%1 (ADIF %2)").arg(name).arg(code); }

// The made records are kept in the order they were inserted, and "at" maps each form to the index
// of its first record. put() checks "at" so that the first record for a form always wins.
struct Made {
    std::vector<TPAYSDXCC> records;
    QHash<QString, int> at;
};

} // namespace

// Neither entitiesMissing nor problems count here, so a merge that only reports problems or
// missing entities counts as no change.
bool CtyMerge::changesAnything() const
{
    return !entitiesAdded.isEmpty() || !entitiesRemoved.isEmpty() || !prefixesAdded.isEmpty()
           || !prefixesRemoved.isEmpty() || !prefixesMoved.empty() || !prefixesChanged.isEmpty()
           || exceptionsAdded > 0 || exceptionsRemoved > 0 || exceptionsChanged > 0;
}

CtyMerge mergeCtyFile(const DxccList &list, const CtyFile &file, const CtyMergeOptions &options)
{
    CtyMerge m;
    // The list's entities: a number's name is that of its first record.
    QHash<int, QString> nameOfCode;
    // Keeps the first code seen for each name. A new CSV entity whose shortened name the list
    // already gives to another number is refused because of this map.
    QHash<QString, int> codeOfName;
    for (int i = 0; i < list.count(); ++i) {
        const TPAYSDXCC &r = list.at(i);
        if (!nameOfCode.contains(r.FADI))
            nameOfCode.insert(r.FADI, r.FPYS);
        if (!codeOfName.contains(r.FPYS))
            codeOfName.insert(r.FPYS, r.FADI);
    }

    // The file's own entity names: a main prefix that the list gives to one of them does
    // not make another entity of the file that one (Z6 listed under Serbia is no reason to
    // take Kosovo for Serbia).
    QSet<QString> fileNames;
    // Holds both the full and the shortened name of each non-WAE file entity, so that both
    // spellings are protected from being taken by a label or a prefix owner.
    for (const CtyEntity &e : file.entities)
        if (!e.wae)
            fileNames << e.name << ctyShortName(e.name);

    Made prefixes, calls;
    // "covered" collects the codes the file resolves to, and its prefixes replace the list's
    // prefixes for those codes. "added" collects codes new to the list, whose prefixes are
    // reported through entitiesAdded and not through prefixesAdded.
    QSet<int> covered, added;
    int duplicates = 0;
    for (const CtyEntity &e : file.entities) {
        int code = -1;
        QString name;
        // With numbers, the only checks are whether the list knows the code, and otherwise whether
        // it is a non-WAE code from 1 to 999. For example, a WAE line or ADIF 0 with an unknown
        // number goes to problems and the entity is skipped.
        if (file.format == CtyFile::Format::Csv) {
            if (nameOfCode.contains(e.adif)) {
                code = e.adif;
                name = nameOfCode.value(code);
            } else if (!e.wae && e.adif >= 1 && e.adif <= 999) {
                // A number the list does not know yet: a new entity.
                name = ctyShortName(e.name).left(kMaxCountryName);
                if (codeOfName.contains(name)) {
                    m.problems << QStringLiteral("Ligne %1 : \u00AB %2 \u00BB porte le numéro ADIF %3, inconnu de la "
                                                 "liste, qui y donne %4 à ce nom : contrée ignorée.")
                                      .arg(e.line)
                                      .arg(e.name)
                                      .arg(e.adif)
                                      .arg(codeOfName.value(name));
                    continue;
                }
                code = e.adif;
                nameOfCode.insert(code, name);
                codeOfName.insert(name, code);
                added.insert(code);
                m.entitiesAdded << entityText(name, code);
            } else {
                m.problems << QStringLiteral("Ligne %1 : numéro ADIF %2 inconnu pour \u00AB %3 \u00BB : contrée "
                                             "ignorée.")
                                  .arg(e.line)
                                  .arg(e.adif)
                                  .arg(e.name);
                continue;
            }
        } else {
            // Without numbers, the match is tried by full name, then by short name, then by the
            // label taken as a prefix. A label match is dropped when the list gives that prefix to
            // one of the file's own entity names.
            const TPAYSDXCC *r = list.findCountry(e.name);
            if (!r)
                r = list.findCountry(ctyShortName(e.name));
            if (!r) {
                r = list.findPrefix(e.label);
                if (r && fileNames.contains(r->FPYS))
                    r = nullptr;
            }
            // A renamed entity, or an award split reached only by whole callsigns: where
            // its prefixes, then its callsigns, go today (never into another of the file's
            // entities, except for an award split, which belongs to one).
            for (const bool exact : {false, true}) {
                // The non-exact prefixes are tried first through findPrefix, then the exact
                // callsigns through resolvePrefix. The outer loop stops adding owners once r is
                // set, so the first acceptable owner wins.
                for (size_t i = 0; !r && i < e.prefixes.size(); ++i) {
                    const CtyPrefix &p = e.prefixes[i];
                    if (p.exact != exact)
                        continue;
                    const TPAYSDXCC *owner = exact ? resolvePrefix(list, p.text) : list.findPrefix(p.text);
                    if (owner && (e.wae || !fileNames.contains(owner->FPYS)))
                        r = owner;
                }
            }
            if (!r) {
                m.problems << QStringLiteral("Ligne %1 : \u00AB %2 \u00BB (%3) n'est pas dans la liste et le fichier "
                                             "cty.dat ne donne pas son numéro ADIF : contrée ignorée.")
                                  .arg(e.line)
                                  .arg(e.name, e.label);
                continue;
            }
            code = r->FADI;
            // The name is the one of the first record with that code in the list, with the matched
            // record's own name as a fallback.
            name = nameOfCode.value(code, r->FPYS);
        }
        covered.insert(code);

        // This lambda fills a record for one form of one prefix. Example: if "KG4" was already
        // made under "Guantanamo Bay" and another entity gives it again, the duplicate is counted.
        // The first ten duplicates are named in problems, and the record stays "Guantanamo Bay".
        auto put = [&](Made &made, const QString &form, const CtyPrefix &p) {
            if (made.at.contains(form)) {
                const QString &first = made.records[size_t(made.at.value(form))].FPYS;
                if (first == name)
                    return; // an award split repeating its entity's callsign
                ++duplicates;
                if (duplicates <= kShownDuplicates)
                    m.problems << QStringLiteral("\u00AB %1 \u00BB est donné deux fois (%2, %3) : le premier est "
                                                 "gardé.")
                                      .arg(form, first, name);
                return;
            }
            TPAYSDXCC r;
            r.FPFX = form;
            r.FPYS = name;
            // Each field given per prefix in the file overrides the entity's value. Latitude and
            // longitude are turned into the list's text form here.
            r.FCQZ = p.cq.isEmpty() ? e.cq : p.cq;
            r.FITU = p.itu.isEmpty() ? e.itu : p.itu;
            r.FLAT = ctyLatitudeText(p.lat.value_or(e.lat));
            r.FLON = ctyLongitudeText(p.lon.value_or(e.lon));
            r.FWAC = p.cont.isEmpty() ? e.cont : p.cont;
            r.FADI = code;
            made.at.insert(form, int(made.records.size()));
            made.records.push_back(std::move(r));
        };
        // Only non-exact prefixes set anyPrefix, including ones too long to store. An entity with
        // such a prefix therefore gets no label record.
        bool anyPrefix = false;
        for (const CtyPrefix &p : e.prefixes) {
            if (!p.exact) {
                anyPrefix = true;
                if (p.text.size() > kMaxPrefix)
                    continue;
            }
            for (const QString &form : zeroForms(p.text))
                put(p.exact ? calls : prefixes, form, p);
        }
        // An entity reached only by whole callsigns keeps one record under its label, so
        // that it can still be chosen by name.
        if (!anyPrefix && !e.wae)
            for (const QString &form : zeroForms(e.label))
                put(prefixes, form, CtyPrefix{});
    }
    // Duplicates past the tenth are reported once, as a single count.
    if (duplicates > kShownDuplicates)
        m.problems << QStringLiteral("%1 autres préfixes ou indicatifs donnés deux fois : le premier est gardé.")
                          .arg(duplicates - kShownDuplicates);

    // The list in its order: each record kept, updated, moved or dropped.
    QSet<QString> used;
    // Makes sure each entity left out of the file is named once, even when it has several records
    // in the list.
    QSet<int> told;
    // The list is walked in order. When a prefix appears several times, only its first record is
    // matched. Later copies fall through to the covered and missing checks below.
    for (int i = 0; i < list.count(); ++i) {
        const TPAYSDXCC &r = list.at(i);
        const auto it = prefixes.at.constFind(r.FPFX);
        if (it != prefixes.at.cend() && !used.contains(r.FPFX)) {
            used.insert(r.FPFX);
            const TPAYSDXCC &n = prefixes.records[size_t(*it)];
            // When the entity differs, the file's record replaces the list's record in its
            // position. The name and position texts then come from the file. For example, Z6
            // moving from one code to another records {Z6, old name, new name}.
            if (n.FADI != r.FADI) {
                m.prefixesMoved.push_back({r.FPFX, r.FPYS, n.FPYS});
                m.records.push_back(n);
                continue;
            }
            // For the same entity, only the CQ, ITU and continent fields follow the file. The
            // name, latitude and longitude stay as the list has them.
            TPAYSDXCC kept = r; // its name and position texts stay
            QStringList what;
            if (kept.FCQZ != n.FCQZ)
                what << QStringLiteral("CQ %1 \u2192 %2").arg(kept.FCQZ, n.FCQZ);
            if (kept.FITU != n.FITU)
                what << QStringLiteral("ITU %1 \u2192 %2").arg(kept.FITU, n.FITU);
            if (kept.FWAC != n.FWAC)
                what << QStringLiteral("continent %1 \u2192 %2").arg(kept.FWAC, n.FWAC);
            if (!what.isEmpty())
                m.prefixesChanged << QStringLiteral("%1 : %2").arg(r.FPFX, what.join(QStringLiteral(", ")));
            kept.FCQZ = n.FCQZ;
            kept.FITU = n.FITU;
            kept.FWAC = n.FWAC;
            m.records.push_back(std::move(kept));
            continue;
        }
        // The entity is in the file but this prefix is not, so the prefix is dropped.
        if (covered.contains(r.FADI)) {
            m.prefixesRemoved << QStringLiteral("%1 : %2").arg(r.FPFX, r.FPYS);
            continue;
        }
        const bool first = !told.contains(r.FADI);
        told.insert(r.FADI);
        // The entity is not in the file. Its records are dropped when removeMissing is set, and
        // kept unchanged otherwise.
        if (options.removeMissing) {
            if (first)
                m.entitiesRemoved << entityText(r.FPYS, r.FADI);
            continue;
        }
        if (first)
            m.entitiesMissing << entityText(r.FPYS, r.FADI);
        m.records.push_back(r);
    }
    // Prefixes the list did not have are appended after all of the list's records, in file order.
    for (const TPAYSDXCC &n : prefixes.records) {
        if (used.contains(n.FPFX))
            continue;
        if (!added.contains(n.FADI))
            m.prefixesAdded << QStringLiteral("%1 : %2").arg(n.FPFX, n.FPYS);
        m.records.push_back(n);
    }

    // For a prefix listed more than once, insert overwrites, so the last index wins. Removed
    // exceptions are counted once per distinct prefix.
    QHash<QString, int> before;
    for (int i = 0; i < list.exceptionCount(); ++i)
        before.insert(list.exceptionAt(i).FPFX, i);
    QSet<QString> after;
    for (const TPAYSDXCC &c : calls.records) {
        after.insert(c.FPFX);
        const auto it = before.constFind(c.FPFX);
        if (it == before.cend())
            ++m.exceptionsAdded;
        else if (!(list.exceptionAt(*it) == c))
            ++m.exceptionsChanged;
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            ++m.exceptionsRemoved;
    // The file's callsigns replace all previous exceptions, in file order.
    m.exceptions = std::move(calls.records);
    return m;
}

namespace {

struct OldFile {
    bool exists = false;
    QByteArray bytes;
};

// A missing file counts as success with exists left false. The reason in *why is set only when
// opening or reading fails.
bool readOld(const QString &path, OldFile *out, QString *why)
{
    QFile f(path);
    if (!f.exists())
        return true;
    out->exists = true;
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return false;
    }
    out->bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *why = f.errorString();
        return false;
    }
    return true;
}

QString reason(const QString &why) { return why.isEmpty() ? QStringLiteral("erreur inconnue") : why; }

} // namespace

// Each step can fail, and a failure returns before the next step starts. Because the exceptions
// file is written before the list file, a failed list write can be undone with the old bytes held
// in memory.
bool applyCtyMerge(DxccList &list, const CtyMerge &merge, const QString &directory, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (merge.records.empty())
        return fail(QStringLiteral("La nouvelle liste du DXCC serait vide : rien n'a été modifié."));
    // Serializing here catches forbidden bars, line breaks and characters that are not in
    // Windows-1252 before any file is touched.
    DxccList fresh;
    for (const TPAYSDXCC &r : merge.records)
        fresh.append(r);
    fresh.setExceptions(merge.exceptions);
    QByteArray listBytes, callBytes;
    QString why;
    if (!fresh.serialize(&listBytes, &why) || !fresh.serializeExceptions(&callBytes, &why))
        return fail(why + QStringLiteral(" Rien n'a été modifié."));

    const QDir dir(directory);
    const QString listPath = dxccFilePath(directory);
    const QString callPath = dxccCallFilePath(directory);
    OldFile oldList, oldCalls;
    // The old bytes are read before anything is written, so the backups and the rollback both use
    // the contents as they were.
    if (!readOld(listPath, &oldList, &why) || !readOld(callPath, &oldCalls, &why))
        return fail(QStringLiteral("L'ancienne liste ne peut pas être lue pour en faire une copie de sauvegarde : "
                                   "%1. Rien n'a été modifié.")
                        .arg(reason(why)));
    const QString listBackup = dir.filePath(QString::fromUtf16(kDxccBackupName));
    const QString callBackup = dir.filePath(QString::fromUtf16(kDxccCallBackupName));
    // A backup is written only for a file that exists.
    if ((oldList.exists && !saveWholeFile(listBackup, oldList.bytes, &why))
        || (oldCalls.exists && !saveWholeFile(callBackup, oldCalls.bytes, &why)))
        return fail(QStringLiteral("La copie de sauvegarde de la liste n'a pas pu être écrite : %1. Rien n'a été "
                                   "modifié.")
                        .arg(reason(why)));
    // If this write fails, both .dta files are left as they were, although the backup copies have
    // already been written.
    if (!saveWholeFile(callPath, callBytes, &why))
        return fail(QStringLiteral("Le fichier DxccCall.dta n'a pas pu être enregistré : %1. Les anciens fichiers "
                                   "sont conservés.")
                        .arg(reason(why)));
    if (!saveWholeFile(listPath, listBytes, &why)) {
        // The two files go together: the exceptions go back to what they were.
        QString undo;
        // If there was no exceptions file before, the rollback deletes the new one. If the
        // rollback fails too, the message points to the backup copy.
        const bool undone = oldCalls.exists ? saveWholeFile(callPath, oldCalls.bytes, &undo) : QFile::remove(callPath);
        QString text = QStringLiteral("Le fichier DXCC.DTA n'a pas pu être enregistré : %1. L'ancien fichier est "
                                      "conservé.")
                           .arg(reason(why));
        if (!undone)
            text += QStringLiteral(" Le fichier DxccCall.dta n'a pas pu être remis en état : reprenez-le dans %1.")
                        .arg(QString::fromUtf16(kDxccCallBackupName));
        return fail(text);
    }
    // In memory as on disk: the order of the file as written.
    list.parse(listBytes, AdifCodeRule::Required);
    list.setExceptions(merge.exceptions);
    return true;
}

} // namespace trafi
