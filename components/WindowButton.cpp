/*
 * Makes a push button for a procedure's window through the window's control registry, sized in
 * dialog units and optionally given a standard style icon.
 */
#include "components/WindowButton.h"

#include "components/DialogUnits.h"
#include "runtime/window/WindowEngine.h"

#include <QApplication>
#include <QPushButton>

namespace orvalis {

QPushButton* addWindowButton(WindowControls& controls, const QString& useLabel, const QString& text,
                             std::optional<QStyle::StandardPixmap> icon) {
    auto* button = controls.create<QPushButton>(ControlKind::Button, useLabel);
    button->setText(text);
    button->setMinimumSize(dialogUnitsX(button, 45), dialogUnitsY(button, 14));
    if (icon)
        controls.setIcon(controls.number(button), QApplication::style()->standardIcon(*icon));
    return button;
}

} // namespace orvalis
