// Temporary bodies of the front-end screens that the program shell calls,
// until they are built: no menu screen opens.
#include "ui/local.h"

void UnloadWorld() {}
void ToggleSound() {}
void ClearPlayerMarks() {}
void RefreshDriverTabPreview() {}
