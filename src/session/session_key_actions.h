// What each session key does (session_key_actions.cpp), for the key tables
// of session_keys.cpp. Every action answers whether it took the key: one
// whose condition fails lets the key go on to the next table.
#pragma once

#include "session/local.h"
#include "session/session_keys.h"

using SessionKeyAction = bool (*)(InRaceSession& session, int key);

// The interface sound of a key that the session does not use or refuses.
void PlayRefusedKeySound();
int IsShiftHeld();

// Keys of every session: views, display modes, overlays, requests.
bool ChooseViewCarKey(InRaceSession& session, int key);
bool CycleViewModeKey(InRaceSession& session, int key);
bool DefaultInCarViewKey(InRaceSession& session, int key);
bool ViewOwnCarKey(InRaceSession& session, int key);
bool RestartReplayKey(InRaceSession& session, int key);
bool RacingLineKey(InRaceSession& session, int key);
bool ReplaySpeedKey(InRaceSession& session, int key);
bool ListOffsetKey(InRaceSession& session, int key);
bool MessageDisplayKey(InRaceSession& session, int key);
bool HudModeKey(InRaceSession& session, int key);
bool ForceDisplayKey(InRaceSession& session, int key);
bool SoundKey(InRaceSession& session, int key);
bool NamesKey(InRaceSession& session, int key);
bool OverlayKey(InRaceSession& session, int key);
bool CloseOverlayKey(InRaceSession& session, int key);
bool ClearButtonsKey(InRaceSession& session, int key);
bool ReinitControllersKey(InRaceSession& session, int key);
bool JoinKey(InRaceSession& session, int key);
bool MirrorModeKey(InRaceSession& session, int key);
bool PitLaneKey(InRaceSession& session, int key);
bool PauseKey(InRaceSession& session, int key);
bool SpectateKey(InRaceSession& session, int key);
bool LayoutEditorKey(InRaceSession& session, int key);
bool ReloadSoundsKey(InRaceSession& session, int key);

// Keys of the replay viewer.
bool ViewerEscapeKey(InRaceSession& session, int key);
bool OptionsScreenKey(InRaceSession& session, int key);
bool ViewerMessageKey(InRaceSession& session, int key);
bool ViewerCommandKey(InRaceSession& session, int key);
bool LeaveSessionKey(InRaceSession& session, int key);

// Keys of a race.
bool RaceEscapeKey(InRaceSession& session, int key);
bool CarDisplayKey(InRaceSession& session, int key);
bool MessageBlockKey(InRaceSession& session, int key);
bool CarKeyRequestKey(InRaceSession& session, int key);
bool SaveReplayKey(InRaceSession& session, int key);
bool GearShiftKey(InRaceSession& session, int key);
bool ForceStrengthKey(InRaceSession& session, int key);
bool RaceMessageKey(InRaceSession& session, int key);
bool RaceCommandKey(InRaceSession& session, int key);
bool StopMusicKey(InRaceSession& session, int key);
bool HornTypeKey(InRaceSession& session, int key);
bool VoteKey(InRaceSession& session, int key);
