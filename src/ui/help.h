// Help pages (help_topics.cpp, help_screen.cpp): one table of topics in
// code, from which the data builder writes the help file, and the help
// screen that shows one topic's page. Help buttons carry a topic's number;
// the fixed pages (the agreement, the skin download question, the master
// server's report) are named through the same table.
#pragma once

#include "core/services.h"

struct Screen;

enum HelpTopicNumber : int {
    HelpNoTopic = 0,
    HelpAgreement,
    HelpTextureFilter,
    HelpMipBias,
    HelpCompressedSkins,
    HelpSkinInfo,
    HelpSkinDownloads,
    HelpLinkWindow,
    HelpMasterServer,
    HelpHostAddress,
    HelpUseMaster,
    HelpHostName,
    HelpHostPassword,
    HelpAdminPassword,
    HelpHostIp,
    HelpHostPort,
    HelpConnectionType,
    HelpUploadBandwidth,
    HelpMaxGuests,
    HelpAdminSlots,
    HelpMaxCars,
    HelpGuestCars,
    HelpHostCars,
    HelpPacketRate,
    HelpDedicatedHost,
    HelpTopicCount,
};

// One page of the help file: the name it stands under ("\name" on a line
// of its own) and its English text.
struct HelpTopic {
    const char* name;
    const char* text;
};
// The topic of a number; the empty topic ("", "") for a number outside the
// table.
const HelpTopic& GetHelpTopic(int topic);
// The help file in the default language, "data\language\help.txt".
constexpr const char* HelpFilePath = "data\\language\\help.txt";
// Writes the help file from the table; 1 when it was written whole.
int WriteHelpFile(const char* path);

// Finds the topic's page in the language's help file, then the default
// one; the page stays empty when no file holds it (an empty topic names
// the first page). 1 when found.
int ReadHelpPage(TextPage& page, const char* topic);

// The help screen's forms: a page with OK, a page of the first-run flow
// (no buttons, no keys), and a question with cancel and OK.
enum HelpScreenMode : int { HelpPlainPage = 0, HelpFirstRunPage = 1, HelpQuestion = 2 };
// Opens the help screen titled title on the topic's page; the caller makes
// it its child.
Screen* OpenHelpScreen(Screen* parent, const char* title, const char* topic, int mode);
// 0 when a help screen opens, 1 once it closed by OK or Enter: the screens
// that ask a question through it read it after it closed. Lives for the
// whole run; read-only outside the interface.
extern const int& HelpAccepted;
