// The track and car choice screens: the small-map path files the track
// screen draws its configurations from (read here, written by the data
// builder through the same code), the length line under the map, the
// track request a screen sends, and the two screens' openers.
#pragma once

#include <cstdint>
#include <vector>

struct Screen;

// One node of a small-map path: its place in 16.16 metres and seven
// values, of which the map uses the unit direction (values 1 and 2) and
// the road's left and right edges across it (values 6 and 7, metres,
// right positive).
struct MiniMapNode {
    int32_t x = 0, y = 0, z = 0;
    float values[7] = {};
};
constexpr int MiniMapDirectionX = 0, MiniMapDirectionY = 1, MiniMapLeftEdge = 5, MiniMapRightEdge = 6;
constexpr int MiniMapNodeBytes = 40;
// A small-map path never has more nodes than a world path may.
constexpr int MaxMiniMapNodes = 32767;

// The small map of one configuration: "data\smx\<code><configuration>.pth".
struct MiniMapPath {
    int nodeCount = 0;
    int startNode = 0;          // where the direction arrow is drawn
    float loopLengthM = 0;      // the closed loop through every node
    std::vector<MiniMapNode> nodes;
};

// "data\smx\<code><configuration>.pth" of the site code and configuration
// (from 1) into the buffer.
void FormatMiniMapPathName(char* buffer, int size, const char* siteCode, int configuration);
// Reads a small-map path: a node count of 2 to MaxMiniMapNodes that the
// file holds, a start node among them. A bad file is refused (0, the path
// left as it was, one log line naming the fault); 1 when read, its loop
// length measured.
int ReadMiniMapPath(MiniMapPath& path, const char* fileName);
// Writes the path (node count, start node, nodes); 1 when saved.
int WriteMiniMapPath(const MiniMapPath& path, const char* fileName);
// The closed loop's length in metres: every node to the next and the last
// back to the first.
float MeasureMiniMapLoop(const std::vector<MiniMapNode>& nodes);
// The track screen's length line of a loop: "%.1f km circuit" in metric
// units, "%.1f mile circuit" otherwise (the word first, after "%s : ",
// in languages that put the noun first). Returns the buffer.
const char* FormatTrackLengthLine(char* buffer, int size, float lengthM, int metric, int nounFirst);
constexpr double MilesPerMetre = 0.00062138814;

struct SiteRecord;
// A light scheme of a site as its two words, "<weather> <time of day>"
// (the other way round in languages that put the noun first), from the
// site's defaults for the scheme (kept within its four).
void FormatSiteSchemeName(char* buffer, int size, const SiteRecord& site, int scheme);

// The track request's body: what a screen asks the host to load.
struct TrackSelection {
    uint8_t kind = 10;          // immediate packet type of a track request
    uint8_t configuration = 1;  // from 1
    uint8_t reversed = 0;
    uint8_t lightScheme = 0;
    char trackName[32] = {};
};
static_assert(sizeof(TrackSelection) == 36);

// The track screen open now, null when none. Read-only outside it.
extern Screen* const& TrackScreenOpen;
// 1 while the car choice screen is open. Read-only outside it.
extern const int& CarChoiceOpen;
