// The track screen's own record, shared by its files (track_screen.cpp,
// track_layouts.cpp).
#pragma once

#include "ui/local.h"

struct Material;

constexpr int MaxTrackConfigs = 8;
constexpr int MaxSchemeLabels = 4;

enum TrackScreenMode : int { TrackScreenLocal = 0, TrackScreenRequest = 1 };
// The choice's way to the world: chosen in one frame, applied in the next.
enum TrackLoadingState : int { TrackIdle = 0, TrackChosen = 1, TrackApplying = 2 };

struct TrackScreen : Screen {
    int mode = TrackScreenLocal;
    char infoText[64] = {};         // the loading progress or the length line
    int loadingState = TrackIdle;
    int enterAction = 0;            // 1 when Enter chooses (an OK that selects is shown)
    char schemeLabels[MaxSchemeLabels][32] = {};
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;  // the maps' bounds, 16.16 m
    int site = -1;                  // the selected site, -1 none
    TrackSelection selection;
    MiniMapPath paths[MaxTrackConfigs];
    Material* previews[SiteCount] = {};  // grey previews of every site
    Material* largePicture = nullptr;    // the selected site's colour picture
    char layoutLabel[48] = {};
    char defaultLayout[12] = {};    // "<code>_", the empty layout's name
    int selectedLayout = -1;        // into layouts, -1 none
    FileList layouts;
    uint32_t requestWaitMs = 0;     // game time until which a track request waits
};

// The layouts of the selected track: listed again after a change, the
// rows and buttons under the configurations (track_layouts.cpp).
void ListTrackLayouts(TrackScreen* track);
void AddLayoutRows(TrackScreen* track, float y);
// One configuration's small map (track_screen.cpp).
void DrawTrackMap(const TrackScreen* track, int config, int highlighted);
