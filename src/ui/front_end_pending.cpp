// Temporary body of the driver options tab's preview that the program
// shell calls after the graphics were rebuilt, until the tab draws one:
// there is no preview to make again.
#include "ui/local.h"

void RefreshDriverTabPreview() {}
