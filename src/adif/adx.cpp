/*
 * Converts between ADX, the XML form of ADIF, and tagged ADI text. adxToAdi streams the XML: the
 * header's children become display lines ended by <EOH>, and each RECORD's children become
 * <NAME:length[:type]>value fields ended by <EOR>, ready for the ADI importer. adiToAdx goes the
 * other way, parsing header tags from the scanner's header lines and writing each scanned field as
 * a plain element, an APP element or a USERDEF element, depending on its name. looksLikeAdx and
 * isAdxPath tell which form a file or path is in.
 */
#include "adif/adx.h"

#include "adif/adifimport.h"
#include "adif/adifscanner.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace trafi::adif {

namespace {

// The length is the byte count of the value, so multi-byte UTF-8 characters count per byte; for
// example "<FREQ:6:N>14.074 ".
void appendField(QByteArray &out, const QByteArray &name, const QByteArray &type,
                 const QByteArray &value)
{
    out.append('<').append(name).append(':').append(QByteArray::number(value.size()));
    if (!type.isEmpty())
        out.append(':').append(type);
    out.append('>').append(value).append(' ');
}

// A first character must be a letter or '_'; later ones may also be digits, '-' or '.'. No colon
// is allowed, so no namespaced names.
bool isXmlName(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!letter && (i == 0 || !other))
            return false;
    }
    // Names starting with "xml" are reserved.
    return !name.startsWith("xml") && !name.startsWith("XML");
}

// Characters XML 1.0 cannot carry become U+FFFD; a carriage return goes as
// a character reference, or the reader would fold CR LF into LF.
void writeValue(QXmlStreamWriter &w, const QString &value)
{
    // Ordinary characters are gathered in part and flushed before each reference, which keeps
    // their order.
    QString part;
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'\r') {
            w.writeCharacters(part);
            part.clear();
            w.writeEntityReference(QStringLiteral("#13"));
        } else if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF) {
            part += QChar(0xFFFD);
        } else {
            part += c;
        }
    }
    w.writeCharacters(part);
}

QString text(const RawRecord &rec, QByteArrayView v)
{
    // The record's utf8 flag chooses between UTF-8 and Windows-1252 decoding.
    return rec.utf8 ? QString::fromUtf8(v) : fromCp1252(v);
}

} // namespace

bool looksLikeAdx(QByteArrayView data)
{
    // A UTF-8 byte order mark and leading whitespace are skipped before the start is checked.
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    const QByteArrayView rest = data.sliced(i);
    return rest.startsWith("<?xml") || rest.startsWith("<ADX") || rest.startsWith("<adx");
}

// Decides by extension only, in any case.
bool isAdxPath(const QString &path) { return path.endsWith(QLatin1String(".adx"), Qt::CaseInsensitive); }

bool adxToAdi(QByteArrayView xml, QByteArray *adi, QString *error)
{
    // fromRawData wraps xml without copying; it stays valid for the whole parse.
    QXmlStreamReader r(QByteArray::fromRawData(xml.data(), xml.size()));
    // A first line of text before any tag marks the ADI output as having a header, which ADIF
    // assumes whenever a file does not start with '<'.
    QByteArray out("Fichier ADX\r\n");
    bool root = false;
    bool inRecords = false, inRecord = false, inHeader = false;
    QByteArray record;
    int fields = 0;
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Ce fichier n'est pas un fichier ADX valide (ligne %1) : %2\r\n"
                                    "Aucun QSO n'a été importé.")
                         .arg(r.lineNumber())
                         .arg(why);
        return false;
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString name = r.name().toString();
            if (!root) {
                // The first element must be ADX, in any case, or the whole file is refused.
                if (name.compare(u"ADX", Qt::CaseInsensitive) != 0)
                    return fail(QStringLiteral("l'élément principal doit être ADX"));
                root = true;
                continue;
            }
            if (!inRecord && name.compare(u"HEADER", Qt::CaseInsensitive) == 0) {
                inHeader = true;
                continue;
            }
            if (!inRecord && name.compare(u"RECORDS", Qt::CaseInsensitive) == 0) {
                inRecords = true;
                continue;
            }
            if (inRecords && !inRecord && name.compare(u"RECORD", Qt::CaseInsensitive) == 0) {
                inRecord = true;
                record.clear();
                fields = 0;
                continue;
            }
            // Elements outside a header or record are skipped along with all their content.
            if (!inRecord && !inHeader) {
                r.skipCurrentElement();
                continue;
            }
            // A field: its name, or the name of an application or user field.
            QByteArray tag = name.toUtf8();
            QByteArray type;
            const QXmlStreamAttributes a = r.attributes();
            if (name.compare(u"APP", Qt::CaseInsensitive) == 0) {
                // APP becomes APP_<PROGRAMID>_<FIELDNAME> and USERDEF takes its FIELDNAME; both
                // keep their TYPE attribute.
                tag = "APP_" + a.value(QLatin1StringView("PROGRAMID")).toUtf8() + '_' + a.value(QLatin1StringView("FIELDNAME")).toUtf8();
                type = a.value(QLatin1StringView("TYPE")).toUtf8();
            } else if (name.compare(u"USERDEF", Qt::CaseInsensitive) == 0) {
                tag = a.value(QLatin1StringView("FIELDNAME")).toUtf8();
                type = a.value(QLatin1StringView("TYPE")).toUtf8();
            }
            // readElementText consumes the field up to its end tag, so the end-element branch
            // below only sees RECORD, HEADER and RECORDS ends.
            const QString value = r.readElementText(QXmlStreamReader::IncludeChildElements);
            if (r.hasError())
                break;
            // A name with '<', '>' or ':' would break the ADI tag syntax, so that field is
            // dropped.
            if (tag.isEmpty() || tag.contains('<') || tag.contains('>') || tag.contains(':'))
                continue; // no name an ADI tag can carry
            if (inHeader) {
                // Header fields (and user field definitions) are shown, not read.
                out.append(tag).append(": ").append(value.toUtf8()).append("\r\n");
            } else {
                appendField(record, tag, type, value.toUtf8());
                ++fields;
            }
        } else if (r.isEndElement()) {
            const QStringView name = r.name();
            if (inRecord && name.compare(u"RECORD", Qt::CaseInsensitive) == 0) {
                inRecord = false;
                // A record with no usable fields produces nothing, not an empty record.
                if (fields > 0)
                    out.append(record).append("<EOR>\r\n");
            } else if (name.compare(u"HEADER", Qt::CaseInsensitive) == 0) {
                inHeader = false;
                out.append("<EOH>\r\n");
            } else if (name.compare(u"RECORDS", Qt::CaseInsensitive) == 0) {
                inRecords = false;
            }
        }
    }
    if (r.hasError())
        return fail(r.errorString());
    if (!root)
        return fail(QStringLiteral("le fichier est vide"));
    // A header-less document: the ADI text still needs its end of header.
    if (!out.contains("<EOH>"))
        out.insert(out.indexOf("\r\n") + 2, "<EOH>\r\n");
    *adi = std::move(out);
    return true;
}

QByteArray adiToAdx(QByteArrayView adi)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("ADX"));
    AdifScanner scanner(adi);
    // Header fields of the ADI text become the ADX header.
    w.writeStartElement(QStringLiteral("HEADER"));
    {
        // A separate scanner reads only the header lines; the record scanner starts from its own
        // beginning.
        AdifScanner head(adi);
        const QList<QByteArrayView> lines = head.headerLines();
        for (QByteArrayView line : lines) {
            // Example: the line "<ADIF_VER:5>3.1.4" gives the element ADIF_VER holding "3.1.4";
            // tags whose length overruns the line or whose name is not an XML name are skipped.
            for (qsizetype p = line.indexOf('<'); p >= 0; p = line.indexOf('<', p + 1)) {
                const qsizetype colon = line.indexOf(':', p);
                const qsizetype gt = line.indexOf('>', p);
                if (colon < 0 || gt < colon)
                    continue;
                const QByteArrayView name = line.sliced(p + 1, colon - p - 1);
                const int len = line.sliced(colon + 1, gt - colon - 1).toInt();
                if (!isXmlName(name) || len < 0 || gt + 1 + len > line.size())
                    continue;
                w.writeStartElement(QString::fromUtf8(name));
                writeValue(w, QString::fromUtf8(line.sliced(gt + 1, len)));
                w.writeEndElement();
            }
        }
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("RECORDS"));
    scanner.setKeepFields(true);
    RawRecord rec;
    while (scanner.next(rec)) {
        w.writeStartElement(QStringLiteral("RECORD"));
        for (const RawField &f : rec.fields) {
            const QString value = text(rec, f.value);
            const QString type = text(rec, f.type);
            const QByteArrayView name = f.name;
            // APP_ names split at the second underscore, so APP_LOG_MEMO gives PROGRAMID LOG and
            // FIELDNAME MEMO; both parts must be non-empty.
            const qsizetype second = name.size() > 4 ? name.indexOf('_', 4) : -1;
            if (name.size() > 4 && QByteArrayView(name.first(4)).compare("APP_", Qt::CaseInsensitive) == 0
                && second > 4 && second + 1 < name.size() && isXmlName(name)) {
                w.writeStartElement(QStringLiteral("APP"));
                w.writeAttribute(QStringLiteral("PROGRAMID"), text(rec, name.sliced(4, second - 4)));
                w.writeAttribute(QStringLiteral("FIELDNAME"), text(rec, name.sliced(second + 1)));
                if (!type.isEmpty())
                    w.writeAttribute(QStringLiteral("TYPE"), type);
                writeValue(w, value);
                w.writeEndElement();
            } else if (isXmlName(name)) {
                w.writeStartElement(text(rec, name).toUpper());
                writeValue(w, value);
                w.writeEndElement();
            } else {
                w.writeStartElement(QStringLiteral("USERDEF"));
                w.writeAttribute(QStringLiteral("FIELDNAME"), text(rec, name));
                if (!type.isEmpty())
                    w.writeAttribute(QStringLiteral("TYPE"), type);
                writeValue(w, value);
                w.writeEndElement();
            }
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

} // namespace trafi::adif
