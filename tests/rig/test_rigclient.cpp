// The rigctld client against a real rigctld (Hamlib's dummy radio) and
// against a fake server saying what no radio should: read, set, follow a
// change made by another program, the mode words, a radio that stops
// answering (SIGSTOP) and comes back, a rigctld killed and restarted, and
// bad answers that must end in a short status, never a hang.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "rig/rigclient.h"
#include "rig/rigmodes.h"
#include "rig/rigprocess.h"
#include "rigctld.h"

using namespace trafi::rig;
using namespace rigtest;

namespace {

// Answers each line received with the scripted text (or nothing).
class FakeRigctld : public QObject {
public:
    std::function<QByteArray(const QByteArray &)> answer;
    QTcpServer server;
    int connections = 0;
    FakeRigctld()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    while (s->canReadLine()) {
                        const QByteArray line = s->readLine().trimmed();
                        if (answer)
                            s->write(answer(line));
                    }
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
};

QByteArray dummyAnswer(const QByteArray &cmd)
{
    if (cmd == "f")
        return "14074000\n";
    if (cmd == "m")
        return "USB\n2400\n";
    if (cmd == "v")
        return "VFOA\n";
    if (cmd == "t")
        return "0\n";
    return "RPRT 0\n";
}

} // namespace

class TestRigClient : public QObject {
    Q_OBJECT
private slots:
    void readsSetsAndFollowsTheDummyRadio()
    {
        REQUIRE_RIGCTLD();
        Rigctld rigctld;
        QVERIFY(rigctld.start());
        RigClient rig;
        rig.setServer(QStringLiteral("127.0.0.1"), rigctld.port());
        rig.setPollInterval(500);
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(rig.state().connected, 5000);
        QTRY_COMPARE(rig.state().mode, QStringLiteral("FM"));
        QCOMPARE(rig.state().frequencyHz, quint64(145000000));
        QCOMPARE(rig.state().vfo, QStringLiteral("VFOA"));
        QCOMPARE(rig.statusText(), QStringLiteral("145.000000 MHz FM"));
        // Set from here.
        QVERIFY(rig.setFrequency(7074000));
        QVERIFY(rig.setMode(QStringLiteral("PKTUSB"), 3000));
        QTRY_COMPARE_WITH_TIMEOUT(rig.state().frequencyHz, quint64(7074000), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.state().mode, QStringLiteral("PKTUSB"), 5000);
        QCOMPARE(rig.state().passband, 3000);
        QCOMPARE(rigctld.ask("f"), QByteArray("7074000"));
        // Changed by another program on the same rigctld: followed.
        QSignalSpy changes(&rig, &RigClient::stateChanged);
        QCOMPARE(rigctld.ask("F 14074000"), QByteArray("RPRT 0"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.state().frequencyHz, quint64(14074000), 5000);
        QTRY_VERIFY(!changes.isEmpty());
        // Values no radio takes are not sent.
        QVERIFY(!rig.setFrequency(0));
        QVERIFY(!rig.setFrequency(1000000000000ull));
        QVERIFY(!rig.setMode(QStringLiteral("USB\nF 1")));
    }

    void modeWords_data()
    {
        QTest::addColumn<QString>("rig");
        QTest::addColumn<QString>("logbook");
        QTest::newRow("USB") << "USB" << "SSB";
        QTest::newRow("LSB") << "LSB" << "SSB";
        QTest::newRow("PKTUSB") << "PKTUSB" << "FT4";
        QTest::newRow("PKTLSB") << "PKTLSB" << "FT4";
        QTest::newRow("CW") << "CW" << "CW";
        QTest::newRow("CWR") << "CWR" << "CW";
        QTest::newRow("FM") << "FM" << "FM";
        QTest::newRow("WFM") << "WFM" << "FM";
        QTest::newRow("AM") << "AM" << "AM";
        QTest::newRow("RTTYR") << "RTTYR" << "RTTY";
        QTest::newRow("unknown kept") << "DSTAR" << "DSTAR";
        QTest::newRow("none") << "" << "";
    }
    void modeWords()
    {
        QFETCH(QString, rig);
        QFETCH(QString, logbook);
        QCOMPARE(logbookMode(rig, QStringLiteral("FT4")), logbook);
    }

    void spotTuning_data()
    {
        QTest::addColumn<quint64>("hz");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("rigMode");
        QTest::newRow("40 m phone") << quint64(7150000) << "" << "LSB";
        QTest::newRow("20 m phone") << quint64(14250000) << "up 5" << "USB";
        QTest::newRow("60 m is USB") << quint64(5360000) << "SSB" << "USB";
        QTest::newRow("CW segment") << quint64(14025000) << "" << "CW";
        QTest::newRow("FT8 frequency") << quint64(14075200) << "" << "PKTUSB";
        QTest::newRow("comment says CW") << quint64(14200000) << "CW 599 TU" << "CW";
        QTest::newRow("comment says FT4") << quint64(21140000) << "FT4 -12dB" << "PKTUSB";
        QTest::newRow("2 m FM") << quint64(145500000) << "" << "FM";
        QTest::newRow("out of the plan") << quint64(40000000) << "" << "";
    }
    void spotTuning()
    {
        QFETCH(quint64, hz);
        QFETCH(QString, comment);
        QFETCH(QString, rigMode);
        QCOMPARE(rigModeFor(spotMode(comment, hz), hz), rigMode);
    }

    void stoppedRadioSaysSoAndRecovers()
    {
        REQUIRE_RIGCTLD();
        Rigctld rigctld;
        QVERIFY(rigctld.start());
        RigClient rig;
        rig.setServer(QStringLiteral("127.0.0.1"), rigctld.port());
        rig.setPollInterval(500);
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(rig.state().connected, 5000);
        rigctld.pause();
        // Within a poll and the timeout: not connected, with a reason.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.state().connected, 4000);
        QCOMPARE(rig.statusText(), QStringLiteral("Radio non connectée"));
        QVERIFY2(rig.lastError().contains(QStringLiteral("ne répond pas")), qPrintable(rig.lastError()));
        QTest::qWait(2500); // a few retries while stopped
        QVERIFY(!rig.state().connected);
        rigctld.cont();
        QTRY_VERIFY_WITH_TIMEOUT(rig.state().connected, 15000);
        QCOMPARE(rig.state().frequencyHz, quint64(145000000));
    }

    void killedAndRestartedReconnects()
    {
        REQUIRE_RIGCTLD();
        auto rigctld = std::make_unique<Rigctld>();
        const quint16 port = rigctld->port();
        QVERIFY(rigctld->start());
        RigClient rig;
        rig.setServer(QStringLiteral("127.0.0.1"), port);
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(rig.state().connected, 5000);
        rigctld.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.state().connected, 4000);
        // Refused connections space the attempts out.
        QTRY_VERIFY_WITH_TIMEOUT(rig.retryDelay() > RigClient::kFirstRetryMs, 6000);
        rigctld = std::make_unique<Rigctld>(port);
        QVERIFY(rigctld->start());
        QTRY_VERIFY_WITH_TIMEOUT(rig.state().connected, 20000);
        QCOMPARE(rig.retryDelay(), RigClient::kFirstRetryMs);
    }

    void badAnswersEndInAShortStatus_data()
    {
        QTest::addColumn<QByteArray>("frequencyAnswer"); // "silent": accepts and never answers
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage") << QByteArray("hello radio\n") << "incompréhensible";
        QTest::newRow("RPRT -11") << QByteArray("RPRT -11\n") << "fonction non disponible";
        QTest::newRow("RPRT -5") << QByteArray("RPRT -5\n") << "la radio ne répond pas";
        QTest::newRow("1 MB line") << QByteArray(1 << 20, 'x') + '\n' << "trop longue";
        QTest::newRow("0 Hz") << QByteArray("0\n") << "Fréquence invalide";
        QTest::newRow("10^12 Hz") << QByteArray("1000000000000\n") << "Fréquence invalide";
        QTest::newRow("binary") << QByteArray("\x01\xff\x00\x7f\n", 5) << "incompréhensible";
        QTest::newRow("never answers") << QByteArray("silent") << "ne répond pas";
    }
    void badAnswersEndInAShortStatus()
    {
        QFETCH(QByteArray, frequencyAnswer);
        QFETCH(QString, reason);
        FakeRigctld fake;
        fake.answer = [&](const QByteArray &cmd) -> QByteArray {
            if (cmd != "f")
                return dummyAnswer(cmd);
            return frequencyAnswer == "silent" ? QByteArray() : frequencyAnswer;
        };
        RigClient rig;
        rig.setServer(QStringLiteral("127.0.0.1"), fake.port());
        rig.setPollInterval(500);
        // The event loop keeps turning: the longest gap between two ticks.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = qMax(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start(5);
        rig.start();
        QTRY_VERIFY2_WITH_TIMEOUT(rig.lastError().contains(reason), qPrintable(rig.lastError()), 6000);
        QVERIFY(!rig.state().connected);
        QCOMPARE(rig.statusText(), QStringLiteral("Radio non connectée"));
        QVERIFY(rig.lastError().size() < 100);
        // Still trying, and a good answer later is taken.
        fake.answer = dummyAnswer;
        QTRY_VERIFY_WITH_TIMEOUT(rig.state().connected, 15000);
        QCOMPARE(rig.state().frequencyHz, quint64(14074000));
        QCOMPARE(rig.state().mode, QStringLiteral("USB"));
        QVERIFY(longest < 2000); // a sanity bound, not a measurement (see bench/rig)
    }

    void closedPortIsReported()
    {
        RigClient rig;
        rig.setServer(QStringLiteral("127.0.0.1"), freePort());
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(rig.lastError().contains(QStringLiteral("connexion refusée")), 5000);
        QCOMPARE(rig.statusText(), QStringLiteral("Radio non connectée"));
    }

    void refusedSettingIsReportedAndTheRadioStays()
    {
        FakeRigctld fake;
        fake.answer = [](const QByteArray &cmd) -> QByteArray {
            if (cmd.startsWith("F "))
                return "RPRT -9\n";
            return dummyAnswer(cmd);
        };
        RigClient rig;
        rig.setServer(QStringLiteral("127.0.0.1"), fake.port());
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(rig.state().connected, 5000);
        QSignalSpy problems(&rig, &RigClient::problem);
        QVERIFY(rig.setFrequency(7000000));
        QTRY_COMPARE(problems.size(), 1);
        QVERIFY(problems[0][0].toString().contains(QStringLiteral("refusée")));
        QVERIFY(rig.state().connected);
        QCOMPARE(fake.connections, 1);
    }

    void managedArguments_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("problem");
        QTest::newRow("dummy") << "" << "" << QStringList{"-m", "1", "-T", "127.0.0.1", "-t", "4532"} << "";
        QTest::newRow("serial") << "/dev/ttyUSB0" << "--set-conf=rts_state=OFF"
                                << QStringList{"-m", "1", "-r", "/dev/ttyUSB0", "-s", "9600", "--set-conf=rts_state=OFF",
                                               "-T", "127.0.0.1", "-t", "4532"}
                                << "";
        QTest::newRow("listen elsewhere") << "" << "-T 0.0.0.0" << QStringList{} << "n'est pas permise";
        QTest::newRow("device as option") << "-T0.0.0.0" << "" << QStringList{} << "périphérique";
        QTest::newRow("shell words stay words") << "" << "\"; rm -rf /\"" << QStringList{"-m", "1", "; rm -rf /", "-T",
                                                                                          "127.0.0.1", "-t", "4532"}
                                                << "";
    }
    void managedArguments()
    {
        QFETCH(QString, device);
        QFETCH(QString, extra);
        QFETCH(QStringList, args);
        QFETCH(QString, problem);
        ManagedRig r;
        r.device = device;
        r.speed = device.isEmpty() ? 0 : 9600;
        r.extra = extra;
        QString why;
        const auto got = rigctldArguments(r, &why);
        if (problem.isEmpty()) {
            QVERIFY2(got, qPrintable(why));
            QCOMPARE(*got, args);
        } else {
            QVERIFY(!got);
            QVERIFY2(why.contains(problem), qPrintable(why));
        }
    }

    void modelListOfRigctl()
    {
        const QByteArray text = " Rig #  Mfg                    Model                   Version         Status      Macro\n"
                                "     1  Hamlib                 Dummy                   20221128.0      Stable      RIG_MODEL_DUMMY\n"
                                "  2014  Kenwood                TS-2000                 20230109.9      Stable      RIG_MODEL_TS2000\n"
                                "  1035  Yaesu                  FT-991                  20221101.15     Stable      RIG_MODEL_FT991\n"
                                "garbage\n";
        const QList<RigModel> m = parseRigList(text);
        QCOMPARE(m.size(), 3);
        QCOMPARE(m[1].number, 2014);
        QCOMPARE(m[1].maker, QStringLiteral("Kenwood"));
        QCOMPARE(m[1].model, QStringLiteral("TS-2000"));
    }

    void managedRigctldStartsAndStops()
    {
        REQUIRE_RIGCTLD();
        RigProcess p;
        ManagedRig r;
        r.port = freePort();
        QVERIFY2(p.start(r), qPrintable(p.lastError()));
        RigClient rig;
        rig.setServer(QStringLiteral("127.0.0.1"), r.port);
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(rig.state().connected, 10000);
        p.stop();
        QVERIFY(!p.running());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.state().connected, 5000);
    }
};

QTEST_GUILESS_MAIN(TestRigClient)
#include "test_rigclient.moc"
