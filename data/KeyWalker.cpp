/*
 * Implements the walker's batched reads over one key order of a table. Each public read makes a
 * Keep that snapshots the table's buffer and position, places the table at the order's ends or at
 * a stored position, and lets walk() read next or previous records through the Context. walk()
 * stops when it has enough records, when the held range ends or when a read fails. The range is
 * kept in stored form and written into the buffer by holdRange() before positioning. estimate()
 * and near() interpolate on the first free key component between two ends that takeEnds() reads
 * once and keeps until endsKnown_ is cleared.
 */
#include "data/KeyWalker.h"

#include "data/TableObject.h"

#include <algorithm>
#include <cmath>

namespace orvalis {

namespace {

// Values of different kinds, a text against a number, are compared through their store::toText
// forms. Two texts use the key's case sensitivity and two numbers must be equal. The std::get
// calls on b are reached only when both hold the same alternative.
bool sameKeyValue(const store::Value& a, const store::Value& b, bool caseInsensitive) {
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (a.index() != b.index())
        return store::toText(a).compare(store::toText(b), cs) == 0;
    if (const QString* s = std::get_if<QString>(&a))
        return s->compare(std::get<QString>(b), cs) == 0;
    return std::get<qint64>(a) == std::get<qint64>(b);
}

// A text as a number that keeps its place in a case-insensitive order well enough to estimate
// where a record lies: its first three letters, folded, as digits of base 65536.
double textScale(const QString& text) {
    const QString folded = text.toCaseFolded();
    double v = 0;
    // Example: "ab" folds to 97 and 98, and the missing third letter counts as 0, giving (97 ×
    // 65536 + 98) × 65536 = 416618250240. Letters past the third are ignored, so "abc" and "abcd"
    // scale alike.
    for (int i = 0; i < 3; ++i)
        v = v * 65536.0 + (i < folded.size() ? folded.at(i).unicode() : 0);
    return v;
}

// Reverses textScale, highest digit first, and stops at the first zero digit, so the text holds no
// null characters. Fractions left by interpolation are cut off by int(). Example: 416618250240
// gives 97 with 6422528 left, then 98 with 0 left, then 0, so the result is "ab". A negative scale
// is raised to 0 and gives an empty text.
QString textOfScale(double v) {
    QString out;
    double rest = std::max(0.0, v);
    for (int i = 2; i >= 0; --i) {
        const double unit = std::pow(65536.0, i);
        const int c = int(rest / unit);
        rest -= c * unit;
        if (c == 0)
            break;
        out += QChar(char16_t(c));
    }
    return out;
}

double scaleOf(const store::Value& v) {
    if (const QString* s = std::get_if<QString>(&v))
        return textScale(*s);
    return double(std::get<qint64>(v));
}

} // namespace

// Puts the table's buffer and position back as they were when it was made.
class KeyWalker::Keep {
public:
    // The snapshot is taken in the constructor, so a Keep made first in a call covers every
    // positioning and read after it. Copying is deleted so each snapshot is restored once.
    explicit Keep(const KeyWalker& walker)
        : ctx_(walker.ctx_), table_(walker.table()), saved_(tableObject(table_).save(ctx_)) {}
    ~Keep() { tableObject(table_).restore(ctx_, saved_); }
    Keep(const Keep&) = delete;
    Keep& operator=(const Keep&) = delete;

private:
    Context& ctx_;
    TableId table_;
    store::Snapshot saved_;
};

KeyWalker::KeyWalker(Context& ctx, Key key) : ctx_(ctx), key_(key) {}

void KeyWalker::setKey(Key key) {
    key_ = key;
    range_.clear();
    endsKnown_ = false;
}

void KeyWalker::setRange(store::Values held) {
    const store::TableDef& def = tableObject(table()).def();
    const std::vector<int>& parts = components();
    // Values beyond the key's component count are dropped: a two-component key given three values
    // keeps the first two. Each value is converted to its component field's stored form, which
    // inRange() and holdRange() rely on.
    held.resize(std::min(held.size(), parts.size()));
    for (std::size_t i = 0; i < held.size(); ++i)
        held[i] = store::storedValue(def.fields.at(std::size_t(parts[i])), held[i]);
    range_ = std::move(held);
    endsKnown_ = false;
}

void KeyWalker::setFilter(Filter filter) {
    filter_ = std::move(filter);
    endsKnown_ = false;
}

const std::vector<int>& KeyWalker::components() const {
    return tableObject(table()).def().keys.at(std::size_t(key_.index)).components;
}

int KeyWalker::freeField() const {
    const std::vector<int>& parts = components();
    // Example: with components {3, 5}, one held value gives field 5. Two held values fix every
    // component and give -1, which locate(), estimate() and near() treat as nothing to measure.
    return range_.size() < parts.size() ? parts.at(range_.size()) : -1;
}

void KeyWalker::holdRange() const {
    store::Record& buffer = *ctx_.state(table()).buffer;
    const std::vector<int>& parts = components();
    for (std::size_t i = 0; i < range_.size(); ++i)
        buffer.setValue(parts.at(i), range_.at(i));
}

void KeyWalker::startAtEnds() {
    TableObject& t = tableObject(table());
    if (range_.empty()) {
        t.setOrder(ctx_, key_);
        return;
    }
    // From the range's values: next reads its first record, previous its last.
    holdRange();
    t.setPosition(ctx_, key_, int(range_.size()));
}

bool KeyWalker::startAt(const QString& position) {
    return !position.isEmpty() && tableObject(table()).setPositionAt(ctx_, key_, position).ok();
}

bool KeyWalker::bufferInRange() const {
    if (range_.empty())
        return true;
    return inRange(tableObject(table()).storeTable(ctx_).bufferValues(ctx_.state(table())));
}

bool KeyWalker::inRange(const store::Values& values) const {
    const store::TableDef& def = tableObject(table()).def();
    const store::KeyDef& key = def.keys.at(std::size_t(key_.index));
    for (std::size_t i = 0; i < range_.size(); ++i) {
        const int field = key.components.at(i);
        const store::Value v =
            store::storedValue(def.fields.at(std::size_t(field)), values.at(std::size_t(field)));
        if (!sameKeyValue(v, range_.at(i), key.caseInsensitive))
            return false;
    }
    return true;
}

std::vector<WalkedRecord> KeyWalker::walk(bool forward, int count, const QString& skip) {
    std::vector<WalkedRecord> found;
    TableObject& t = tableObject(table());
    bool skipped = skip.isEmpty();
    // The held values are the key's leading components, so the range is contiguous in key order,
    // and the first record outside it ends the walk rather than being passed over. Records the
    // filter refuses, and the skipped record, cost a read but do not count. A count of 0 or less
    // reads nothing.
    while (int(found.size()) < count) {
        const store::Status read = forward ? t.next(ctx_) : t.previous(ctx_);
        if (!read || !bufferInRange())
            break;
        const QString position = t.position(ctx_);
        // Positioned at `skip`, the first read returns that record itself. It is passed over once,
        // and an empty `skip` has nothing to pass over.
        if (!skipped && position == skip) {
            skipped = true;
            continue;
        }
        if (filter_ && !filter_(ctx_))
            continue;
        // The values are copied out of the buffer, so the result survives the Keep restoring the
        // buffer.
        found.push_back({position, t.storeTable(ctx_).bufferValues(ctx_.state(table()))});
    }
    return found;
}

std::vector<WalkedRecord> KeyWalker::first(int count) {
    Keep keep(*this);
    startAtEnds();
    return walk(true, count);
}

std::vector<WalkedRecord> KeyWalker::last(int count) {
    Keep keep(*this);
    startAtEnds();
    std::vector<WalkedRecord> found = walk(false, count);
    // Going backwards finds the nearest records first: for an order A..E and count 3 the walk
    // reads E, D, C, which is reversed here to C, D, E.
    std::reverse(found.begin(), found.end());
    return found;
}

std::vector<WalkedRecord> KeyWalker::from(const QString& position, int count) {
    Keep keep(*this);
    if (!startAt(position))
        startAtEnds();
    return walk(true, count);
}

std::vector<WalkedRecord> KeyWalker::after(const QString& position, int count) {
    Keep keep(*this);
    if (!startAt(position))
        return {};
    return walk(true, count, position);
}

std::vector<WalkedRecord> KeyWalker::before(const QString& position, int count) {
    Keep keep(*this);
    if (!startAt(position))
        return {};
    std::vector<WalkedRecord> found = walk(false, count, position);
    std::reverse(found.begin(), found.end());
    return found;
}

bool KeyWalker::atStart(const QString& position) {
    return before(position, 1).empty();
}

bool KeyWalker::atEnd(const QString& position) {
    return after(position, 1).empty();
}

std::optional<WalkedRecord> KeyWalker::locate(const store::Value& value, int field) {
    const std::vector<int>& parts = components();
    if (field < 0)
        field = freeField();
    const auto at = std::find(parts.begin(), parts.end(), field);
    if (field < 0 || at == parts.end() || std::size_t(at - parts.begin()) < range_.size())
        return std::nullopt;
    const int component = int(at - parts.begin());
    Keep keep(*this);
    TableObject& t = tableObject(table());
    const store::TableDef& def = t.def();
    store::Record& buffer = *ctx_.state(table()).buffer;
    holdRange();
    // Components between the range and `field` are set empty, so positioning on component + 1
    // components starts at their smallest values. Example: with components {2, 4, 7}, one held
    // value and field 7, field 4 is emptied, field 7 gets `value`, and the position uses three
    // components.
    for (int i = int(range_.size()); i < component; ++i)
        buffer.setValue(parts.at(std::size_t(i)),
                        store::emptyValue(def.fields.at(std::size_t(parts.at(std::size_t(i))))));
    buffer.setValue(field, store::storedValue(def.fields.at(std::size_t(field)), value));
    t.setPosition(ctx_, key_, component + 1);
    std::vector<WalkedRecord> found = walk(true, 1);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

void KeyWalker::takeEnds() {
    if (endsKnown_)
        return;
    endsKnown_ = true;
    low_ = high_ = store::Value(qint64(0));
    const int field = freeField();
    if (field < 0)
        return;
    // These are the ends of the walk, with range and filter applied. They are read through first()
    // and last(), so the buffer and position come back as they were.
    const std::vector<WalkedRecord> lo = first(1);
    const std::vector<WalkedRecord> hi = last(1);
    if (!lo.empty() && !hi.empty()) {
        low_ = lo.front().values.at(std::size_t(field));
        high_ = hi.front().values.at(std::size_t(field));
    }
}

double KeyWalker::estimate(const WalkedRecord& record) {
    takeEnds();
    const int field = freeField();
    if (field < 0 || std::size_t(field) >= record.values.size())
        return 0.5;
    const double lo = scaleOf(low_), hi = scaleOf(high_);
    if (hi <= lo)
        return 0.5;
    // Example: with ends 10 and 110, a record value of 35 gives (35 − 10) / 100 = 0.25. Values
    // outside the ends are clamped to 0 or 1.
    return std::clamp((scaleOf(record.values.at(std::size_t(field))) - lo) / (hi - lo), 0.0, 1.0);
}

std::optional<WalkedRecord> KeyWalker::near(double fraction) {
    takeEnds();
    fraction = std::clamp(fraction, 0.0, 1.0);
    std::optional<WalkedRecord> found;
    if (freeField() >= 0) {
        store::Value target;
        if (std::holds_alternative<QString>(low_)) {
            const double lo = textScale(std::get<QString>(low_));
            const double hi = textScale(store::toText(high_));
            target = textOfScale(lo + (hi - lo) * fraction);
        } else {
            const double lo = double(store::toInteger(low_)), hi = double(store::toInteger(high_));
            // Example: with ends 10 and 110, fraction 0.25 gives the target 35, and locate()
            // returns the first record whose free component is 35 or more.
            target = qint64(std::llround(lo + (hi - lo) * fraction));
        }
        found = locate(target);
    }
    if (found)
        return found;
    // When there is no free component, or nothing lies at or after the target, the walk's last
    // record is returned instead.
    std::vector<WalkedRecord> end = last(1);
    if (end.empty())
        return std::nullopt;
    return std::move(end.front());
}

bool KeyWalker::load(const QString& position) {
    // Unlike the other reads this call makes no Keep, so the fetched record stays in the buffer as
    // the current one.
    if (position.isEmpty())
        return false;
    return tableObject(table()).fetchAt(ctx_, position).ok();
}

} // namespace orvalis
