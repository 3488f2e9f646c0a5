#pragma once
// Where a window opens: wholly inside the free area of its screen (the screen less its task bars
// and panels), whatever the screen's size and scaling.

class QWidget;

namespace pttprog {

// Each time the window is shown, and once the window manager has framed it, it is shrunk to the
// free area of its screen (as far as its minimum size lets it) and moved inside it. Moves and
// sizes of the user's own in between are left alone.
void KeepOnScreen(QWidget* window);

} // namespace pttprog
