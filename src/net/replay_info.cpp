// What the replay browser reads and changes on the replay files: the
// header of a single-player replay as a short summary, and deleting and
// renaming a replay. A replay file comes from anywhere: a header that is
// cut short or names counts beyond their tables is reported, never used.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/local.h"
#include "net/replay_browser.h"
#include "net/spr_replay.h"
#include "platform/files.h"
#include "ui/services.h"
#include "world/services.h"

namespace {

// The folder has no trailing separator and the extension includes its dot, so a path needs one
// backslash between folder and name, and the folder can be listed as it stands.
struct ReplayFolder {
    const char* folder;
    const char* extension;
};
constexpr ReplayFolder ReplayFolders[] = {{"data\\spr", ".spr"}, {"data\\mpr", ".mpr"}};

// A kind other than ReplayKindMpr falls back to the single-player entry, so the index stays inside
// the table.
const ReplayFolder& FolderOf(int kind) { return ReplayFolders[kind == ReplayKindMpr ? 1 : 0]; }

// Logs the precise reason and hands back the text to display, so a caller can log and refuse in a
// single return.
const char* RefuseInfo(const char* text, const char* name, const char* reason)
{
    LogPrintf("ReadSprInfo : %s : %s", name, reason);
    return text;
}

// Lines of the summary page.
constexpr int SummaryNameLine = 0;
constexpr int SummaryTrackLine = 2;
constexpr int SummaryConfigLine = 3;
constexpr int SummarySchemeLine = 4;

// A line outside the page is dropped, which lets DescribeRace count onwards without checking the
// page's length.
void SetLine(TextPage& page, int line, const char* text)
{
    if (line >= 0 && line < TextPageLines)
        CopyFixedString(page.lines[line], text, TextPageLineSize);
}

// The lines below the track: the race's kind, wind and length, then the
// version that made the replay two lines further down.
void DescribeRace(TextPage& page, int kind, const ReplayInfo& info, int line)
{
    char text[TextPageLineSize];
    if (kind == ReplayKindSpr && info.hotLap) {
        SetLine(page, ++line, GetText(TX_3a_hlselect));
    } else {
        const char* kindText = GetText(kind == ReplayKindMpr ? TX_3a_mpselect : TX_3a_spselect);
        if (info.playerCount != 1)
            std::snprintf(text, sizeof text, "%s (%d)", kindText, info.playerCount);
        else
            std::snprintf(text, sizeof text, "%s", kindText);
        SetLine(page, ++line, text);
        FormatWind(text, info.wind);
        SetLine(page, ++line, text);
        FormatRaceLength(text, info.raceLength);
        SetLine(page, ++line, text);
    }
    // The version field may fill all its bytes with no terminator; the extra zeroed byte ends the
    // string.
    char version[sizeof info.programVersion + 1] = {};
    std::memcpy(version, info.programVersion, sizeof info.programVersion);
    std::snprintf(text, sizeof text, "QVN %s", version);
    SetLine(page, line + 2, text);
}

} // namespace

int FormatReplayPath(int kind, const char* name, char* path, int size)
{
    if (!name || !name[0] || std::strlen(name) > size_t(LongestReplayName) || !IsSafeFileName(name))
        return 0;
    const ReplayFolder& f = FolderOf(kind);
    // snprintf returns the length it wanted to write, so a result of size or more means the path
    // was cut short and is refused.
    const int n = std::snprintf(path, size_t(size), "%s\\%s%s", f.folder, name, f.extension);
    return n > 0 && n < size ? 1 : 0;
}

// The record is cleared first and filled after the last check, so a refused replay leaves it at
// its defaults.
const char* ReadSprInfo(const char* name, ReplayInfo& info)
{
    info = {};
    char path[128];
    if (!FormatReplayPath(ReplayKindSpr, name, path, sizeof path))
        return RefuseInfo(GetText(TX_3a_cnocolon), name, "not a replay name");
    DataFile reader;
    int version = 0;
    if (const char* error = OpenDataFile(reader, nullptr, path, SprMagic, version, SprVersion))
        return RefuseInfo(error, name, error);
    SprHeader header;
    // The problem is held until the file is closed, so both outcomes release the reader.
    const char* problem = ReadSprHeader(reader, version, header);
    CloseDataFile(reader);
    if (problem)
        return RefuseInfo(GetText(TX_3a_corruptf), name, problem);
    if (header.format > SprFormatWritten)
        return RefuseInfo(GetText(TX_3a_vidlater), name, "a later sub-version");
    // Two numbers must be recent enough: the file version found on opening and the sub-version
    // stored in the header.
    if (header.format < OldestSprFormat || version < OldestSprVersion)
        return RefuseInfo(GetText(TX_3a_obsolvid), name, "an obsolete version");
    std::memcpy(info.trackName, header.trackName, sizeof info.trackName);
    std::memcpy(info.programVersion, header.programVersion, sizeof info.programVersion);
    std::memcpy(info.trackCode, header.trackCode, sizeof info.trackCode);
    std::memcpy(info.extra, header.handicaps, sizeof info.extra);
    // These values are kept as unsigned bytes; a negative one would come out large, -1 as 255.
    info.lightScheme = uint8_t(header.lightScheme);
    info.configuration = uint8_t(header.configuration);
    info.reversed = uint8_t(header.reversed);
    info.raceLength = uint8_t(header.raceLength);
    info.wind = uint8_t(header.wind);
    info.playerCount = uint8_t(header.playerCount);
    info.hotLap = uint8_t(header.hotLap);
    return nullptr;
}

void DescribeReplay(TextPage& page, int kind, const char* name)
{
    InitTextPage(page, 1);
    ReplayInfo info;
    const char* error = kind == ReplayKindMpr ? ReadMprInfo(name, info) : ReadSprInfo(name, info);
    char text[TextPageLineSize];
    if (error) {
        const size_t length = std::strlen(error);
        // The length test comes first because an empty text has no last character to look at.
        if (length > 0 && error[length - 1] == ':')
            std::snprintf(text, sizeof text, "%s %s", error, name);
        else
            std::snprintf(text, sizeof text, "%s", error);
        SetLine(page, SummaryNameLine, text);
        return;
    }
    std::snprintf(text, sizeof text, "^7%s", name);
    SetLine(page, SummaryNameLine, text);
    char track[sizeof info.trackName + 1] = {};
    std::memcpy(track, info.trackName, sizeof info.trackName);
    SetLine(page, SummaryTrackLine, track);
    const int site = GetSiteIndex(track);
    if (site < 0) {
        DescribeRace(page, kind, info, SummaryConfigLine);
        return;
    }
    const SiteRecord& record = SiteTable[site];
    // Configurations count from 1, and the header's number may lie outside the track's range. With
    // three configurations, 0 becomes 1, 2 stays 2 and 9 becomes 3; a track with none gives 1.
    const int configuration = std::clamp(int(info.configuration) - 1, 0, std::max(0, record.configCount - 1)) + 1;
    const char* configName = GetSiteConfigName(site, configuration);
    if (info.reversed)
        std::snprintf(text, sizeof text, "%s %s", configName ? configName : "", GetText(TX_3g_rev_conf));
    else
        std::snprintf(text, sizeof text, "%s", configName ? configName : "");
    SetLine(page, SummaryConfigLine, text);
    FormatSiteSchemeName(text, sizeof text, record, info.lightScheme);
    SetLine(page, SummarySchemeLine, text);
    DescribeRace(page, kind, info, SummarySchemeLine + 1);
}

int DeleteReplayFile(int kind, const char* name)
{
    char path[128];
    // FormatReplayPath answers 0 for every refusal, so the name is measured again to tell a long
    // one from a bad one. A null or empty name counts as bad.
    if (!FormatReplayPath(kind, name, path, sizeof path))
        return name && std::strlen(name) > size_t(LongestReplayName) ? ReplayFileNameTooLong : ReplayFileBadName;
    return platform::RemoveFile(path) ? ReplayFileDone : ReplayFileFailed;
}

int RenameReplayFile(int kind, const char* oldName, const char* newName)
{
    if (!newName || !newName[0])
        return ReplayFileUnnamed;
    // The old name must not be null, since it is measured here before FormatReplayPath can refuse
    // it.
    if (std::strlen(newName) > size_t(LongestReplayName) || std::strlen(oldName) > size_t(LongestReplayName))
        return ReplayFileNameTooLong;
    char from[128], to[128];
    if (!FormatReplayPath(kind, oldName, from, sizeof from) || !FormatReplayPath(kind, newName, to, sizeof to))
        return ReplayFileBadName;
    // With identical spelling there is nothing to rename, so the answer depends on whether the
    // file is there.
    if (std::strcmp(oldName, newName) == 0)
        return platform::FileExists(from) ? ReplayFileDone : ReplayFileFailed;
    // Another replay of the name in any case is never replaced; the file
    // under rename, known by its exact spelling, may take another case.
    const ReplayFolder& f = FolderOf(kind);
    // Listed entries carry their extension, so both names get it before comparing. Renaming "lap"
    // to "LAP" skips the entry "lap.spr" as the file itself, while a separate "Lap.spr" would
    // block it.
    const std::string wanted = std::string(newName) + f.extension, kept = std::string(oldName) + f.extension;
    for (const platform::FolderEntry& entry : platform::ListFolder(f.folder, "*"))
        if (!entry.isFolder && entry.name != kept && EqualsNoCase(entry.name.c_str(), wanted.c_str()))
            return ReplayFileNameUsed;
    // A file that appears after the listing was taken is not seen by the loop; the no-replace
    // rename covers that case.
    return platform::RenameFileNoReplace(from, to) ? ReplayFileDone : ReplayFileFailed;
}
