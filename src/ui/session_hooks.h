// The race's hooks that the interface serves.
#pragma once

// Installs the message list and the language's code page into the race's
// hooks; the program calls it at start-up.
void InstallUiSessionHooks();
// Installs the layout editor's opening and runs its frame within the
// session's drawing; called after the drawing's hooks are installed.
void InstallLayoutEditorHooks();
