#pragma once
// The window's language choice: right-click the window, pick 中文 or English. The choice is kept
// and taken at the next start, so no window changes its words under a running exchange.

class QWidget;

namespace pttprog {

void OfferLanguageChoice(QWidget* window);

} // namespace pttprog
