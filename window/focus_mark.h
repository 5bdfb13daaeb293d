#pragma once

class QWidget;

namespace ostrane {

// Draws the style's focus frame just inside `surface` (by default the control itself) when
// `control` has the keyboard focus, for a control whose own drawing shows no focus (a picture, a
// link, a list with no current entry). Call it at the end of the surface's paint event.
void drawFocusMark(QWidget *control, QWidget *surface = nullptr);

} // namespace ostrane
