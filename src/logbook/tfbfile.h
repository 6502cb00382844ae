#pragma once
// The logbook file (.tfb): signature "TPF0", a version, the field and index
// definitions, the field type list and the records, each value tagged.
// Read and written on the generic TableData, so files with any field list
// load; trafilog then checks the 24 fields (checkLogbookLayout, qsorecord.h).
//
//   TableData data;
//   trafi::loadTfbFile(path, data);                   // throws TableError
//   trafi::saveTfbFile(path, data, order);             // QSaveFile, throws
//
// The writer writes version 251. The reader takes versions 100 to 251: before
// 200 no index definitions, before 230 records without list marks and
// status, before 249 no null flags, before 250 no field kind, before 251 no
// default expression. No length or count from the file is trusted: a value
// running past the end is "Stream read error", never an allocation.
#include "logbook/tabledata.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace trafi {

// Error texts of the reader.
inline constexpr const char kTfbStreamReadError[] = "Stream read error";
inline constexpr const char kTfbInvalidFormat[] = "Invalid stream format";
inline constexpr const char kTfbUnknownFieldType[] = "Unknown field type (%s)";
inline constexpr const char kTfbNoFieldCount[] = "Couldnt determine field count for load.";
inline constexpr const char kTfbInvalidValue[] = "Invalid property value";

inline constexpr int kTfbVersion = 251;

struct TfbLoadInfo {
    int version = 0;
    int deletedRecords = 0;   // records with status 3
};

// Replaces data's definitions and records with those of the bytes. An empty
// field (index) definition list keeps data's fields (indexes). Throws
// TableError with one of the texts above; data is then unspecified.
TfbLoadInfo readTfb(QByteArrayView bytes, TableData &data);
// The file image of data, records in the order of `rows` (data rows).
QByteArray writeTfb(const TableData &data, const std::vector<int> &rows);
// Same, every record in row order.
QByteArray writeTfb(const TableData &data);

// File versions. Load: a missing or unreadable file throws TableError too.
TfbLoadInfo loadTfbFile(const QString &path, TableData &data);
// Writes through QSaveFile: on failure the previous file stays whole and
// TableError is thrown.
void saveTfbFile(const QString &path, const TableData &data, const std::vector<int> &rows);

// Encoding helpers, also used by tests: one tagged value appended to out.
void tfbWriteInt(QByteArray &out, qint64 v);
void tfbWriteText(QByteArray &out, QByteArrayView win1252);  // code page text
void tfbWriteUtf8Text(QByteArray &out, QByteArrayView utf8);
void tfbWriteFloat(QByteArray &out, long double v);

} // namespace trafi
