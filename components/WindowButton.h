#pragma once

#include <QString>
#include <QStyle>

#include <optional>

class QPushButton;

namespace orvalis {

class WindowControls;

// A push button of a procedure's window: registered under its use label in the window's control
// order, at least 45 by 14 dialog units, with the platform's standard picture `icon` if given.
QPushButton* addWindowButton(WindowControls& controls, const QString& useLabel, const QString& text,
                             std::optional<QStyle::StandardPixmap> icon = std::nullopt);

} // namespace orvalis
