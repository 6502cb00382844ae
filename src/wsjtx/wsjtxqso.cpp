/*
 * Converts a QSO reported by WSJT-X or JTDX into a ReceivedQso, then into the QsoEntry the logbook
 * stores, and recognises the second report of the same QSO. fromQsoLogged copies the fields of a
 * decoded QSO Logged message. fromLoggedAdif parses the ADIF text of a Logged ADIF message with a
 * bounded reader, maps the known tags and keeps the others. Both paths end in adifModeAndSubmode,
 * so FT4 and its kin become MFSK with a submode. toEntry slashes the zeros, derives the band and
 * replays the callsign through the prefix matcher; duplicateKey turns the zeros back so that both
 * reports meet in DuplicateFilter.
 */
#include "wsjtx/wsjtxqso.h"

#include "dxcc/dxcclist.h"
#include "dxcc/prefixes.h"
#include "entry/radiofeed.h"
#include "entry/references.h"
#include "wsjtx/wsjtxmessages.h"

#include <QJsonArray>

namespace trafi::wsjtx {

namespace {

// The MFSK submodes of ADIF that WSJT-X, JTDX and their kin report as modes.
bool isMfskSubmode(const QString &m)
{
    // adifModeAndSubmode upper-cases the mode before the lookup, so the list holds upper-case
    // names only.
    static const QStringList subs{
        QStringLiteral("FT4"),    QStringLiteral("FST4"),    QStringLiteral("FST4W"),  QStringLiteral("JS8"),
        QStringLiteral("Q65"),    QStringLiteral("JTMS"),    QStringLiteral("FSQCALL"), QStringLiteral("MFSK4"),
        QStringLiteral("MFSK8"),  QStringLiteral("MFSK11"),  QStringLiteral("MFSK16"), QStringLiteral("MFSK22"),
        QStringLiteral("MFSK31"), QStringLiteral("MFSK32"),  QStringLiteral("MFSK64"), QStringLiteral("MFSK128"),
    };
    return subs.contains(m);
}

QString dateTimeJson(const QDateTime &dt)
{
    // Always written in UTC with milliseconds; an invalid time becomes an empty string, which
    // dateTimeFromJson reads back as invalid.
    return dt.isValid() ? dt.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime dateTimeFromJson(const QJsonValue &v)
{
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (dt.isValid())
        dt = dt.toUTC();
    return dt;
}

// One ADIF record: <TAG:length[:type]>value pairs after <EOH>, up to <EOR>.
// Lengths count bytes of the UTF-8 text and are never trusted past its end.
bool readAdifRecord(QByteArrayView text, QList<QPair<QByteArray, QString>> *fields, QString *error)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();
    // No <EOH>: the text starts with the record itself.
    const qsizetype eoh = QByteArray::fromRawData(text.data(), n).toLower().indexOf("<eoh>");
    if (eoh >= 0)
        pos = eoh + 5;
    while (pos < n) {
        const qsizetype lt = text.indexOf('<', pos);
        if (lt < 0)
            break;
        const qsizetype gt = text.indexOf('>', lt + 1);
        if (gt < 0) {
            *error = QStringLiteral("balise ADIF non terminée");
            return false;
        }
        const QByteArrayView tagText = text.sliced(lt + 1, gt - lt - 1);
        pos = gt + 1;
        const qsizetype colon = tagText.indexOf(':');
        // The tag is trimmed and upper-cased, so "< call:5>" and "<CALL:5>" name the same field.
        const QByteArray tag = (colon < 0 ? tagText : tagText.first(colon)).toByteArray().trimmed().toUpper();
        if (colon < 0) {
            // <EOR> ends the record; an <EOR> with no field before it counts as no record.
            if (tag == "EOR")
                return !fields->isEmpty();
            continue; // <EOH> of a second header, or stray text
        }
        QByteArrayView lenText = tagText.sliced(colon + 1);
        const qsizetype colon2 = lenText.indexOf(':');
        // A type indicator after a second colon, as in <QSO_DATE:8:D>, is dropped.
        if (colon2 >= 0)
            lenText = lenText.first(colon2);
        bool ok = false;
        const qulonglong len = QByteArray::fromRawData(lenText.data(), lenText.size()).trimmed().toULongLong(&ok);
        // The length must fit in the bytes left after '>': with 10 bytes left, <CALL:12> is
        // refused instead of being read past the end. A non-numeric length is refused too.
        if (!ok || len > qulonglong(n - pos)) {
            *error = QStringLiteral("longueur de champ ADIF invalide");
            return false;
        }
        // Exactly len bytes are decoded as UTF-8, so a multi-byte character counts as its bytes,
        // not as one.
        fields->append({tag, QString::fromUtf8(text.sliced(pos, qsizetype(len)))});
        pos += qsizetype(len);
    }
    // Text that ends without <EOR> still gives its fields. An empty result with no error makes
    // fromLoggedAdif report that no QSO was found.
    return !fields->isEmpty();
}

QDateTime adifDateTime(const QString &date, const QString &time)
{
    const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    // Six characters or more are read as HHmmss, after left(6) drops any extra digits; fewer are
    // read as HHmm. So 1234 is 12:34:00 and 123456 is 12:34:56.
    QTime t = QTime::fromString(time.left(6), time.size() >= 6 ? QStringLiteral("HHmmss") : QStringLiteral("HHmm"));
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t, Qt::UTC);
}

quint64 hzFromMegahertz(const QString &text)
{
    bool ok = false;
    const double mhz = text.trimmed().toDouble(&ok);
    // Zero, negative, unparsable and above-300000 MHz values all give 0, which fromLoggedAdif
    // treats as no frequency.
    if (!ok || mhz <= 0 || mhz > 300000)
        return 0;
    // Rounded to the nearest hertz, so 14.074 gives 14074000 even when the double falls slightly
    // below it.
    return quint64(mhz * 1e6 + 0.5);
}

} // namespace

QJsonObject ReceivedQso::toJson() const
{
    QJsonObject o;
    o[u"instance"] = instance;
    o[u"callsign"] = callsign;
    o[u"on"] = dateTimeJson(on);
    o[u"off"] = dateTimeJson(off);
    // Kept as text so the full 64-bit value survives, which a JSON number, being a double, cannot
    // promise.
    o[u"frequencyHz"] = QString::number(frequencyHz);
    o[u"mode"] = mode;
    o[u"submode"] = submode;
    o[u"rstSent"] = rstSent;
    o[u"rstReceived"] = rstReceived;
    o[u"locator"] = locator;
    o[u"name"] = name;
    o[u"comments"] = comments;
    o[u"txPower"] = txPower;
    o[u"operatorCall"] = operatorCall;
    o[u"stationCall"] = stationCall;
    o[u"myGrid"] = myGrid;
    o[u"exchangeSent"] = exchangeSent;
    o[u"exchangeReceived"] = exchangeReceived;
    o[u"propagationMode"] = propagationMode;
    QJsonArray other;
    for (const auto &f : otherFields)
        other.append(QJsonArray{f.first, f.second});
    o[u"otherFields"] = other;
    return o;
}

ReceivedQso ReceivedQso::fromJson(const QJsonObject &o)
{
    ReceivedQso q;
    q.instance = o[u"instance"].toString();
    q.callsign = o[u"callsign"].toString();
    q.on = dateTimeFromJson(o[u"on"]);
    q.off = dateTimeFromJson(o[u"off"]);
    // A missing or non-numeric text gives 0.
    q.frequencyHz = o[u"frequencyHz"].toString().toULongLong();
    q.mode = o[u"mode"].toString();
    q.submode = o[u"submode"].toString();
    q.rstSent = o[u"rstSent"].toString();
    q.rstReceived = o[u"rstReceived"].toString();
    q.locator = o[u"locator"].toString();
    q.name = o[u"name"].toString();
    q.comments = o[u"comments"].toString();
    q.txPower = o[u"txPower"].toString();
    q.operatorCall = o[u"operatorCall"].toString();
    q.stationCall = o[u"stationCall"].toString();
    q.myGrid = o[u"myGrid"].toString();
    q.exchangeSent = o[u"exchangeSent"].toString();
    q.exchangeReceived = o[u"exchangeReceived"].toString();
    q.propagationMode = o[u"propagationMode"].toString();
    for (const QJsonValue &v : o[u"otherFields"].toArray()) {
        const QJsonArray pair = v.toArray();
        // Entries that are not exact pairs are skipped.
        if (pair.size() == 2)
            q.otherFields.append({pair[0].toString(), pair[1].toString()});
    }
    return q;
}

ReceivedQso fromQsoLogged(const Message &m)
{
    const QsoLogged &l = m.qso;
    ReceivedQso q;
    q.instance = m.id;
    q.callsign = l.dxCall.trimmed();
    q.on = l.on;
    q.off = l.off;
    q.frequencyHz = l.txFrequency;
    // The submode is passed empty, so a mode such as FT4 is split here into MFSK and FT4.
    const auto ms = adifModeAndSubmode(l.mode.trimmed(), QString());
    q.mode = ms.first;
    q.submode = ms.second;
    q.rstSent = l.reportSent.trimmed();
    q.rstReceived = l.reportReceived.trimmed();
    q.locator = l.dxGrid.trimmed();
    q.name = l.name.trimmed();
    q.comments = l.comments.trimmed();
    q.txPower = l.txPower.trimmed();
    q.operatorCall = l.operatorCall.trimmed();
    q.stationCall = l.myCall.trimmed();
    q.myGrid = l.myGrid.trimmed();
    q.exchangeSent = l.exchangeSent.trimmed();
    q.exchangeReceived = l.exchangeReceived.trimmed();
    q.propagationMode = l.propagationMode.trimmed();
    return q;
}

std::optional<ReceivedQso> fromLoggedAdif(const Message &m, QString *error)
{
    QList<QPair<QByteArray, QString>> fields;
    QString why;
    if (!readAdifRecord(m.adif, &fields, &why)) {
        *error = QStringLiteral("Message WSJT-X Logged ADIF ignoré : %1.")
                     .arg(why.isEmpty() ? QStringLiteral("aucun QSO dans le texte ADIF") : why);
        return std::nullopt;
    }
    ReceivedQso q;
    q.instance = m.id;
    QString dateOn, timeOn, dateOff, timeOff, freq, band;
    for (const auto &[tag, value] : std::as_const(fields)) {
        const QString v = value.trimmed();
        // Known tags take the trimmed value, and a tag seen twice keeps its last value. Unknown
        // tags go to otherFields with their value untrimmed.
        if (tag == "CALL") q.callsign = v;
        else if (tag == "QSO_DATE") dateOn = v;
        else if (tag == "TIME_ON") timeOn = v;
        else if (tag == "QSO_DATE_OFF") dateOff = v;
        else if (tag == "TIME_OFF") timeOff = v;
        else if (tag == "FREQ") freq = v;
        else if (tag == "BAND") band = v;
        else if (tag == "MODE") q.mode = v.toUpper();
        else if (tag == "SUBMODE") q.submode = v.toUpper();
        else if (tag == "RST_SENT") q.rstSent = v;
        else if (tag == "RST_RCVD") q.rstReceived = v;
        else if (tag == "GRIDSQUARE") q.locator = v;
        else if (tag == "NAME") q.name = v;
        else if (tag == "COMMENT") q.comments = v;
        else if (tag == "TX_PWR") q.txPower = v;
        else if (tag == "OPERATOR") q.operatorCall = v;
        else if (tag == "STATION_CALLSIGN") q.stationCall = v;
        else if (tag == "MY_GRIDSQUARE") q.myGrid = v;
        else if (tag == "STX_STRING") q.exchangeSent = v;
        else if (tag == "SRX_STRING") q.exchangeReceived = v;
        else if (tag == "PROP_MODE") q.propagationMode = v;
        else q.otherFields.append({QString::fromLatin1(tag), value});
    }
    if (q.callsign.isEmpty()) {
        *error = QStringLiteral("Message WSJT-X Logged ADIF ignoré : QSO sans indicatif.");
        return std::nullopt;
    }
    q.on = adifDateTime(dateOn, timeOn);
    // Without QSO_DATE_OFF or TIME_OFF, the end falls back to the start's date or time.
    q.off = adifDateTime(dateOff.isEmpty() ? dateOn : dateOff, timeOff.isEmpty() ? timeOn : timeOff);
    // Only the start is checked here; q.off stays exactly as adifDateTime returned it.
    if (!q.on.isValid() || q.on.date().year() < 1900 || q.on.date().year() > 2999) {
        *error = QStringLiteral("Message WSJT-X Logged ADIF ignoré : date du QSO invalide (%1 %2).")
                     .arg(dateOn, timeOn);
        return std::nullopt;
    }
    q.frequencyHz = hzFromMegahertz(freq);
    // BAND is kept among the other fields only when there is no usable frequency, so the band is
    // not lost.
    if (q.frequencyHz == 0 && !band.isEmpty())
        q.otherFields.append({QStringLiteral("BAND"), band});
    // Run after the loop, so MODE and SUBMODE combine whatever their order in the text: MODE FT4
    // with no SUBMODE becomes MFSK and FT4, while MODE MFSK with SUBMODE FT4 stays as given.
    const auto ms = adifModeAndSubmode(q.mode, q.submode);
    q.mode = ms.first;
    q.submode = ms.second;
    return q;
}

QString bandFromHz(quint64 hz)
{
    return bandOfHz(hz);
}

QString megahertzText(quint64 hz)
{
    // Integer division and remainder avoid floating-point rounding: 14074000 gives 14 and 074000,
    // written 14.074000.
    return QString::number(hz / 1000000) + u'.' + QString::number(hz % 1000000).rightJustified(6, u'0');
}

QPair<QString, QString> adifModeAndSubmode(const QString &mode, const QString &submode)
{
    const QString m = mode.toUpper();
    // Only a mode without a submode is split: FT8 stays FT8, while FT4 gives MFSK and FT4.
    if (submode.isEmpty() && isMfskSubmode(m))
        return {QStringLiteral("MFSK"), m};
    return {m, submode.toUpper()};
}

QString recordMode(const ReceivedQso &q)
{
    return q.submode.isEmpty() ? q.mode : q.submode;
}

QString typedCallsign(const QString &callsign)
{
    QString c = callsign.trimmed().toUpper();
    // U+00D8 is Ø, the slashed zero that duplicateKey turns back into 0.
    c.replace(u'0', QChar(0x00D8));
    return c;
}

CountryFields resolveCountry(const DxccList &list, const QString &callsign)
{
    CountryFields fields;
    // Each leading part of the callsign is fed in turn, as if typed one key at a time, and only
    // Matched and Cleared results replace the fields.
    for (qsizetype i = 1; i <= callsign.size(); ++i) {
        const TypedPrefixResult r = matchTypedPrefix(list, fields, QStringView(callsign).first(i));
        if (r.action == TypedPrefixResult::Action::Matched || r.action == TypedPrefixResult::Action::Cleared)
            fields = r.fields;
    }
    // A match on the whole callsign, found afterwards, overrides what the leading parts gave.
    if (const TPAYSDXCC *rec = list.findPrefix(callsign))
        fields = {rec->FPYS, rec->FCQZ, rec->FITU, rec->FWAC};
    return fields;
}

QsoEntry toEntry(const ReceivedQso &q, const DxccList &list)
{
    QsoEntry e;
    e.callsign = typedCallsign(q.callsign);
    e.date = q.on.date();
    e.time = clockTimeText(q.on.time());
    e.band = bandFromHz(q.frequencyHz);
    e.mode = recordMode(q);
    e.rstGiven = q.rstSent.trimmed();
    e.rstReceived = q.rstReceived.trimmed();
    const CountryFields fields = resolveCountry(list, e.callsign);
    e.country = fields.country;
    e.cqZone = fields.cqZone;
    e.ituZone = fields.ituZone;
    e.continent = fields.continent;
    e.locator = standardLocator(q.locator);
    QStringList info;
    // Name and comments are joined with spaces into the manager field, and blank ones are skipped;
    // the exchange is added only when at least one side is not empty.
    for (const QString &s : {q.name, q.comments})
        if (!s.trimmed().isEmpty())
            info << s.trimmed();
    if (!q.exchangeSent.isEmpty() || !q.exchangeReceived.isEmpty())
        info << QStringLiteral("Éch. %1 / %2").arg(q.exchangeSent, q.exchangeReceived);
    e.manager = info.join(u' ');
    return e;
}

QString checkProblems(const QsoEntry &e)
{
    FieldFlags f;
    f[CheckedField::Callsign] = checkCallsign(e.callsign);
    f[CheckedField::Date] = checkDate(e.date);
    // A time check that gives no answer counts as invalid.
    f[CheckedField::Time] = checkTime(e.time).value_or(false);
    // A report passes when it is either a classic report or a dB report.
    f[CheckedField::RstGiven] = checkReport(e.rstGiven) || checkDbReport(e.rstGiven);
    f[CheckedField::RstReceived] = checkReport(e.rstReceived) || checkDbReport(e.rstReceived);
    f[CheckedField::Band] = checkBand(e.band);
    f[CheckedField::Mode] = checkMode(e.mode);
    // Field errors come first; the code page check runs only when every field passed.
    if (!f.allValid())
        return informationText(f, e.mode);
    return codePageProblem(e);
}

QString duplicateKey(const ReceivedQso &q)
{
    QString call = q.callsign.trimmed().toUpper();
    // Slashed zeros become 0 again, so the entry form and the form as sent give the same key.
    // Seconds are dropped from the time, so two reports that differ only in seconds share a key.
    call.replace(QChar(0x00D8), u'0');
    return call + u'|' + q.on.toUTC().toString(QStringLiteral("yyyyMMddHHmm")) + u'|' + bandFromHz(q.frequencyHz);
}

bool DuplicateFilter::firstTime(const QString &key, const QDateTime &now)
{
    // Entries are dropped from the front while the list is full or the front entry is more than
    // m_keepSeconds old; the front is the entry inserted earliest.
    while (!m_order.empty()
           && (int(m_order.size()) >= m_keepCount || m_order.front().first.secsTo(now) > m_keepSeconds)) {
        auto it = m_count.find(m_order.front().second);
        // The key's count falls, and at zero the key is forgotten.
        if (it != m_count.end() && --it.value() == 0)
            m_count.erase(it);
        m_order.pop_front();
    }
    // A key still remembered is a second report; it is not stored again, so its time stays that of
    // the first report.
    if (m_count.contains(key))
        return false;
    m_order.emplace_back(now, key);
    m_count[key] = 1;
    return true;
}

void DuplicateFilter::clear()
{
    m_order.clear();
    m_count.clear();
}

} // namespace trafi::wsjtx
