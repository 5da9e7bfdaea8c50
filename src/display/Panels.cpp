#include "display/Panels.h"

#include "platform/Console.h"

namespace kov {
void writeNumbersOnlyPanel(Console&, const PanelInputs&) {}
void writeNumbersOnlyValues(Console&, const PanelInputs&) {}
void writeGraphicPanel(Console&, const PanelInputs&) {}
void writeGraphicValues(Console&, const PanelInputs&) {}
}  // namespace kov
