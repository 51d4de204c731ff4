// The help pages' one table and the writer of the help file made from it.
// The file holds each page under "\name" on a line of its own; a page ends
// at the next line that begins with a backslash.
#include <cstring>
#include <string>

#include "platform/files.h"
#include "ui/local.h"

namespace {

// Holds the built-in help texts, writes them out as the help file and finds single pages in such
// files again. The table is indexed by HelpTopicNumber, so both must keep the same order:
// HelpAgreement is 1 and "agreement" stands at index 1. WriteHelpFile puts the pages after one
// another; ReadHelpPage opens the candidate files in turn through OpenHelpFile, lets SeekTopic
// place the stream and reads from there. The screens show what the files hold, so a changed text
// here appears after the file is written again. No line of a text may begin with a backslash, as
// that would end its page.
const HelpTopic HelpTopics[HelpTopicCount] = {
    {"", ""},
    {"agreement",
     "Quorvan is free software, given as it is, without any warranty.\n\n"
     "You may use it, copy it and give it to others. When you race online, other players see your driver "
     "name, your number plate, your car and its colours, and the chat lines you type.\n\n"
     "Be fair to the other drivers: a host may kick or ban a driver who spoils its races.\n\n"
     "Press \"agree\" to go on, or \"exit\" to leave the program."},
    {"tex_filter",
     "Texture filtering smooths the pictures on the track and the cars when they are seen at a flat angle.\n\n"
     "\"none\" is the fastest. Anisotropic filtering (2x to 16x) keeps the road markings sharp into the "
     "distance; higher values cost more of the graphics card's time."},
    {"mip_bias",
     "The mip bias chooses how soon smaller copies of a texture are used as it gets further away.\n\n"
     "Negative values keep the interface and the text sharper, but may make them shimmer."},
    {"comp_full",
     "Car and helmet skins can be kept compressed, which saves graphics memory and loads faster, or at "
     "full quality, which shows fine details and colour gradients better."},
    {"skin_info",
     "High resolution skins are large files: downloading them takes longer and they use more graphics "
     "memory.\n\nPress OK to download skins in high resolution, or cancel to keep the normal size."},
    {"skin_help",
     "When a driver in your race uses a skin that is not on your computer, it can be downloaded "
     "automatically, so that you see his car as he painted it.\n\nDownloaded skins are kept in their own "
     "folders and are used again next time."},
    {"con_wind",
     "While connecting to a host the program can show its window, so that you can do something else "
     "meanwhile. The race starts as soon as the connection is made."},
    {"master_help",
     "The master server could not be reached. Check that your computer is connected to the internet and "
     "that no firewall stops the program.\n\nYou can still join a host whose address you know."},
    {"ip_name",
     "Type the address of the host: its name or its numbers (for example 192.168.1.10), and the port it "
     "uses when it is not the usual one."},
    {"use_master",
     "\"local\": the host is not announced; guests join by its address.\n\"internet\": the host is listed "
     "on the master server for everyone.\n\"hidden\": the host is registered but not listed; guests need "
     "its name."},
    {"game_nm", "The name under which your host is listed. It must not be empty."},
    {"game_pw", "Guests must give this password to join. Leave it empty for an open host."},
    {"admin_pass",
     "A guest who gives the admin password may use the host commands: kick, ban, restart and change "
     "the track."},
    {"game_ip", "The address the host listens on. Leave it empty to listen on every network of this computer."},
    {"game_port", "The port the host listens on. Guests behind other ports must be told it."},
    {"modem_type",
     "The speed of your internet connection's upload. It decides how many guests the host can take and "
     "how often the positions of the cars are sent."},
    {"upload_bw", "Your connection's upload speed in kbit/s, from 16 to 8192, for the \"custom\" type."},
    {"max_guests", "The most guests that may be connected at the same time."},
    {"admin_slots", "Connections kept free for guests who give the admin password."},
    {"max_cars", "The most cars in the race, human drivers and AI drivers together."},
    {"guest_cars", "How many cars (human and AI drivers) each guest may enter."},
    {"host_cars", "How many cars (human and AI drivers) the host itself may enter."},
    {"max_packs",
     "How many times a second the positions of the cars are sent. More is smoother but needs a faster "
     "connection; at most 6 unless the host is local."},
    {"ded_host", "A dedicated host only runs the races: it enters no cars of its own."},
};

// The first file of the language chain that opens, from index first: the
// language's own help file, then the default one.
FILE* OpenHelpFile(int& index)
{
    // The index is both input and result: it stays at the file that opened, so the caller adds 1
    // to go on with the next. A language file that does not open is passed over in the same call,
    // and from index 2 on the result is nullptr.
    for (; index < 2; ++index) {
        char path[96];
        if (index == 0) {
            if (Settings.language[0] == 0)
                continue;
            std::snprintf(path, sizeof path, "data\\language\\help_%s.txt", Settings.language);
        } else {
            std::snprintf(path, sizeof path, "%s", HelpFilePath);
        }
        if (FILE* file = platform::OpenFile(path, "r"))
            return file;
    }
    return nullptr;
}

// Moves the file to just after "\topic" at the start of a line; the whole
// name must stand there, so that a topic never finds a longer one that
// begins with it. An empty topic finds the first page.
bool SeekTopic(FILE* file, const char* topic)
{
    const size_t length = std::strlen(topic);
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c != '\\')
            continue;
        size_t matched = 0;
        // fgetc gives bytes as 0 to 255 while char may be signed; without the cast a name byte of
        // 128 or more would not match.
        while (matched < length && (c = std::fgetc(file)) == static_cast<unsigned char>(topic[matched]))
            ++matched;
        if (matched < length) {
            // The byte that broke the match may itself begin the next name, so a backslash goes
            // back for the outer loop to see. Other bytes can be dropped: looking for "game_pw" at
            // "\game_nm", five letters match, the "n" is used up and the search goes on from the
            // "m".
            if (c == '\\')
                std::ungetc(c, file);
            continue;
        }
        // An empty name has to succeed before the check below, which would take the first letter
        // of the page's name and turn the page down.
        if (length == 0)
            return true;
        c = std::fgetc(file);
        // The byte after the name is used up here, so after a plain line feed the stream stands at
        // the first byte of the page's text.
        if (c == EOF || c == '\n' || c == '\r' || c == ' ')
            return true;
        // The name in the file goes on, as when "host" is sought at "\host_cars" and the "_" is
        // read. The byte is put back so that the outer loop can test it as a possible start.
        std::ungetc(c, file);
    }
    return false;
}

} // namespace

const HelpTopic& GetHelpTopic(int topic)
{
    // Zero, negative numbers and HelpTopicCount or more share entry 0. The table lives for the
    // whole run, so the reference and its strings may be kept.
    return topic > 0 && topic < HelpTopicCount ? HelpTopics[topic] : HelpTopics[0];
}

int WriteHelpFile(const char* path)
{
    std::string text;
    // Starts at 1 because entry 0 has no name to be found under. Each text gets a closing line
    // feed, which puts the next page's backslash at the start of a line: topic 12 becomes
    // "\game_pw", a line feed, its text and another line feed.
    for (int topic = 1; topic < HelpTopicCount; ++topic)
        text += std::string("\\") + HelpTopics[topic].name + "\n" + HelpTopics[topic].text + "\n";
    return platform::WriteWholeFile(path, text.data(), text.size());
}

int ReadHelpPage(TextPage& page, const char* topic)
{
    constexpr float PageTextSize = 0.03f, PageLineWidth = 1.7f;
    // Done before a file is opened, so the page is in its initial state even when the topic is in
    // neither file.
    InitTextPage(page, 0);
    int index = 0;
    while (FILE* file = OpenHelpFile(index)) {
        const bool found = SeekTopic(file, topic);
        if (found)
            ReadTextPage(page, file, nullptr, PageTextSize, PageLineWidth);
        // Closed before the result is acted on, so that the return and the next round both leave
        // no file open.
        std::fclose(file);
        if (found)
            return 1;
        // Goes on behind the file just searched. If the language's file lacks "ded_host", the
        // index moves from 0 to 1 and the default file is tried; if that was the one searched, it
        // becomes 2 and the loop ends.
        ++index;
    }
    return 0;
}
