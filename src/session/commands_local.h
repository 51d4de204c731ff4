// The text commands' own declarations: one call of a command, the helpers
// its handlers share, and the handlers the command table lists.
#pragma once

#include "session/local.h"

// One command as the executor hands it to its handler.
struct CommandCall {
    const char* word = "";       // the command word as typed
    const char* parameter = "";  // the rest of the line, leading blanks skipped
    int quiet = 0;               // replies go to the reply buffer
    int outside = 0;             // the line came from outside this computer's user
};

// A handler returns 1 when the command was taken (done or refused with a
// reply), 0 when it does not apply now and the line goes on down the table.
using CommandHandler = int (*)(const CommandCall& call);

// The shared message numbers the commands reply with.
enum : int {
    MsgUnknownError = 14,
    MsgRaceFull = 34,
    MsgNeedsParameter = 39,
    MsgNeedsTwoParameters = 40,
    MsgNotEnoughParameters = 41,
    MsgUnknownCar = 43,
    MsgNotValid = 46,
    MsgTooLong = 47,
    MsgCouldNotLoad = 52,
    MsgCouldNotSave = 53,
};
// The standard colours of replies and of shown values.
constexpr int ReplyColour = 9;
constexpr int ValueColour = 18;

// Replies with a shared message in the current language.
void ReplyMessage(int number, int quiet);
// Replies "<text> : <name>" into the reply buffer (quiet) or shows it.
void ReplyWithName(const char* text, const char* name, int quiet);
// Refuses a line from outside that would start a program or touch a file:
// 1 (with the reply "Not allowed : <word>") when refused.
int RefuseFromOutside(const CommandCall& call);
// A name that becomes part of a file path must be a plain file name (no
// folder, no "..", no drive): 1 when it is, else the reply "Parameter is
// not valid" and 0.
int CheckFileName(const char* name, int quiet);
// The program runs as a dedicated host: the reply "Command is not for
// dedicated host" and 1.
int RefuseOnDedicatedHost(int quiet);
// No lesson drive is set up or running.
int OutsideLessonDrive();
// The car index of "Selected Car", -1 when none is chosen.
int ChosenCarIndex();

// Commands that change views, settings and controls (commands_settings.cpp).
int CommandView(const CommandCall& call);
int CommandFf(const CommandCall& call);
int CommandFov(const CommandCall& call);
int CommandHeadTilt(const CommandCall& call);
int CommandLateralShift(const CommandCall& call);
int CommandForwardShift(const CommandCall& call);
int CommandVerticalShift(const CommandCall& call);
int CommandWheelTurn(const CommandCall& call);
int CommandPress(const CommandCall& call);
int CommandAxis(const CommandCall& call);
int CommandInvert(const CommandCall& call);
int CommandButton(const CommandCall& call);
int CommandKey(const CommandCall& call);
int CommandHideText(const CommandCall& call);
int CommandShifter(const CommandCall& call);
int CommandAutoClutch(const CommandCall& call);
int CommandCtrlF(const CommandCall& call);
int CommandAltF(const CommandCall& call);
int CommandSpeedReduce(const CommandCall& call);
int CommandReduceHalf(const CommandCall& call);

// Commands that read, write or start files and programs (commands_files.cpp).
int CommandRun(const CommandCall& call);
int CommandLog(const CommandCall& call);
int CommandExec(const CommandCall& call);
int CommandWait(const CommandCall& call);
int CommandLoadKb(const CommandCall& call);
int CommandSaveKb(const CommandCall& call);
int CommandPlayer(const CommandCall& call);

// Commands of the race setup, the race and the multiplayer session
// (commands_race.cpp).
int CommandCar(const CommandCall& call);
int CommandSetup(const CommandCall& call);
int CommandColour(const CommandCall& call);
int CommandSpec(const CommandCall& call);
int CommandJoin(const CommandCall& call);
int CommandLeave(const CommandCall& call);
int CommandInSim(const CommandCall& call);
int CommandInSimOut(const CommandCall& call);
int CommandSinglePlayer(const CommandCall& call);
int CommandMultiplayer(const CommandCall& call);
int CommandSinglePlayerReplay(const CommandCall& call);
int CommandMultiplayerReplay(const CommandCall& call);
int CommandAi(const CommandCall& call);
int CommandReady(const CommandCall& call);
int CommandCancel(const CommandCall& call);
int CommandClear(const CommandCall& call);
