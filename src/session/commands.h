// Text commands and chat: lines typed by the user, run from a script, sent
// by an outside program or read from the dedicated host's console. A line
// that begins with "/" is a command; any other line is chat for the other
// participants. Commands the client does not know go to the host's
// executor when this computer decides about the session.
#pragma once

#include "session/command_hooks.h"

// How a line reached ExecuteCommand.
enum CommandFlags : int {
    // Replies go to the reply buffer instead of the message list (scripts,
    // "say").
    CommandQuiet = 1,
    // The line came from outside this computer's user: the network, the
    // master server or an InSim program on another computer. Such lines
    // never start programs, never name files to read, write or delete, and
    // never change the driver.
    CommandFromOutside = 2,
};

// The longest command word (without the "/"), and the longest line a chat
// packet carries (the text entry line's limit), so that its size byte
// cannot overflow.
constexpr int CommandWordSize = 16;
constexpr int ChatTextMax = 127;
constexpr int CommandReplySize = 128;

// Whether a typed line may be sent now (the key handler and InSim ask
// before passing a line on): a message command ("m", "find", "w", "ws",
// "i") must pass the message command rate; other commands pass, except
// "me", which is chat; chat passes when passChat is set, otherwise it must
// pass the message command rate. 1 when it may.
int MaySendText(const char* line, int passChat);
// The flood limit of message commands, on this computer and the host alike:
// 1 (and the time remembered) when more than 500 ms have passed since the
// last one let through; else 0 with the refused-key sound.
int CheckMessageCommandRate();
// The flood limit of chat lines: always 1 on the host; elsewhere the same
// 500 ms rule on its own time stamp.
int CheckChatRate();
// Runs a line: "/" lines are commands, others chat. flags: CommandFlags.
// The connection is not used (the line is this computer's).
void ExecuteCommand(void* connection, const char* line, int flags);
// Runs "data\script\<name>.qvn" line by line as quiet commands; scripts may
// run scripts, at most 16 deep.
void RunScript(const char* name);

// Copies the command word of a "/" line (the characters after the first
// one up to a blank, "=" or the end, at most size - 1) into word and
// returns its parameter: the text after the blank or "=" that ended the
// word, further blanks skipped (an empty text when the word ended the
// line).
const char* GetCommandWord(int size, char* word, const char* line);
// The message words that the host relays: "m" 1, "find" 2, "w" 3, "ws" 4,
// "i" 5, any other 0 (case ignored).
int GetChatCommandKind(const char* word);
// The race length words of the host's executor: "qual" 1, "laps" 2,
// "hours" 3, "wind" 4, any other 0 (case ignored).
int GetRaceLengthKeyword(const char* word);

// A command's reply: quiet, into the reply buffer; else shown in the error
// colour.
void CommandReply(const char* text, int quiet);
// 1 when the parameter is not empty, else the reply "This command needs a
// parameter" and 0.
int NeedParameter(const char* parameter, int quiet);
// The parameter's first word (at most 15 characters) as a decimal number
// and the rest (blanks skipped) as text (at most size - 1 characters):
// 40 (the shared message "This command needs 2 parameters") when the rest
// is empty, else 0.
int ParseNumberAndText(const char* parameter, int& number, char* text, int size);
// As ParseNumberAndText, but the first word must be one character, taken
// upper-cased as the key: 46 ("Parameter is not valid") when it is longer.
int ParseKeyAndText(const char* parameter, int& key, char* text, int size);
// The reply buffer: the last reply of a quiet command (empty when none),
// and its clearing before a quiet command runs.
const char* GetCommandReply();
void ClearCommandReply();
