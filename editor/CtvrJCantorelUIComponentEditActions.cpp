// The main interface component's paste and harmonize commands.
#include "editor/CtvrJCantorelUIComponent.h"

void CtvrJCantorelUIComponent::pasteFromClipboard()
{
}

void CtvrJCantorelUIComponent::harmonizeSelection()
{
}
