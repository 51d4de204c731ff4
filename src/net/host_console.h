// The dedicated host's console and the host's command words. Without
// graphics the console is the terminal: lines typed on the standard input
// run as commands, and the debug log's lines are written to the standard
// output. The console's status window is not built yet.
#pragma once

// Sets the console up (console mode on, the log echoed to the terminal).
void InitHostConsole();
// Paints the console's window.
// Pending: no status window; does nothing.
void PaintHostWindow();
// Once per main-loop pass: the lines typed on the terminal since the last
// pass run as commands.
void UpdateHostWindow();
// A key typed at the console: Enter runs the line, Escape clears it,
// Backspace removes a character, other characters are added.
void OnHostConsoleKey(int code);
// Trims the console's entry line, runs it as a command and clears it.
void RunHostConsoleLine();

// Runs a host or administration word of a "/" line for the connection that
// sent it (0 this host itself): 0 when it is not a host word, 1 done, 2
// refused with the reason in GetHostCommandReply (the English text of a
// shared message).
// Pending in part: the track, race length, vote and help words are built;
// the other host words are refused as unknown.
int ExecuteHostCommand(const char* line, int connection);
const char* GetHostCommandReply();
// A report line for a connection: this host's own shows it on the message
// list, a guest's goes to it as an immediate report packet.
void ReportToConnection(const char* text, int connection);
// A player spectates: in the race setup the setup's spectate request, in a
// race the race-control request (flag set: sent by an admin).
void SpectatePlayer(int playerId, int flag);
// 1 for an address of the local network: 127.0.0.1 exactly, 10.0.0.0/8,
// 172.16.0.0/12 and 192.168.0.0/16, written as four decimal parts.
int IsLocalAddress(const char* address);

// Installs what the text commands ask of the multiplayer layer into the
// session's command hooks.
void InstallNetCommandHooks();
