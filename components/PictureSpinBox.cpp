#include "components/PictureSpinBox.h"

#include "runtime/DayNumber.h"

#include <QLineEdit>

#include <algorithm>

namespace orvalis {

PictureSpinBox::PictureSpinBox(const Picture& picture, QWidget* parent)
    : QAbstractSpinBox(parent), picture_(picture) {
    setAccelerated(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->setText(picture_.format(value_));
    connect(lineEdit(), &QLineEdit::textEdited, this, &PictureSpinBox::edited);
}

void PictureSpinBox::setValue(qint64 value) {
    value_ = value;
    lineEdit()->setText(picture_.format(value));
}

void PictureSpinBox::setRange(qint64 min, qint64 max) {
    min_ = min;
    max_ = std::max(min, max);
}

ParsedInput PictureSpinBox::readText() const {
    const bool bounded =
        min_ != std::numeric_limits<qint64>::min() || max_ != std::numeric_limits<qint64>::max();
    // A blank box is 0, which a box whose range leaves 0 out refuses like any other value
    // outside it: a number that must be given is not stored as 0 because none was typed.
    return bounded ? picture_.parse(text(), min_, max_) : picture_.parse(text());
}

void PictureSpinBox::stepBy(int steps) {
    const ParsedInput in = picture_.parse(text());
    qint64 base = in.ok() ? in.number : value_;
    if (base == 0 && picture_.kind() == Picture::Kind::Date)
        base = todayDayNumber() - steps; // the first step lands on today
    setValue(std::clamp(base + steps, min_, max_));
    emit edited();
}

QAbstractSpinBox::StepEnabled PictureSpinBox::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (value_ > min_)
        enabled |= StepDownEnabled;
    if (value_ < max_)
        enabled |= StepUpEnabled;
    return enabled;
}

} // namespace orvalis
