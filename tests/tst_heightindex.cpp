// The block heights behind the log layout: tops and the block at a height stay right through appends,
// changes, cuts and replacements anywhere, checked against plain sums.
#include "log/engine/heightindex.h"

#include <QRandomGenerator>
#include <QtTest>

// Puts an index and a plain vector through the same 3000 random steps: append, change one, cut the
// tail, replace a range. After each step the vector is summed from the start, and the index has to
// agree on its size, its total, and the top and both edges of every block. The fixed seed makes a
// failing step come back on the next run.
class TestHeightIndex : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithPlainSums();
};

void TestHeightIndex::agreesWithPlainSums()
{
    HeightIndex index;
    std::vector<double> plain;
    QRandomGenerator generator(3);
    QCOMPARE(index.find(10), -1);
    for (int step = 0; step < 3000; ++step) {
        const int op = int(generator.bounded(10));
        // Heights are multiples of 16 from 16 to 80, so sums are exact in a double whatever the
        // order of adding.
        const double h = 16.0 * (1 + generator.bounded(5));
        if (op < 5 || plain.empty()) {
            index.append(h);
            plain.push_back(h);
        } else if (op < 7) {
            const int i = int(generator.bounded(int(plain.size())));
            index.set(i, h);
            plain[size_t(i)] = h;
        } else if (op < 8) {
            const int n = int(generator.bounded(int(plain.size()) + 1));
            index.truncate(n);
            plain.resize(size_t(n));
        } else {
            const int i = int(generator.bounded(int(plain.size())));
            // Removes from none to all blocks from i on and adds none to three, so pure inserts
            // and pure removals occur too.
            const int removed = int(generator.bounded(int(plain.size()) - i + 1));
            std::vector<double> added(size_t(generator.bounded(4)), h);
            index.replace(i, removed, added);
            plain.erase(plain.begin() + i, plain.begin() + i + removed);
            plain.insert(plain.begin() + i, added.begin(), added.end());
        }
        QCOMPARE(index.size(), int(plain.size()));
        double top = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            QCOMPARE(index.top(int(i)), top);
            QCOMPARE(index.find(top), int(i));
            // With heights 16 and 32, 15.5 is still block 0 while 16 is already block 1.
            QCOMPARE(index.find(top + plain[i] - 0.5), int(i));
            top += plain[i];
        }
        QCOMPARE(index.total(), top);
        // A height past the end finds the last block; only an empty index gives -1.
        if (!plain.empty())
            QCOMPARE(index.find(top + 100), int(plain.size()) - 1);
    }
}

QTEST_APPLESS_MAIN(TestHeightIndex)
#include "tst_heightindex.moc"
