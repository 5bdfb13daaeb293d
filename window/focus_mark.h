#pragma once

class QWidget;

namespace ostrane {

// Draws the style's focus frame just inside `control` when it has the keyboard focus, for a
// control whose own drawing shows no focus (a picture, a link). Call it at the end of a paint event.
void drawFocusMark(QWidget *control);

} // namespace ostrane
