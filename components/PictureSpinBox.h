#pragma once

#include "runtime/Picture.h"

#include <QAbstractSpinBox>

#include <limits>

namespace orvalis {

// A spin box over a whole number (a day number, a level, a duration) shown and typed through a
// display picture. The arrows and the Up/Down keys move the value one step; a date picture steps
// one day, and stepping from a blank date starts at today. The value is what was shown or
// stepped last; typed text becomes the value only when the form accepts it (readText()).
class PictureSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit PictureSpinBox(const Picture& picture, QWidget* parent = nullptr);

    const Picture& picture() const { return picture_; }
    qint64 value() const { return value_; }
    // Shows `value` through the picture.
    void setValue(qint64 value);
    // Values outside min..max are refused when typed and never reached by stepping.
    void setRange(qint64 min, qint64 max);

    // What the box holds now, read through the picture (an error text when it cannot be read).
    ParsedInput readText() const;

    void stepBy(int steps) override;

signals:
    // The user typed or stepped: the box holds something the form has not taken yet.
    void edited();

protected:
    StepEnabled stepEnabled() const override;

private:
    Picture picture_;
    qint64 value_ = 0;
    qint64 min_ = std::numeric_limits<qint64>::min();
    qint64 max_ = std::numeric_limits<qint64>::max();
};

} // namespace orvalis
