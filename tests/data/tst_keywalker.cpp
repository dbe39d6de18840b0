#include "data/KeyWalker.h"
#include "data/TableObject.h"
#include "store/PostgresBackend.h"
#include "store/SqliteBackend.h"
#include "support/TemporaryRegister.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvalis;

namespace {

// The SQLite register, counting every read the tables ask of it (ordered reads, key lookups and
// reads by position, found or not).
class CountingBackend final : public store::Backend {
public:
    int reads = 0;

    store::Result<store::OpenState> open(const QString& location) override {
        return inner_->open(location);
    }
    store::Result<store::OpenState> openForReading(const QString& location) override {
        return inner_->openForReading(location);
    }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    bool isReadOnly() const override { return inner_->isReadOnly(); }
    store::Result<int> attach(const store::TableDef& def) override { return inner_->attach(def); }
    store::Status rebuildKeys(int table) override { return inner_->rebuildKeys(table); }
    bool tableCreated(int table) const override { return inner_->tableCreated(table); }
    store::Result<store::Row> readNext(int table, qint64 row) override {
        return inner_->readNext(table, row);
    }
    store::Result<store::Row> seek(int table, int key, store::Seek how,
                                   const store::Values& keyValues, int components,
                                   qint64 row) override {
        ++reads;
        return inner_->seek(table, key, how, keyValues, components, row);
    }
    store::Result<store::Row> fetch(int table, int key, const store::Values& keyValues) override {
        ++reads;
        return inner_->fetch(table, key, keyValues);
    }
    store::Result<store::Row> read(int table, qint64 row) override {
        ++reads;
        return inner_->read(table, row);
    }
    store::Result<qint64> insert(int table, const store::Values& values) override {
        return inner_->insert(table, values);
    }
    store::Status update(int table, qint64 row, const store::Values& image,
                         const store::Values& values, quint64 readMark) override {
        return inner_->update(table, row, image, values, readMark);
    }
    store::Status remove(int table, qint64 row) override { return inner_->remove(table, row); }
    store::Status begin() override { return inner_->begin(); }
    store::Status commit() override { return inner_->commit(); }
    store::Status rollback() override { return inner_->rollback(); }
    int transactionDepth() const override { return inner_->transactionDepth(); }

private:
    std::unique_ptr<store::Backend> inner_ =
        test::RegisterPlace::onServer()
            ? std::unique_ptr<store::Backend>(new store::PostgresBackend)
            : std::unique_ptr<store::Backend>(new store::SqliteBackend);
};

// Task n of a register of `size` tasks: its title "Task 00042" (every fifth one in lower case,
// so the title order has to fold case), project 1 + n % 3, level n % 4 and start date 1000 + n.
QString titleOf(int n) {
    const QString title = QStringLiteral("Task %1").arg(n, 5, 10, QChar(u'0'));
    return n % 5 == 0 ? title.toLower() : title;
}

void fillTasks(Context& ctx, int size) {
    store::Transaction transaction(theRegister());
    QVERIFY(transaction.ok());
    for (int n = 0; n < size; ++n) {
        ctx.TAS = TasksRecord();
        ctx.TAS.TASKID = n + 1;
        ctx.TAS.PROJECTID = 1 + n % 3;
        ctx.TAS.TITLE = titleOf(n);
        ctx.TAS.LEVEL = qint16(n % 4);
        ctx.TAS.STARTDATE = 1000 + n;
        QVERIFY(table::Tasks.tryInsert(ctx));
    }
    QVERIFY(transaction.commit());
}

// A register of its own (a small one per test, or a shared large one) behind the counting
// backend, with Tasks open in the fixture's Context.
struct Fixture : test::TemporaryRegister {
    CountingBackend* backend;

    explicit Fixture(const QString& location = {}) : Fixture(new CountingBackend, location) {}
    Fixture(CountingBackend* counting, const QString& location)
        : TemporaryRegister({.openTables = false,
                             .location = location,
                             .backend = std::unique_ptr<store::Backend>(counting)}),
          backend(counting) {
        if (!table::Tasks.open(ctx))
            qFatal("cannot open the tasks");
    }
    // A fatal record-layer message would have ended the program: it fails the test.
    ~Fixture() { QVERIFY2(fatal.isEmpty(), "fatal message"); }

    QString positionOf(int n) {
        Context c;
        table::Tasks.open(c);
        c.TAS.TASKID = n + 1;
        const QString position =
            table::Tasks.fetch(c, TAS_BYTASKID) ? table::Tasks.position(c) : QString();
        table::Tasks.close(c);
        return position;
    }
};

QList<int> numbersOf(const std::vector<WalkedRecord>& records) {
    QList<int> out;
    for (const WalkedRecord& r : records)
        out << int(store::toInteger(r.values.at(0))) - 1;
    return out;
}

QList<int> run(int from, int count) {
    QList<int> out;
    for (int n = from; n < from + count; ++n)
        out << n;
    return out;
}

} // namespace

class TestKeyWalker : public QObject {
    Q_OBJECT
private:
    test::RegisterPlace bigPlace_;
    QString big_;
    static constexpr int kSmall = 40;
    static constexpr int kBig = 30000;

private slots:
    void initTestCase() {
        big_ = bigPlace_.location(QStringLiteral("big.db"));
        Fixture f(big_);
        fillTasks(f.ctx, kBig);
    }

    // The title order of every task, in pages from the ends and from a record, at two sizes: the
    // same records come back, for about as many reads as records, whatever the size.
    void paging_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("at"); // the task the call starts from; negative: from the end
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstTask"); // the tasks expected: a run; negative: from the end
        QTest::addColumn<int>("tasks");
        QTest::addColumn<bool>("atStart"); // of the first record returned
        QTest::addColumn<bool>("atEnd");   // of the last record returned
        for (int size : {int(kSmall), int(kBig)}) {
            const QByteArray n = QByteArray::number(size) + " tasks: ";
            QTest::newRow(n + "first") << size << "first" << 0 << 8 << 0 << 8 << true << false;
            QTest::newRow(n + "last") << size << "last" << 0 << 8 << -8 << 8 << false << true;
            QTest::newRow(n + "after") << size << "after" << 7 << 8 << 8 << 8 << false << false;
            QTest::newRow(n + "after, short at the end")
                << size << "after" << -3 << 8 << -2 << 2 << false << true;
            QTest::newRow(n + "before") << size << "before" << 16 << 8 << 8 << 8 << false << false;
            QTest::newRow(n + "before, short at the start")
                << size << "before" << 3 << 8 << 0 << 3 << true << false;
            QTest::newRow(n + "from a record")
                << size << "from" << 9 << 4 << 9 << 4 << false << false;
            QTest::newRow(n + "from the last record")
                << size << "from" << -1 << 4 << -1 << 1 << false << true;
        }
        QTest::newRow("more than there are")
            << int(kSmall) << "first" << 0 << 100 << 0 << kSmall << true << true;
    }
    void paging() {
        QFETCH(int, size);
        QFETCH(QString, call);
        QFETCH(int, at);
        QFETCH(int, count);
        QFETCH(int, firstTask);
        QFETCH(int, tasks);
        QFETCH(bool, atStart);
        QFETCH(bool, atEnd);
        std::unique_ptr<Fixture> f;
        if (size == kBig) {
            f = std::make_unique<Fixture>(big_);
        } else {
            f = std::make_unique<Fixture>();
            fillTasks(f->ctx, size);
        }
        // Task numbers and title order agree: the titles are numbered in order.
        const QString position = f->positionOf(at < 0 ? size + at : at);
        KeyWalker walker(f->ctx, TAS_BYTITLE);
        const int readsBefore = f->backend->reads;
        std::vector<WalkedRecord> found;
        if (call == "first")
            found = walker.first(count);
        else if (call == "last")
            found = walker.last(count);
        else if (call == "after")
            found = walker.after(position, count);
        else if (call == "before")
            found = walker.before(position, count);
        else
            found = walker.from(position, count);
        const int reads = f->backend->reads - readsBefore;
        QCOMPARE(numbersOf(found), run(firstTask < 0 ? size + firstTask : firstTask, tasks));
        QVERIFY2(reads <= count + 3, qPrintable(QString::number(reads)));
        QCOMPARE(walker.atStart(found.front().position), atStart);
        QCOMPARE(walker.atEnd(found.back().position), atEnd);
        QCOMPARE(found.front().values.at(int(TasksField::TITLE)),
                 store::Value(titleOf(numbersOf(found).first())));
    }

    // A range holds the leading components of the key, a filter passes records over; the walk
    // never leaves the range at either end.
    void rangeAndFilter_data() {
        QTest::addColumn<store::Values>("range");
        QTest::addColumn<int>("filter");       // 0 none, 1 even levels only, 2 nothing passes
        QTest::addColumn<QList<int>>("tasks"); // the whole walk, in key order
        // Of 24 tasks, project 2 holds 1, 4, 7, ... 22; by level then start date.
        const QList<int> project2{4, 16, 1, 13, 10, 22, 7, 19};
        QTest::newRow("project 2") << store::Values{qint64(2)} << 0 << project2;
        QTest::newRow("project 2, given as text")
            << store::Values{QStringLiteral("2")} << 0 << project2;
        QTest::newRow("project 2, level 1")
            << store::Values{qint64(2), qint64(1)} << 0 << QList<int>{1, 13};
        QTest::newRow("project 2, even levels")
            << store::Values{qint64(2)} << 1 << QList<int>{4, 16, 10, 22};
        QTest::newRow("a project without tasks") << store::Values{qint64(9)} << 0 << QList<int>{};
        QTest::newRow("no record passes") << store::Values{} << 2 << QList<int>{};
    }
    void rangeAndFilter() {
        QFETCH(store::Values, range);
        QFETCH(int, filter);
        QFETCH(QList<int>, tasks);
        Fixture f;
        fillTasks(f.ctx, 24);
        KeyWalker walker(f.ctx, TAS_ByProjectIdLevel);
        walker.setRange(range);
        if (filter == 1)
            walker.setFilter([](const Context& c) { return c.TAS.LEVEL % 2 == 0; });
        else if (filter == 2)
            walker.setFilter([](const Context&) { return false; });
        QCOMPARE(numbersOf(walker.first(100)), tasks);
        QCOMPARE(numbersOf(walker.last(100)), tasks);
        if (tasks.isEmpty()) {
            QVERIFY(!walker.locate(qint64(0)));
            QVERIFY(!walker.near(0.5));
            return;
        }
        // Paging across the whole walk two at a time, from either end, gives the same records.
        QList<int> forward, backward;
        for (auto page = walker.first(2); !page.empty();
             page = walker.after(page.back().position, 2))
            forward += numbersOf(page);
        for (auto page = walker.last(2); !page.empty();
             page = walker.before(page.front().position, 2))
            backward = numbersOf(page) + backward;
        QCOMPARE(forward, tasks);
        QCOMPARE(backward, tasks);
        QVERIFY(walker.inRange(walker.first(1).front().values));
    }

    // Locating: the first record at or after a value of a key component, texts folded as the key
    // folds them, within the range.
    void locating_data() {
        QTest::addColumn<int>("key"); // 1: by title; 3: by project and level, range project 2
        QTest::addColumn<int>("field");
        QTest::addColumn<store::Value>("value");
        QTest::addColumn<int>("task"); // -1: none
        QTest::newRow("title, exact")
            << 1 << -1 << store::Value(QStringLiteral("Task 00012")) << 12;
        QTest::newRow("title, other case")
            << 1 << int(TasksField::TITLE) << store::Value(QStringLiteral("TASK 00015")) << 15;
        QTest::newRow("title, a prefix")
            << 1 << -1 << store::Value(QStringLiteral("task 0002")) << 20;
        QTest::newRow("title, past every task")
            << 1 << -1 << store::Value(QStringLiteral("U")) << -1;
        QTest::newRow("title, before every task") << 1 << -1 << store::Value(QString()) << 0;
        QTest::newRow("level in project 2") << 3 << -1 << store::Value(qint64(2)) << 10;
        QTest::newRow("level typed as text")
            << 3 << int(TasksField::LEVEL) << store::Value(QStringLiteral("3")) << 7;
        QTest::newRow("start date, levels left empty")
            << 3 << int(TasksField::STARTDATE) << store::Value(qint64(1010)) << 16;
        QTest::newRow("project: held by the range")
            << 3 << int(TasksField::PROJECTID) << store::Value(qint64(2)) << -1;
        QTest::newRow("not a field of the key")
            << 3 << int(TasksField::TITLE) << store::Value(QStringLiteral("T")) << -1;
    }
    void locating() {
        QFETCH(int, key);
        QFETCH(int, field);
        QFETCH(store::Value, value);
        QFETCH(int, task);
        Fixture f;
        fillTasks(f.ctx, 24);
        KeyWalker walker(f.ctx, Key{TableId::Tasks, key});
        if (key == 3)
            walker.setRange({qint64(2)});
        const int before = f.backend->reads;
        const std::optional<WalkedRecord> found = walker.locate(value, field);
        QVERIFY(f.backend->reads - before <= 2);
        QCOMPARE(found ? numbersOf({*found}).first() : -1, task);
    }

    // Every call leaves the buffer and position as it found them: a record being changed in a
    // form is still the one a change writes over, with the user's typing in the buffer.
    void walkingLeavesTheBufferAlone() {
        Fixture f;
        fillTasks(f.ctx, 24);
        Context& c = f.ctx;
        c.TAS.TASKID = 6;
        QVERIFY(table::Tasks.fetch(c, TAS_BYTASKID));
        const QString position = table::Tasks.position(c);
        c.TAS.TITLE = QStringLiteral("Typed, not yet saved");
        const auto buffer = [&c] {
            return table::Tasks.storeTable(c).bufferValues(c.state(TableId::Tasks));
        };
        const store::Values typed = buffer();

        KeyWalker walker(c, TAS_BYTITLE);
        walker.setFilter([](const Context& ctx) { return ctx.TAS.LEVEL != 3; });
        const QString other = f.positionOf(10);
        walker.first(3);
        walker.last(3);
        walker.after(other, 3);
        walker.before(other, 3);
        walker.from(other, 3);
        walker.atStart(other);
        walker.atEnd(other);
        walker.locate(QStringLiteral("Task 0001"));
        walker.estimate(walker.first(1).front());
        walker.near(0.5);
        QVERIFY(buffer() == typed);
        QCOMPARE(table::Tasks.position(c), position);
        QVERIFY(table::Tasks.update(c));

        // load() is the call that reads a record into the buffer.
        QVERIFY(walker.load(other));
        QCOMPARE(c.TAS.TASKID, 11);
        QCOMPARE(table::Tasks.position(c), other);
        QVERIFY(!walker.load(QStringLiteral("999999")));
        QCOMPARE(c.TAS.TASKID, 11);
    }

    // The estimate follows the first free component between its values at the two ends, and
    // near() goes back from an estimate to a record, for a few reads in a large table.
    void estimateAndNear_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("task");
        // By project and start date, project 1: tasks 0, 3, ... 29997, dates 1000 to 30997.
        QTest::newRow("start") << 0.0 << 0;
        QTest::newRow("a quarter") << 0.25 << 7500;
        QTest::newRow("the middle") << 0.5 << 15000;
        QTest::newRow("the end") << 1.0 << 29997;
    }
    void estimateAndNear() {
        QFETCH(double, fraction);
        QFETCH(int, task);
        Fixture f(big_);
        KeyWalker walker(f.ctx, TAS_BYDATE);
        walker.setRange({qint64(1)});
        const int before = f.backend->reads;
        const std::optional<WalkedRecord> found = walker.near(fraction);
        QVERIFY2(f.backend->reads - before <= 8,
                 qPrintable(QString::number(f.backend->reads - before)));
        QVERIFY(found);
        QCOMPARE(numbersOf({*found}).first(), task);
        QVERIFY(qAbs(walker.estimate(*found) - fraction) < 0.001);
    }
};

QTEST_MAIN(TestKeyWalker)
#include "tst_keywalker.moc"
