#include "adif/adifextended.h"

#include "adif/adifimport.h"
#include "adif/adifscanner.h"
#include "entry/references.h"
#include "logbook/adifvalues.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"
#include "support/win1252.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace trafi::adif {

namespace {

inline bool digit(char c) { return c >= '0' && c <= '9'; }

// hhmm or hhmmss; anything else is no time.
QTime adifTime(QByteArrayView v)
{
    if ((v.size() != 4 && v.size() != 6) || !std::all_of(v.begin(), v.end(), digit))
        return {};
    const int h = (v[0] - '0') * 10 + (v[1] - '0'), m = (v[2] - '0') * 10 + (v[3] - '0');
    const int s = v.size() == 6 ? (v[4] - '0') * 10 + (v[5] - '0') : 0;
    return QTime(h, m, s);
}

QDate adifDate(QByteArrayView v)
{
    bool ok = false;
    const QDate d = importDate(v, &ok);
    return ok ? d : QDate();
}

// A value as the Windows-1252 bytes of a column; false when a character
// has no byte there.
bool columnBytes(const RawRecord &rec, QByteArrayView v, QByteArray &out)
{
    // Storage is kept from record to record: no allocation per value.
    out.resize(0);
    if (!rec.utf8 || isAscii(v)) {
        out.append(v);
        return true;
    }
    return utf8ToWin1252(v, &out) == 0;
}

// Frequency of a value in megahertz; its bytes widened in place (a number is ASCII).
std::optional<qint64> hzOfBytes(QByteArrayView v)
{
    char16_t buf[40];
    if (v.size() > qsizetype(std::size(buf)))
        return hzOfMhzText(QString::fromLatin1(v));
    for (qsizetype i = 0; i < v.size(); ++i)
        buf[i] = char16_t(uchar(v[i]));
    return hzOfMhzText(QStringView(buf, v.size()));
}

// Whether a value fits a column of `width` bytes whole, without copying it
// when it needs no conversion.
bool fitsColumn(const RawRecord &rec, QByteArrayView v, int width, QByteArray &scratch)
{
    if (!rec.utf8 || isAscii(v))
        return v.size() <= width;
    return columnBytes(rec, v, scratch) && scratch.size() <= width;
}

void appendUtf8(QByteArray &out, const RawRecord &rec, QByteArrayView v)
{
    if (rec.utf8 || isAscii(v))
        out.append(v);
    else
        win1252ToUtf8(v, &out);
}

void appendNumber(QByteArray &out, qsizetype n)
{
    char digits[24];
    const auto r = std::to_chars(std::begin(digits), std::end(digits), n);
    out.append(digits, qsizetype(r.ptr - digits));
}

// Appends one element; returns where it starts (its line break included).
qsizetype memoAdd(QByteArray &memo, const RawRecord &rec, const RawField &f)
{
    const qsizetype from = memo.size();
    if (!memo.isEmpty())
        memo.append('\n');
    memo.append('<');
    appendUtf8(memo, rec, f.name);
    memo.append(':');
    // UTF-16 units of the value as the memo holds it: a Windows-1252 byte is one.
    appendNumber(memo, rec.utf8 ? utf16Length(f.value) : f.value.size());
    if (!f.type.isEmpty()) {
        memo.append(':');
        appendUtf8(memo, rec, f.type);
    }
    memo.append('>');
    appendUtf8(memo, rec, f.value);
    return from;
}

std::optional<double> power(QByteArrayView v)
{
    bool ok = false;
    const double w = QByteArray::fromRawData(v.data(), v.size()).toDouble(&ok);
    if (!ok || !std::isfinite(w) || w < 0)
        return std::nullopt;
    return w;
}

QString decoded(const RawRecord &rec, QByteArrayView v)
{
    return rec.utf8 ? QString::fromUtf8(v) : fromCp1252(v);
}

} // namespace

qsizetype utf16Length(QByteArrayView utf8)
{
    qsizetype n = 0;
    for (char c : utf8) {
        const uchar u = uchar(c);
        if ((u & 0xC0) != 0x80)
            n += u >= 0xF0 ? 2 : 1;
    }
    return n;
}

void ExtendedValues::clear()
{
    freqHz.reset();
    freqRxHz.reset();
    txPower.reset();
    timeOff = QTime();
    lotwSent = lotwRcvd = eqslSent = eqslRcvd = qslSent = qslRcvd = QDate();
    submode.resize(0);
    stationCall.resize(0);
    operatorCall.resize(0);
    myGrid.resize(0);
    qslVia.resize(0);
    lotwSentFlag.resize(0);
    lotwRcvdFlag.resize(0);
    eqslSentFlag.resize(0);
    eqslConfirmed = false;
    ownMode.resize(0);
    ownBand.resize(0);
    hasOwnMode = hasOwnBand = false;
    fileDxcc = QByteArrayView();
    dxccFrom = dxccTo = -1;
    memo.resize(0);
}

void convertExtended(const RawRecord &rec, QsoBytes &bytes, QTime &heure, ExtendedValues &x)
{
    x.clear();
    thread_local std::vector<int> ids;
    ids.assign(rec.fields.size(), -1);
    bool seen[xCount] = {};
    bool ownSubmode = false;
    QByteArrayView ownModeValue, ownSubmodeValue, submodeValue, freqValue, modeValue;
    for (size_t i = 0; i < rec.fields.size(); ++i) {
        const RawField &f = rec.fields[i];
        const int id = f.id;
        if (id < 0 || seen[id])
            continue; // a second occurrence goes to the memo as it is
        // The scanner's columns take the first non-empty occurrence.
        if (id < TagCount && rec.values[size_t(id)].data() != f.value.data())
            continue;
        seen[id] = true;
        ids[i] = id;
        if (id == xOwnMode || id == xOwnBand)
            (id == xOwnMode ? x.hasOwnMode : x.hasOwnBand) = !f.value.isEmpty();
        if (id == xOwnSubmode)
            ownSubmode = !f.value.isEmpty();
        switch (id) {
        case xOwnMode: ownModeValue = f.value; break;
        case xOwnSubmode: ownSubmodeValue = f.value; break;
        case xSubmode: submodeValue = f.value; break;
        case xFreq: freqValue = f.value; break;
        case xMode: modeValue = f.value; break;
        default: break;
        }
    }
    // Beside our own word, the export writes the ADIF band of the frequency
    // and the ADIF mode of the word and submode: a BAND or MODE that is not
    // that one is a field of its own, kept.
    auto exportedBand = [&]() -> QString {
        const std::optional<qint64> hz = hzOfBytes(freqValue);
        return hz ? adifBandOfHz(*hz) : QString();
    };
    auto exportedMode = [&]() -> QString {
        return adifModeOf(decoded(rec, ownModeValue),
                          decoded(rec, ownSubmode ? ownSubmodeValue : submodeValue))
            .mode;
    };
    const bool commentAlone = rec.value(Tag::Name).isEmpty() && rec.value(Tag::Nom).isEmpty()
        && rec.value(Tag::Qth).isEmpty();
    QByteArray scratch;
    for (size_t i = 0; i < rec.fields.size(); ++i) {
        const RawField &f = rec.fields[i];
        const QByteArrayView v = f.value;
        if (v.isEmpty())
            continue; // empty values are not kept
        bool keep = false; // into the memo
        auto fits = [&](int width) { return fitsColumn(rec, v, width, scratch); };
        auto text = [&](QByteArray &col, int width) {
            const bool whole = columnBytes(rec, v, col);
            keep = !whole || col.size() > width;
        };
        switch (ids[i]) {
        case -1:
            keep = true;
            break;
        case xCall: keep = !fits(12); break;
        // Beside our own word, the ADIF value the export wrote goes; any other stays.
        case xBand:
            keep = x.hasOwnBand ? decoded(rec, v).compare(exportedBand(), Qt::CaseInsensitive) != 0
                                : !fits(10);
            break;
        case xMode:
            keep = x.hasOwnMode ? decoded(rec, v).compare(exportedMode(), Qt::CaseInsensitive) != 0
                                : !fits(10);
            break;
        case xRstRcvd: case xRstSent: keep = !fits(3); break;
        case xGrid: case xIota: keep = !fits(6); break;
        case xState: keep = !fits(2); break;
        case xQsoDate: break;
        case xTimeOn: {
            const QTime t = adifTime(v);
            if (t.isValid() && heure.isValid())
                heure = t;
            // Written back as hhmm unless it has seconds: 101600 is kept as it came.
            keep = t.isValid() && v.size() == 6 && t.second() == 0;
            break;
        }
        case xFreq:
            x.freqHz = hzOfBytes(v);
            keep = !x.freqHz;
            break;
        case xFreqRx:
            x.freqRxHz = hzOfBytes(v);
            keep = !x.freqRxHz;
            break;
        case xQslRcvd: case xQslSent: keep = v != QByteArrayView("Y"); break;
        case xEqslRcvd:
            x.eqslConfirmed = v == QByteArrayView("Y");
            keep = !x.eqslConfirmed;
            break;
        case xName: case xNom: case xQth: keep = true; break;
        case xComment: keep = !commentAlone; break;
        case xDxcc:
            // Kept where it stands; dropped once it proves to be the country found.
            x.fileDxcc = v;
            x.dxccFrom = memoAdd(x.memo, rec, f);
            x.dxccTo = x.memo.size();
            break;
        case xSubmode:
            if (!ownSubmode) {
                text(x.submode, 20);
            } else {
                // Beside our own submode word: the ADIF submode the export derives goes.
                const QString derived =
                    adifModeOf(decoded(rec, x.hasOwnMode ? ownModeValue : modeValue),
                               decoded(rec, ownSubmodeValue))
                        .submode;
                keep = decoded(rec, v).compare(derived, Qt::CaseInsensitive) != 0;
            }
            break;
        case xOwnSubmode: text(x.submode, 20); break;
        case xStation: text(x.stationCall, 20); break;
        case xOperator: text(x.operatorCall, 20); break;
        case xMyGrid: text(x.myGrid, 10); break;
        case xQslVia: text(x.qslVia, 40); break;
        case xLotwSent: text(x.lotwSentFlag, 1); break;
        case xLotwRcvd: text(x.lotwRcvdFlag, 1); break;
        case xEqslSent: text(x.eqslSentFlag, 1); break;
        case xOwnMode: text(x.ownMode, 10); break;
        case xOwnBand: text(x.ownBand, 10); break;
        case xTimeOff:
            x.timeOff = adifTime(v);
            keep = !x.timeOff.isValid() || (v.size() == 6 && x.timeOff.second() == 0);
            break;
        case xTxPwr:
            x.txPower = power(v);
            keep = !x.txPower;
            break;
        case xLotwSDate: x.lotwSent = adifDate(v); keep = !x.lotwSent.isValid(); break;
        case xLotwRDate: x.lotwRcvd = adifDate(v); keep = !x.lotwRcvd.isValid(); break;
        case xEqslSDate: x.eqslSent = adifDate(v); keep = !x.eqslSent.isValid(); break;
        case xEqslRDate: x.eqslRcvd = adifDate(v); keep = !x.eqslRcvd.isValid(); break;
        case xQslSDate: x.qslSent = adifDate(v); keep = !x.qslSent.isValid(); break;
        case xQslRDate: x.qslRcvd = adifDate(v); keep = !x.qslRcvd.isValid(); break;
        default: break;
        }
        if (keep)
            memoAdd(x.memo, rec, f);
    }
    if (!x.myGrid.isEmpty())
        x.myGrid = toWin1252(standardLocator(fromCp1252(x.myGrid)));
    if (x.hasOwnMode)
        bytes.mode = x.ownMode;
    if (x.hasOwnBand)
        bytes.bande = x.ownBand;
}

void keepFileDxcc(ExtendedValues &x, int resolvedCode)
{
    if (x.fileDxcc.isEmpty() || x.dxccFrom < 0)
        return;
    bool ok = false;
    const int code = QByteArray::fromRawData(x.fileDxcc.data(), x.fileDxcc.size()).toInt(&ok);
    if (!ok || code != resolvedCode)
        return;
    qsizetype from = x.dxccFrom, to = x.dxccTo;
    if (from == 0 && to < x.memo.size())
        ++to; // the first element: the next one's line break goes
    x.memo.remove(from, to - from);
    x.dxccFrom = -1;
}

bool adifNeedsExtended(QByteArrayView data)
{
    AdifScanner scanner(data);
    scanner.setKeepFields(true);
    RawRecord rec;
    QByteArray scratch;
    while (scanner.next(rec)) {
        for (const RawField &f : rec.fields) {
            if (f.value.isEmpty())
                continue;
            const int id = f.id;
            auto longer = [&](int width) { return !fitsColumn(rec, f.value, width, scratch); };
            switch (id) {
            case xCall: if (longer(12)) return true; break;
            case xBand: case xMode: if (longer(10)) return true; break;
            case xRstRcvd: case xRstSent: if (longer(3)) return true; break;
            case xGrid: case xIota: if (longer(6)) return true; break;
            case xState: if (longer(2)) return true; break;
            case xTimeOn: if (f.value.size() > 4 && f.value.sliced(4) != "00") return true; break;
            case xQslRcvd: case xQslSent: if (f.value != "Y" && f.value != "N") return true; break;
            case xQsoDate: case xComment: case xDxcc: break;
            case xName: case xNom: case xQth: return true;
            default: return true; // FREQ and every other tag
            }
        }
    }
    return false;
}

QByteArray adif31Header(const QString &source, const QDateTime &createdUtc)
{
    QByteArray out("ADIF Export from TRAFILOG version 9.7\r\n");
    if (!source.isEmpty()) {
        QString s = source;
        s.replace(u'<', u'(').replace(u'>', u')');
        out.append("Source: ").append(s.toUtf8()).append("\r\n");
    }
    auto field = [&out](const char *tag, const QByteArray &value) {
        out.append('<').append(tag).append(':');
        appendNumber(out, value.size());
        out.append('>').append(value).append("\r\n");
    };
    field("ADIF_VER", kAdifVersion);
    field("PROGRAMID", "TRAFILOG");
    field("PROGRAMVERSION", "9.7");
    field("CREATED_TIMESTAMP",
          createdUtc.toUTC().toString(QStringLiteral("yyyyMMdd HHmmss")).toLatin1());
    out.append("<EOH>\r\n\r\n");
    return out;
}

namespace {

QString columnText(const TableData &d, int row, int f)
{
    if (f >= d.fieldCount() || d.isNull(row, f))
        return QString();
    const QByteArrayView b = d.textBytes(row, f);
    return d.fields[f].storage() == Storage::WideText ? QString::fromUtf8(b) : fromCp1252(b);
}

// What the import stores in a column of `width` bytes for a value.
QString cutOf(const QString &value, int width)
{
    return fromCp1252(toCp1252(value).left(width));
}

QString dateValue(const TableData &d, int row, int f)
{
    if (f >= d.fieldCount() || d.isNull(row, f))
        return QString();
    const QDate date = daysToDate(d.floatValue(row, f));
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString timeValue(const TableData &d, int row, int f)
{
    if (f >= d.fieldCount() || d.isNull(row, f))
        return QString();
    const QTime t = daysToTime(d.floatValue(row, f));
    if (!t.isValid())
        return QString();
    return t.toString(t.second() ? QStringLiteral("HHmmss") : QStringLiteral("HHmm"));
}

} // namespace

void appendExtendedQso(QByteArray &out, const TableData &d, int row, Zeros zeros)
{
    using namespace QsoField;
    const QString memo = columnText(d, row, AdifExtra);
    QList<AdifItem> items = memo.isEmpty() ? QList<AdifItem>() : parseAdifExtra(memo);
    std::vector<char> used(size_t(items.size()), 0);
    auto find = [&](QStringView tag) -> int {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (!used[size_t(i)] && items[i].tag.compare(tag, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    auto take = [&](QStringView tag) -> std::optional<QString> {
        const int i = find(tag);
        if (i < 0)
            return std::nullopt;
        used[size_t(i)] = 1;
        return items[i].value;
    };
    // Values go out without blanks at their ends, as the import reads them
    // (a cut can end on a blank).
    auto put = [&](QStringView tag, const QString &value, QStringView type = {}) {
        const QByteArray v = value.trimmed().toUtf8();
        if (v.isEmpty())
            return;
        out.append('<').append(tag.toUtf8()).append(':');
        appendNumber(out, v.size());
        if (!type.isEmpty())
            out.append(':').append(type.toUtf8());
        out.append('>').append(v).append(' ');
    };
    // The whole text of a column a value was cut to, while the column still
    // holds the cut. Any other kept text of the name is a second field of it:
    // it stays for the end of the record (nothing kept is ever dropped).
    // Locators are stored in the standard case: any case of the kept text fits.
    auto whole = [&](const char16_t *tag, int f, int width, bool lower = false,
                     Qt::CaseSensitivity cs = Qt::CaseSensitive) {
        const QString col = columnText(d, row, f);
        const int i = find(tag);
        if (i >= 0) {
            const QString &kept = items[i].value;
            const QString cut = lower ? cutOf(kept, width).toLower() : cutOf(kept, width);
            // Only a text the column could not hold is its whole text.
            if (!col.isEmpty() && cutOf(kept, width) != kept && cut.compare(col, cs) == 0) {
                used[size_t(i)] = 1;
                return kept;
            }
        }
        return col;
    };
    // A column, or the memo's text when the column could not take it.
    auto orKept = [&](const char16_t *tag, const QString &col) {
        if (col.isEmpty())
            if (const std::optional<QString> kept = take(tag))
                return *kept;
        return col;
    };
    auto plain = [zeros](QString call) {
        if (zeros == Zeros::Plain)
            call.replace(QChar(0xD8), u'0');
        return call;
    };
    auto mhz = [&](int f) {
        return f < d.fieldCount() && !d.isNull(row, f) ? mhzText(hzOfMhz(d.floatValue(row, f)))
                                                       : QString();
    };
    // A flag that is on goes out as Y and every kept text of its name is a
    // second field that stays; a flag that is off goes out as its kept text
    // (N, R, I...).
    auto flag = [&](int f, const char16_t *tag) {
        const bool on = f < d.fieldCount() && !d.isNull(row, f) && d.boolValue(row, f);
        return on ? QStringLiteral("Y") : take(tag).value_or(QString());
    };

    put(u"CALL", plain(whole(u"CALL", Indicatif, 12)));
    put(u"QSO_DATE", orKept(u"QSO_DATE", dateValue(d, row, Date)));
    // A time as it came (101600 stays 101600) while it is the column's time.
    auto timeOf = [&](const char16_t *tag, int f) {
        const QString col = timeValue(d, row, f);
        const int i = find(tag);
        if (i < 0)
            return col;
        // Only the form the column cannot give (seconds written as 00) is the
        // column's own; any other is a second field of the name.
        const QString &v = items[i].value;
        const QTime t = adifTime(v.toLatin1());
        if (col.isEmpty()
            || (v.size() == 6 && t.isValid() && t.second() == 0 && t == daysToTime(d.floatValue(row, f)))) {
            used[size_t(i)] = 1;
            return items[i].value;
        }
        return col;
    };
    put(u"TIME_ON", timeOf(u"TIME_ON", Heure));
    put(u"TIME_OFF", timeOf(u"TIME_OFF", HeureFin));

    const QString freq = orKept(u"FREQ", mhz(Frequence));
    // The whole text of our own word came in under our own tag.
    // The whole text of our own word came in under our own tag (a field of
    // the plain tag is then a second one).
    auto wholeOrOwn = [&](const char16_t *tag, const char16_t *own, int f, int width, bool lower) {
        const Qt::CaseSensitivity cs = lower ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString w = whole(own, f, width, lower, cs);
        if (w != columnText(d, row, f))
            return w;
        return whole(tag, f, width, lower, cs);
    };
    const QString band = wholeOrOwn(u"BAND", u"APP_TRAFILOG_BAND", Bande, 10, true);
    if (isAdifBand(band)) {
        put(u"BAND", band.toLower());
    } else {
        const std::optional<qint64> hz = hzOfMhzText(freq);
        put(u"BAND", hz ? adifBandOfHz(*hz) : QString());
        put(u"APP_TRAFILOG_BAND", band);
    }
    put(u"FREQ", freq);
    put(u"FREQ_RX", orKept(u"FREQ_RX", mhz(FreqRx)));

    const QString mode = wholeOrOwn(u"MODE", u"APP_TRAFILOG_MODE", Mode, 10, false);
    const QString submode = wholeOrOwn(u"SUBMODE", u"APP_TRAFILOG_SUBMODE", SousMode, 20, false);
    const AdifModePair pair = adifModeOf(mode, submode);
    put(u"MODE", pair.mode);
    put(u"SUBMODE", pair.submode);
    if (pair.ownText)
        put(u"APP_TRAFILOG_MODE", mode);
    if (!submode.isEmpty() && submode.toUpper() != pair.submode)
        put(u"APP_TRAFILOG_SUBMODE", submode);

    put(u"RST_SENT", whole(u"RST_SENT", Rst_lui, 3));
    put(u"RST_RCVD", whole(u"RST_RCVD", Rst_moi, 3));
    put(u"QSL_SENT", flag(Qsl_Env, u"QSL_SENT"));
    put(u"QSL_RCVD", flag(Qsl_Rec, u"QSL_RCVD"));
    put(u"QSLSDATE", orKept(u"QSLSDATE", dateValue(d, row, QslDateEnv)));
    put(u"QSLRDATE", orKept(u"QSLRDATE", dateValue(d, row, QslDateRec)));
    put(u"QSL_VIA", whole(u"QSL_VIA", QslVia, 40));
    put(u"LOTW_QSL_SENT", whole(u"LOTW_QSL_SENT", LotwEnv, 1));
    put(u"LOTW_QSL_RCVD", whole(u"LOTW_QSL_RCVD", LotwRec, 1));
    put(u"LOTW_QSLSDATE", orKept(u"LOTW_QSLSDATE", dateValue(d, row, LotwDateEnv)));
    put(u"LOTW_QSLRDATE", orKept(u"LOTW_QSLRDATE", dateValue(d, row, LotwDateRec)));
    put(u"EQSL_QSL_SENT", whole(u"EQSL_QSL_SENT", eQslEnv, 1));
    put(u"EQSL_QSL_RCVD", flag(eQSL, u"EQSL_QSL_RCVD"));
    put(u"EQSL_QSLSDATE", orKept(u"EQSL_QSLSDATE", dateValue(d, row, eQslDateEnv)));
    put(u"EQSL_QSLRDATE", orKept(u"EQSL_QSLRDATE", dateValue(d, row, eQslDateRec)));
    put(u"STATION_CALLSIGN", plain(whole(u"STATION_CALLSIGN", IndicStation, 20)));
    put(u"OPERATOR", plain(whole(u"OPERATOR", Operateur, 20)));
    put(u"MY_GRIDSQUARE", whole(u"MY_GRIDSQUARE", MonLocator, 10, false, Qt::CaseInsensitive));
    put(u"TX_PWR", orKept(u"TX_PWR", Puissance < d.fieldCount() && !d.isNull(row, Puissance)
                                         ? QString::number(double(d.floatValue(row, Puissance)),
                                                           'g', 12)
                                         : QString()));
    put(u"GRIDSQUARE", whole(u"GRIDSQUARE", Locator, 6, false, Qt::CaseInsensitive));
    // A reference's digits are plain zeros in either variant.
    put(u"IOTA", whole(u"IOTA", Iota, 6).replace(QChar(0xD8), u'0'));
    put(u"STATE", whole(u"STATE", Was_Ddfm, 2));
    const std::optional<QString> dxcc = take(u"DXCC");
    if (dxcc)
        put(u"DXCC", *dxcc);
    else if (!d.isNull(row, AdifCode) && d.intValue(row, AdifCode) > 0)
        put(u"DXCC", QString::number(d.intValue(row, AdifCode)));

    // Informations: name, QTH and comment joined. The memo keeps the parts;
    // while the column still is their join they go out as they came.
    const QString manager = columnText(d, row, Manager);
    auto peek = [&](QStringView tag) {
        const int i = find(tag);
        return i < 0 ? QString() : items[i].value.trimmed();
    };
    QString name = peek(u"NAME");
    if (name.isEmpty())
        name = peek(u"NOM");
    const QString qth = peek(u"QTH");
    const int commentAt = find(u"COMMENT");
    QStringList parts;
    for (const QString &p : {name, qth, commentAt >= 0 ? items[commentAt].value.trimmed() : QString()})
        if (!p.isEmpty())
            parts.append(p);
    const QString joined = parts.join(u' ');
    if (joined != manager) {
        QString comment = manager;
        const QString head = QStringList({name, qth}).join(u' ').trimmed();
        if (commentAt < 0 && !head.isEmpty() && manager.startsWith(head + u' '))
            comment = manager.mid(head.size() + 1);
        else if (commentAt < 0 && !head.isEmpty() && manager == head)
            comment.clear();
        if (commentAt >= 0) {
            items[commentAt].value = comment;
            items[commentAt].type.clear();
            if (comment.isEmpty())
                used[size_t(commentAt)] = 1;
        } else {
            put(u"COMMENT", comment);
        }
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!used[size_t(i)])
            put(items[i].tag, items[i].value, items[i].type);
    out.append("<EOR>\r\n");
}

} // namespace trafi::adif
