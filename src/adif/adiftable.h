#pragma once
// ADIF import into and export from a logbook table, with the DXCC list.
// Shared by trafilog's menu commands and trafimig.

#include "adif/adifexport.h"
#include "adif/adifimport.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

namespace trafi {
class FileBytes;
class TraficTable;
class DxccList;
}

namespace trafi::adif {

// Resolves callsigns by prefix resolution (longest listed leading part of at
// most 5 characters).
CountryResolver dxccResolver(const DxccList &list);

// Band of a frequency text in MHz (the vocabulary's rule), or empty.
QString bandFromFrequencyText(const QString &mhz);

// Appends QSOs to a logbook table in field order, with a new number each.
QsoAppender tableAppender(TraficTable &table);

// Reads ADIF bytes into a logbook table: resolution by the DXCC list, views switched
// off for the duration. When the numbers cannot clash, the QSOs are gathered and appended
// in one batch (also those read before a stop); otherwise record by record.
// duplicateMinutes >= 0: the QSOs already in the table (logbook/duplicates.h)
// are counted and the decisions asked about them.
ImportOutcome importIntoTable(QByteArrayView data, TraficTable &table, const DxccList &list,
                              ImportDecisions &decisions, int duplicateMinutes = -1);

// trafimig: reads ADIF bytes into a new logbook (the table's content is
// replaced by the 24 fields, the 5 indexes and the records, byNumero current).
// The records are built directly in the table image, which is far quicker than
// appending one by one into an open logbook; the result is the same.
ImportOutcome importIntoNewTable(QByteArrayView data, TraficTable &table, const DxccList &list,
                                 ImportDecisions &decisions, bool trafilogNames = false);

// The whole ADIF file of a table, records in the table's current order.
// progress(n) is called with the number of records written so far.
QByteArray exportTable(const TraficTable &table, const DxccList &list, Zeros zeros,
                       const QString &source, const QDate &today,
                       const std::function<void(int)> &progress = {});

// Writes bytes through QSaveFile; false with a French message on failure
// (the old file is then left whole).
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error);
// Reads a whole file; false with a French message on failure.
bool readWholeFile(const QString &path, QByteArray *bytes, QString *error);
// The same without copying a large file into memory (mapped when possible).
bool openWholeFile(const QString &path, FileBytes *file, QString *error);

} // namespace trafi::adif
