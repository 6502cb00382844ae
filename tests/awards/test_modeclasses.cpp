// One logbook with a QSO of each mode class, and every summary that counts
// by mode: each QSO must land in its class everywhere (the contacts table of
// the entry dialog, the QSL manager's matrix, the HF summary, the chart and
// the DXCC summary by mode).
#include <QTest>

#include "awardfixtures.h"
#include "awards/chartcounts.h"
#include "awards/dxccsummary.h"
#include "awards/hfsummary.h"
#include "entry/qsoentry.h"
#include "entry/vocabulary.h"
#include "logbook/qsoextra.h"
#include "views/qslsummary.h"

using namespace trafi;
using awardtest::Q;

namespace {

struct ClassQso {
    const char *call, *country;
    int adif;
    const char *band, *mode, *submode;
};

// Confirmed, each from its own country, so that every DXCC choice lists
// exactly the QSOs of its class.
const ClassQso kLog[] = {
    {"F6CW", "France", 227, "20m", "CW/QRP", ""},
    {"DL1PH", "Germany", 230, "20m", "SSB/MOBILE", ""},
    {"G3FT", "England", 223, "20m", "FT8", ""},
    {"JA1FT", "Japan", 339, "20m", "MFSK", "FT4"}, // a 9.7 record: the mode decides
    {"W1TTY", "United States", 291, "20m", "RTTY", ""},
    {"EA1SS", "Spain", 281, "20m", "SSTV", ""},
    {"I1PSK", "Italy", 248, "20m", "PSK63", ""},
    {"ON4EME", "Belgium", 209, "20m", "EME", ""},
};

} // namespace

class TestModeClasses : public QObject {
    Q_OBJECT
    DxccList m_list;
    TraficTable m_table;

private slots:
    void initTestCase()
    {
        awardtest::dxcc(m_list, {{"F", "France", 227}, {"DL", "Germany", 230}, {"G", "England", 223},
                                 {"JA", "Japan", 339}, {"W", "United States", 291}, {"EA", "Spain", 281},
                                 {"I", "Italy", 248}, {"ON", "Belgium", 209}});
        m_table.CreateLogbook(true, LogbookLayout::V97);
        for (const ClassQso &c : kLog) {
            Q q;
            q.call = c.call;
            q.country = c.country;
            q.adif = c.adif;
            q.band = c.band;
            q.mode = c.mode;
            q.qslRec = true;
            QVariantList v = fixtures::values(q);
            while (v.size() < m_table.FieldCount())
                v.append(QVariant());
            if (*c.submode)
                v[QsoField::SousMode] = QString::fromLatin1(c.submode);
            m_table.AppendRecord(v);
        }
        m_table.SetIndexName(kByNumero);
        QVERIFY(hasExtendedFields(m_table.Data()));
    }

    void eachSummary_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("contacts"); // column header of the entry dialog's table
        QTest::addColumn<QString>("qsl");      // row header of the QSL manager's matrix
        QTest::addColumn<QString>("hf");       // family row of the HF summary
        QTest::addColumn<QString>("dxcc");     // the mode choice of the DXCC summary that lists it
        QTest::newRow("CW/QRP") << "F6CW" << "CW" << "CW" << "CW" << "CW";
        QTest::newRow("SSB/MOBILE") << "DL1PH" << "SSB" << "SSB" << "SSB" << "Phone";
        QTest::newRow("FT8") << "G3FT" << "DIGIT" << "DIGIT" << "DIGIT" << "Digital";
        QTest::newRow("MFSK+FT4") << "JA1FT" << "DIGIT" << "DIGIT" << "DIGIT" << "Digital";
        QTest::newRow("RTTY") << "W1TTY" << "RTTY" << "TTY" << "RTTY" << "RTTY+Digital";
        QTest::newRow("SSTV") << "EA1SS" << "SSTV" << "SSTV" << "" << "Phone";
        QTest::newRow("PSK63") << "I1PSK" << "PSK" << "PSK" << "DIGIT" << "Digital";
        QTest::newRow("EME: no mode") << "ON4EME" << "" << "EME" << "" << "";
    }

    void eachSummary()
    {
        QFETCH(QString, call);
        QFETCH(QString, contacts);
        QFETCH(QString, qsl);
        QFETCH(QString, hf);
        QFETCH(QString, dxcc);
        const ClassQso *c = std::find_if(std::begin(kLog), std::end(kLog),
                                         [&](const ClassQso &q) { return call == QLatin1String(q.call); });
        const QString country = QString::fromLatin1(c->country);

        // The entry dialog's "Contacts effectués" of the country.
        const ContactsTable ct = computeContacts(m_table, m_list, country);
        QStringList columns;
        for (int col = 1; col < kContactsColumnCount; ++col)
            if (ct.cells[contactsRow(u"20m")][col] != ContactsTable::Empty)
                columns << contactsColumnHeader(col);
        QCOMPARE(columns.join(u'+'), contacts);
        m_table.SetIndexName(kByNumero);

        // The QSL manager's matrix of the callsign.
        const StationQsos st = lookupStation(m_table, call);
        QStringList rows;
        for (int r = 1; r < kQslRowCount; ++r)
            if (!st.cells[size_t(r)][size_t(qslBandIndex(u"20m"))].isEmpty())
                rows << qslModeHeaders()[r - 1];
        QCOMPARE(rows.join(u'+'), qsl);

        // The HF summary's block of the country.
        const HfSummary s = RunHfSummary(m_table, m_list);
        const int block = int(s.countries.indexOf(country));
        QStringList families;
        for (int f = 0; f < HfFamilyCount; ++f)
            if (s.has(block, f, HfBandIndex(QStringLiteral("20m"))))
                families << HfFamilyLabels()[f];
        QCOMPARE(families.join(u'+'), hf);

        // The DXCC summary by mode: which of the mode choices list the QSO.
        QStringList choices;
        for (int choice = 1; choice <= 5; ++choice) {
            const DxccSummary d = RunDxccSummary(m_table, m_list, DxccSummaryKind::ModeOrBand, choice);
            for (const DxccRow &row : d.rows)
                if (row.qso.Indicatif == call)
                    choices << DxccChoiceLabels()[choice];
        }
        QCOMPARE(choices.join(u'+'), dxcc);
    }

    void chartCountsEachClass()
    {
        const ChartCounts c = CountTraffic(m_table);
        QList<int> modes(c.modes.begin(), c.modes.end());
        // CW, SSB, TTY, PSK, FM, QRP, MOBILE, DIGIT. (FT8, MFSK+FT4 and SSTV).
        QCOMPARE(modes, (QList<int>{1, 1, 1, 1, 0, 1, 1, 3}));
        QCOMPARE(c.bands[size_t(ChartBandIndex(QStringLiteral("20m")))], 8);
    }
};

QTEST_GUILESS_MAIN(TestModeClasses)
#include "test_modeclasses.moc"
