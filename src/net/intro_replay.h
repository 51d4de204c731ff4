// The entry screen's intro replay, read and opened from the replay files.
#pragma once

// Installs the interface's intro replay hooks.
void InstallNetIntroReplayHooks();
