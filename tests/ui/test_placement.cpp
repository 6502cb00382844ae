// Where windows are stored and put back: the same numbers both ways, and a
// stored position that no screen shows comes back onto the screen.
#include "ui/settings.h"
#include "ui/placement.h"

#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useFolder(m_dir.path());
    }

    void keepOnScreens_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("placed");
        const QRect screen(0, 0, 1280, 900);
        QTest::newRow("on screen stays") << QRect(100, 80, 800, 600) << QRect(100, 80, 800, 600);
        QTest::newRow("title above the screen") << QRect(100, -400, 800, 600) << QRect(100, 0, 800, 600);
        QTest::newRow("far right") << QRect(5000, 80, 800, 600) << QRect(480, 80, 800, 600);
        QTest::newRow("far left and below") << QRect(-3000, 2000, 800, 600) << QRect(0, 300, 800, 600);
        QTest::newRow("larger than the screen") << QRect(0, 0, 2000, 1500) << QRect(0, 0, 1280, 900);
        QTest::newRow("partly off, title visible") << QRect(900, 500, 800, 600) << QRect(900, 500, 800, 600);
    }
    void keepOnScreens()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, placed);
        QCOMPARE(KeepOnScreens(stored, {QRect(0, 0, 1280, 900)}), placed);
    }

    void secondScreenKeepsItsWindow()
    {
        const QList<QRect> screens{QRect(0, 0, 1280, 900), QRect(1280, 0, 1920, 1080)};
        QCOMPARE(KeepOnScreens(QRect(1500, 100, 800, 600), screens), QRect(1500, 100, 800, 600));
        // The screen the window was on is gone: back onto the first.
        QCOMPARE(KeepOnScreens(QRect(1500, 100, 800, 600), {screens.first()}), QRect(480, 100, 800, 600));
    }

    // Store, restore, store gives the same numbers: nothing drifts from one
    // start to the next, in the normal and in the maximised state.
    void storeRestoreStore_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("normal") << 1;
        QTest::newRow("maximised") << 2;
    }
    void storeRestoreStore()
    {
        QFETCH(int, state);
        QRect first;
        {
            QMainWindow w;
            w.move(60, 70);
            w.resize(500, 400);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            ApplyWindowStateCode(&w, state);
            QCoreApplication::processEvents();
            first = StoredWindowRect(&w);
        }
        QCOMPARE(first, QRect(60, 70, 500, 400));
        for (int start = 0; start < 3; ++start) {
            QMainWindow w;
            RestoreWindowRect(&w, first);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            ApplyWindowStateCode(&w, state);
            QCoreApplication::processEvents();
            QCOMPARE(StoredWindowRect(&w), first);
        }
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPlacement)
#include "test_placement.moc"
