#include <QtTest>
class TestSimProcess : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestSimProcess)
#include "test_sim_process.moc"
