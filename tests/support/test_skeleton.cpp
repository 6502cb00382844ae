/*
 * Checks that long double is the 80-bit extended type: 64 mantissa bits and at least 10 bytes.
 */
#include <QtTest>
#include <cfloat>

class TestSkeleton : public QObject {
    Q_OBJECT
private slots:
    void extendedIsEightyBits()
    {
        QCOMPARE(LDBL_MANT_DIG, 64);
        QVERIFY(sizeof(long double) >= 10);
    }
};

QTEST_GUILESS_MAIN(TestSkeleton)
#include "test_skeleton.moc"
