// The reference files shipped in data/, read with the program's own rules.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include "awards/awardfiles.h"
#include "dxcc/dxcclist.h"
#include "dxcc/prefixes.h"
#include "online/clusterfile.h"
#include "online/relaisfile.h"

using namespace trafi;

namespace {

// TRAFI_DATA_DIR is a string-literal macro pasted before "/" to form the path of a shipped file.
QString dataFile(const QString &name) { return QStringLiteral(TRAFI_DATA_DIR "/") + name; }

// A file that cannot be opened gives empty bytes rather than an error.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Windows files: every line ends with CR LF, nothing else ends a line.
bool allCrLf(const QByteArray &b)
{
    // Each \n must follow a \r, each \r must precede a \n, and the last line must be terminated:
    // "a\r\nb\r\n" passes with counts 2, 2, 2, while "a\nb\r\n" fails with 2 newlines but one CR
    // LF. Empty input passes.
    return b.count('\n') == b.count("\r\n") && b.count('\r') == b.count("\r\n") && (b.isEmpty() || b.endsWith("\r\n"));
}

// The 50 state codes expected in Was.dta; awardFiles compares them as sets, so their order does
// not matter.
const QStringList kStates{u"AL"_qs, u"AZ"_qs, u"AR"_qs, u"CA"_qs, u"CO"_qs, u"CT"_qs, u"DE"_qs, u"FL"_qs, u"GA"_qs,
                          u"ID"_qs, u"IL"_qs, u"IN"_qs, u"IA"_qs, u"KS"_qs, u"KY"_qs, u"LA"_qs, u"ME"_qs, u"MD"_qs,
                          u"MA"_qs, u"MI"_qs, u"MN"_qs, u"MS"_qs, u"MO"_qs, u"MT"_qs, u"NE"_qs, u"NV"_qs, u"NH"_qs,
                          u"NJ"_qs, u"NM"_qs, u"NY"_qs, u"NC"_qs, u"ND"_qs, u"OH"_qs, u"OK"_qs, u"OR"_qs, u"PA"_qs,
                          u"RI"_qs, u"SC"_qs, u"SD"_qs, u"TN"_qs, u"TX"_qs, u"UT"_qs, u"VT"_qs, u"VA"_qs, u"WA"_qs,
                          u"WV"_qs, u"WI"_qs, u"WY"_qs, u"AK"_qs, u"HI"_qs};

// Codes 01 to 95 with 20 replaced by 2A and 2B, 96 codes in all; 1 becomes "01", 95 stays "95".
QStringList departements()
{
    QStringList codes;
    for (int i = 1; i <= 95; ++i) {
        if (i == 20) {
            codes << u"2A"_qs << u"2B"_qs;
            continue;
        }
        codes << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    return codes;
}

// A read error is only warned about; the test goes on with whatever lines came back.
QStringList loadAward(AwardKind kind)
{
    QStringList lines;
    QString error;
    if (!readAwardFile(dataFile(awardFileName(kind)), &lines, &error))
        qWarning("%s: %s", qPrintable(awardFileName(kind)), qPrintable(error));
    return lines;
}

} // namespace

class TestShippedData : public QObject {
    Q_OBJECT

private:
    // Loaded once in initTestCase and shared by every DXCC test.
    DxccList dxcc_;

private slots:
    void initTestCase();
    void dxccLoads();
    void dxccCountries_data();
    void dxccCountries();
    void dxccZeroForms_data();
    void dxccZeroForms();
    void dxccCodesAreEntities();
    void dxccPrefixes();
    void awardFiles_data();
    void awardFiles();
    void knownReferences_data();
    void knownReferences();
    void iotaList();
    void everyStateWorked();
    void difmHasNoRecord();
    void ruleTexts_data();
    void ruleTexts();
    void clusterNodes();
    void repeatersFileEmpty();
    void sounds_data();
    void sounds();
};

// If the list fails to load, the whole test case stops here with the loader's message.
void TestShippedData::initTestCase()
{
    DxccLoadError error;
    QVERIFY2(dxcc_.load(dataFile(u"Dxcc.dta"_qs), AdifCodeRule::Required, &error), qPrintable(error.message()));
}

void TestShippedData::dxccLoads()
{
    const QByteArray bytes = readBytes(dataFile(u"Dxcc.dta"_qs));
    QVERIFY(allCrLf(bytes));
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // Every line gave one record, with eight fields and a code (no line rejected or skipped).
    QCOMPARE(dxcc_.count(), int(bytes.count("\r\n")));
    // Expected field shapes: two-digit zones such as "14", latitudes such as "48N", longitudes
    // such as "2E" and a two-letter continent code.
    static const QRegularExpression zone(u"^\\d\\d$"_qs), lat(u"^\\d{1,2}[NS]$"_qs), lon(u"^\\d{1,3}[EW]$"_qs),
        cont(u"^(AF|AN|AS|EU|NA|OC|SA)$"_qs);
    for (int i = 0; i < dxcc_.count(); ++i) {
        const TPAYSDXCC &r = dxcc_.at(i);
        const QByteArray where = r.FPFX.toUtf8();
        // Each failure names the offending record by its prefix.
        QVERIFY2(!r.FPFX.isEmpty() && r.FPFX.size() <= 5, where);
        QVERIFY2(!r.FPYS.isEmpty() && r.FPYS.size() <= 30, where);
        QVERIFY2(zone.match(r.FCQZ).hasMatch() && r.FCQZ.toInt() >= 1 && r.FCQZ.toInt() <= 40, where);
        QVERIFY2(zone.match(r.FITU).hasMatch() && r.FITU.toInt() >= 1 && r.FITU.toInt() <= 90, where);
        QVERIFY2(lat.match(r.FLAT).hasMatch() && lon.match(r.FLON).hasMatch(), where);
        QVERIFY2(cont.match(r.FWAC).hasMatch(), where);
    }
    // Saving the list writes the same lines back: the file is in the editor's own order.
    QByteArray saved;
    QVERIFY(dxcc_.serialize(&saved));
    QCOMPARE(saved, bytes);
}

void TestShippedData::dxccCountries_data()
{
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("adif");
    QTest::addColumn<QString>("continent");
    QTest::addColumn<QString>("cq");
    QTest::addColumn<QString>("itu");
    QTest::newRow("F") << u"F"_qs << u"F"_qs << u"France"_qs << 227 << u"EU"_qs << u"14"_qs << u"27"_qs;
    QTest::newRow("F5ABC") << u"F5ABC"_qs << u"F"_qs << u"France"_qs << 227 << u"EU"_qs << u"14"_qs << u"27"_qs;
    QTest::newRow("EA8") << u"EA8"_qs << u"EA8"_qs << u"Canary Isl."_qs << 29 << u"AF"_qs << u"33"_qs << u"36"_qs;
    QTest::newRow("EA8ABC") << u"EA8ABC"_qs << u"EA8"_qs << u"Canary Isl."_qs << 29 << u"AF"_qs << u"33"_qs << u"36"_qs;
    QTest::newRow("W0 zone override") << u"W\u00D8ABC"_qs << u"W\u00D8"_qs << u"United States"_qs << 291 << u"NA"_qs
                                      << u"04"_qs << u"07"_qs;
    QTest::newRow("IT9 is Italy") << u"IT9ABC"_qs << u"IT9"_qs << u"Italy"_qs << 248 << u"EU"_qs << u"15"_qs
                                  << u"28"_qs;
    QTest::newRow("FO") << u"FO5AA"_qs << u"FO"_qs << u"French Polynesia"_qs << 175 << u"OC"_qs << u"32"_qs << u"63"_qs;
    QTest::newRow("TK Corsica") << u"TK5AA"_qs << u"TK"_qs << u"Corsica"_qs << 214 << u"EU"_qs << u"15"_qs << u"28"_qs;
}

void TestShippedData::dxccCountries()
{
    QFETCH(QString, callsign);
    // resolvePrefix can give null for an unknown call, hence the check before any field is read.
    const TPAYSDXCC *r = resolvePrefix(dxcc_, callsign);
    QVERIFY(r);
    QTEST(r->FPFX, "prefix");
    QTEST(r->FPYS, "country");
    QTEST(int(r->FADI), "adif");
    QTEST(r->FWAC, "continent");
    QTEST(r->FCQZ, "cq");
    QTEST(r->FITU, "itu");
}

void TestShippedData::dxccZeroForms_data()
{
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("adif");
    QTest::newRow("KH slashed zero") << u"KH\u00D8ABC"_qs << u"Mariana Isl."_qs << 166;
    QTest::newRow("KH plain zero") << u"KH0ABC"_qs << u"Mariana Isl."_qs << 166;
    QTest::newRow("VK slashed zero") << u"VK\u00D8ABC"_qs << u"Antarctica"_qs << 13;
    QTest::newRow("VK plain zero") << u"VK0ABC"_qs << u"Antarctica"_qs << 13;
}

void TestShippedData::dxccZeroForms()
{
    QFETCH(QString, callsign);
    const TPAYSDXCC *r = resolvePrefix(dxcc_, callsign);
    QVERIFY(r);
    QTEST(r->FPYS, "country");
    QTEST(int(r->FADI), "adif");
    // Both spellings of a prefix with a zero are listed.
    QVERIFY(r->FPFX.contains(u'0') || r->FPFX.contains(QChar(0xD8)));
    QString other = r->FPFX;
    // Swaps the two zero forms through a placeholder: "KHØ" goes to "KH#" and then "KH0", while
    // "KH0" becomes "KHØ"; two direct replacements would turn both into the same form.
    other.replace(QChar(0xD8), u'#').replace(u'0', QChar(0xD8)).replace(u'#', u'0');
    QVERIFY2(dxcc_.findPrefix(other), qPrintable(other));
}

void TestShippedData::dxccCodesAreEntities()
{
    // Reference list of ADIF entity codes; blank lines and lines starting with # are skipped.
    QFile f(QStringLiteral(TRAFI_FIXTURES_DIR "/dxcc_entity_codes.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<int> entities;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            entities.insert(line.toInt());
    }
    // Guards against a truncated or misread reference list before it is used to judge the data.
    QVERIFY(entities.size() > 390);
    QSet<int> used;
    for (int i = 0; i < dxcc_.count(); ++i) {
        QVERIFY2(entities.contains(dxcc_.at(i).FADI), qPrintable(dxcc_.at(i).FPFX));
        used.insert(dxcc_.at(i).FADI);
    }
    QVERIFY(used.size() > 330); // all current entities, roughly
    // One name per entity code, one code per name.
    QHash<int, QString> nameOf;
    QHash<QString, int> codeOf;
    for (int i = 0; i < dxcc_.count(); ++i) {
        const TPAYSDXCC &r = dxcc_.at(i);
        // value() with the current field as default passes the first time a code or name is seen;
        // a later record with the same code but another name, or the same name with another code,
        // fails.
        QCOMPARE(nameOf.value(r.FADI, r.FPYS), r.FPYS);
        QCOMPARE(codeOf.value(r.FPYS, r.FADI), r.FADI);
        nameOf.insert(r.FADI, r.FPYS);
        codeOf.insert(r.FPYS, r.FADI);
    }
}

void TestShippedData::dxccPrefixes()
{
    const QStringList prefixes = dxcc_.prefixes();
    // Equal sizes mean no prefix is listed twice.
    QCOMPARE(QSet<QString>(prefixes.begin(), prefixes.end()).size(), prefixes.size());
    // No country name may contain "Island" in any case; the shorter form is used, as in "Canary
    // Isl.".
    for (const QString &name : dxcc_.countryNames())
        QVERIFY2(!name.contains(u"Island"_qs, Qt::CaseInsensitive), qPrintable(name));
}

void TestShippedData::awardFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("Was.dta") << int(AwardKind::Was) << kStates;
    QTest::newRow("Ddfm.dta") << int(AwardKind::Ddfm) << departements();
}

void TestShippedData::awardFiles()
{
    QFETCH(int, kind);
    QFETCH(QStringList, codes);
    const auto k = AwardKind(kind);
    // Award files, like the other data files, must use CR LF throughout.
    QVERIFY(allCrLf(readBytes(dataFile(awardFileName(k)))));
    const QStringList lines = loadAward(k);
    // One line per expected code: 50 for Was.dta, 96 for Ddfm.dta.
    QCOMPARE(lines.size(), codes.size());
    QStringList fileCodes;
    for (const QString &line : lines) {
        // Every code here has two characters, so the third column must be the blank that separates
        // it from the name.
        QCOMPARE(line.mid(2, 1), u" "_qs); // the separator column
        QVERIFY2(!awardName(k, line).trimmed().isEmpty(), qPrintable(line));
        fileCodes << awardCode(k, line);
    }
    // Compared as sets, so line order does not matter, but a missing, extra or misspelt code
    // fails; a duplicate fails too, since the line count already matched.
    QCOMPARE(QSet<QString>(fileCodes.begin(), fileCodes.end()), QSet<QString>(codes.begin(), codes.end()));
}

void TestShippedData::knownReferences_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("was CA") << int(AwardKind::Was) << u"CA"_qs << u"California"_qs;
    QTest::newRow("was HI") << int(AwardKind::Was) << u"HI"_qs << u"Hawaii"_qs;
    QTest::newRow("ddfm 29") << int(AwardKind::Ddfm) << u"29"_qs << u"Finistère"_qs;
    QTest::newRow("ddfm 2B") << int(AwardKind::Ddfm) << u"2B"_qs << u"Haute-Corse"_qs;
    QTest::newRow("ddfm 75") << int(AwardKind::Ddfm) << u"75"_qs << u"Paris"_qs;
    QTest::newRow("ddfm 13") << int(AwardKind::Ddfm) << u"13"_qs << u"Bouches-du-Rhône"_qs;
    QTest::newRow("iota AF-004") << int(AwardKind::Iota) << u"AF-004"_qs << u"Canary Islands"_qs;
    QTest::newRow("iota EU-005") << int(AwardKind::Iota) << u"EU-005"_qs << u"Great Britain / Scotland / Wales"_qs;
    QTest::newRow("iota EU-039") << int(AwardKind::Iota) << u"EU-039"_qs << u"Chausey Islands"_qs;
    QTest::newRow("iota AS-206") << int(AwardKind::Iota) << u"AS-206"_qs << u"Honshu\u2019s Coastal Islands East"_qs;
}

void TestShippedData::knownReferences()
{
    QFETCH(int, kind);
    QFETCH(QString, code);
    const auto k = AwardKind(kind);
    // Through the summary: the QSO's key finds the line and names the entry.
    AwardSummary s(k, loadAward(k));
    AwardQso q;
    q.field = k == AwardKind::Iota ? code.toLower() : code; // IOTA keys are upper-cased
    s.add(q);
    // Exactly one entry must come back, carrying the code as written in the file and the expected
    // name.
    QCOMPARE(s.entries().size(), 1);
    QCOMPARE(s.entries().first().code, code);
    QTEST(s.entries().first().name, "name");
}

void TestShippedData::iotaList()
{
    const QByteArray bytes = readBytes(dataFile(u"Iota.dta"_qs));
    QVERIFY(allCrLf(bytes));
    const QStringList lines = loadAward(AwardKind::Iota);
    // The exact count of IOTA references: an added or lost line fails.
    QCOMPARE(lines.size(), 1181);
    // Each line is a continent, a dash, three digits, a space and a name, as in "AF-004 Canary
    // Islands".
    static const QRegularExpression form(u"^(AF|AN|AS|EU|NA|OC|SA)-\\d{3} \\S"_qs);
    QSet<QString> codes;
    for (const QString &line : lines) {
        QVERIFY2(form.match(line).hasMatch(), qPrintable(line));
        codes.insert(awardCode(AwardKind::Iota, line));
    }
    QCOMPARE(codes.size(), lines.size()); // one line per reference
}

void TestShippedData::everyStateWorked()
{
    AwardSummary s(AwardKind::Was, loadAward(AwardKind::Was));
    // Each state gets one QSO numbered from 1, and alternate QSOs set the last AwardQso field, so
    // both of its values are fed to the summary.
    int n = 0;
    for (const QString &st : kStates)
        s.add(AwardQso{++n, st, {}, {}, {}, {}, {}, {}, {}, n % 2 == 0});
    // All 50 states give 50 entries and leave nothing remaining.
    QCOMPARE(s.entries().size(), 50);
    QVERIFY(s.remaining().isEmpty());
}

void TestShippedData::difmHasNoRecord()
{
    QVERIFY(QFile::exists(dataFile(u"Difm.dta"_qs)));
    // The file must exist yet yield no lines.
    QVERIFY(loadAward(AwardKind::Difm).isEmpty());
}

void TestShippedData::ruleTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("word");
    QTest::newRow("Dxcc") << u"Dxcc.nfo"_qs << u"DXCC"_qs;
    QTest::newRow("Lotw") << u"Lotw.nfo"_qs << u"LoTW"_qs;
    // Award rule texts are found through awardRulesFileName; each row names a word the decoded
    // text must contain.
    QTest::newRow("Iota") << awardRulesFileName(AwardKind::Iota) << u"îles"_qs;
    QTest::newRow("Was") << awardRulesFileName(AwardKind::Was) << u"États"_qs;
    QTest::newRow("Ddfm") << awardRulesFileName(AwardKind::Ddfm) << u"départements"_qs;
    QTest::newRow("Difm") << awardRulesFileName(AwardKind::Difm) << u"Difm.dta"_qs;
    QTest::newRow("Waz") << awardRulesFileName(AwardKind::Waz) << u"zones CQ"_qs;
    QTest::newRow("Propag") << u"Propag.nfo"_qs << u"MINIMUF"_qs;
}

void TestShippedData::ruleTexts()
{
    QFETCH(QString, file);
    QFETCH(QString, word);
    const QByteArray bytes = readBytes(dataFile(file));
    // An empty or short file fails here, before any decoding.
    QVERIFY2(bytes.size() > 500, qPrintable(file));
    QVERIFY(allCrLf(bytes));
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = decodeAwardText(bytes);
    QVERIFY2(text.contains(word), qPrintable(word));
    // Windows-1252 text: no UTF-8 sequence left undecoded.
    QVERIFY(!text.contains(u"Ã"_qs));
}

void TestShippedData::clusterNodes()
{
    const QString path = dataFile(QString::fromUtf16(kClusterFileName));
    QVERIFY(allCrLf(readBytes(path)));
    QList<ClusterServer> servers;
    QCOMPARE(readClusterFile(path, &servers), ClusterFileStatus::Ok);
    QVERIFY(servers.size() >= 5);
    // Host names are lower-case labels of letters, digits and dashes, at least two of them joined
    // by dots.
    static const QRegularExpression host(u"^[a-z0-9-]+(\\.[a-z0-9-]+)+$"_qs);
    for (const ClusterServer &s : servers) {
        QVERIFY(!s.name.trimmed().isEmpty());
        QVERIFY2(host.match(s.address).hasMatch(), qPrintable(s.address));
        bool ok = false;
        const int port = s.port.toInt(&ok);
        // Ports are stored as text; each must parse and lie between 1 and 65535.
        QVERIFY2(ok && port > 0 && port < 65536, qPrintable(s.port));
    }
}

void TestShippedData::repeatersFileEmpty()
{
    // The repeater window needs the file; it ships without records.
    const RelaisLoad load = readRelaisFile(dataFile(QString::fromUtf16(kRelaisFileName)));
    QCOMPARE(load.status, RelaisLoad::Status::Ok);
    QVERIFY(load.records.isEmpty());
}

void TestShippedData::sounds_data()
{
    QTest::addColumn<QString>("file");
    // One sound per letter and digit, each row named after its character, as in A.wav or 0.wav.
    for (char c = 'A'; c <= 'Z'; ++c)
        QTest::newRow(qPrintable(QString(QChar(c)))) << QString(QChar(c)) + u".wav"_qs;
    for (char c = '0'; c <= '9'; ++c)
        QTest::newRow(qPrintable(QString(QChar(c)))) << QString(QChar(c)) + u".wav"_qs;
    // The slashed zero has its own sound file besides 0.wav.
    QTest::newRow("slashed zero") << u"\u00D8.wav"_qs;
    QTest::newRow("slash") << u"slash.wav"_qs;
    QTest::newRow("Bande") << u"Bande.wav"_qs;
    QTest::newRow("Station") << u"Station.wav"_qs;
    QTest::newRow("succes") << u"succes.wav"_qs;
    QTest::newRow("echec") << u"echec.wav"_qs;
}

void TestShippedData::sounds()
{
    QFETCH(QString, file);
    const QByteArray b = readBytes(dataFile(u"Sons/"_qs + file));
    // 44 bytes is the size of a minimal RIFF/WAVE header, so a file no larger than that holds no
    // samples.
    QVERIFY2(b.size() > 44, qPrintable(file));
    QCOMPARE(b.left(4), QByteArray("RIFF"));
    QCOMPARE(b.mid(8, 4), QByteArray("WAVE"));
    // Walk the chunks: PCM mono 16 bits 22050 Hz, then the samples.
    qsizetype pos = 12;
    bool fmt = false;
    QByteArray samples;
    // Each chunk is an 8-byte header (a 4-byte id and a little-endian size) followed by its data;
    // the walk starts after the 12-byte RIFF/WAVE header.
    while (pos + 8 <= b.size()) {
        const QByteArray id = b.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(b.constData() + pos + 4);
        // A size running past the end of the file fails here rather than reading beyond the
        // buffer.
        QVERIFY(pos + 8 + qsizetype(size) <= b.size());
        const char *d = b.constData() + pos + 8;
        if (id == "fmt ") {
            // In the fmt chunk, offset 0 holds the format tag (1 for PCM), offset 2 the channel
            // count, offset 4 the sample rate and offset 14 the bits per sample.
            QCOMPARE(qFromLittleEndian<quint16>(d), quint16(1));
            QCOMPARE(qFromLittleEndian<quint16>(d + 2), quint16(1));
            QCOMPARE(qFromLittleEndian<quint32>(d + 4), quint32(22050));
            QCOMPARE(qFromLittleEndian<quint16>(d + 14), quint16(16));
            fmt = true;
        } else if (id == "data") {
            samples = QByteArray(d, size);
        }
        // Chunks are padded to an even length: a 9-byte chunk moves pos on by 8 + 9 + 1 = 18.
        pos += 8 + size + (size & 1);
    }
    QVERIFY(fmt);
    // Two bytes per mono 16-bit sample: 44100 data bytes give 22050 samples, one second.
    const qsizetype count = samples.size() / 2;
    const double seconds = count / 22050.0;
    QVERIFY2(seconds > 0.1 && seconds < 3.0, qPrintable(QString::number(seconds)));
    // Peak absolute sample value. -3 dBFS is about 0.708 of full scale, so the peak must lie
    // between 19661 and 26214.
    int peak = 0;
    for (qsizetype i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(samples.constData() + 2 * i))));
    // Normalised to -3 dBFS.
    QVERIFY2(peak > 0.6 * 32768 && peak < 0.8 * 32768, qPrintable(QString::number(peak)));
}

// Runs the tests with a QCoreApplication and no GUI application object.
QTEST_GUILESS_MAIN(TestShippedData)
#include "test_shipped_data.moc"
