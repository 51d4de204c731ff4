// The race session's keys pressed on the keyboard of a real window: keys
// typed with xdotool reach the session through the window layer and the
// root screen, and what they switch (the view, the viewed car, the look
// direction, the display and settings, the field of view) reaches the
// session's records (the driver writes them to "session.state" whenever
// they change).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "support/bmp_picture.h"
#include "window_session.h"

namespace {

// "sees WHAT" waits until the session's state line holds WHAT; the session
// ends with the reason when the program ends first or a minute passes.
constexpr const char* StateSteps = R"SH(sees() {
  for i in $(seq 1 600); do
    grep -q -- "$1" session.state 2>/dev/null && { echo "saw $1" >> session.txt; return 0; }
    kill -0 $pid 2>/dev/null || stop "the program ended before $1"
    sleep 0.1
  done
  stop "no $1 within a minute: $(cat session.state 2>/dev/null)"
}
)SH";

class SessionKeysWindowTest : public GameFolderTest {
protected:
    std::string Run(const std::string& steps, std::string& session)
    {
        const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + StateSteps + steps +
                                   "echo done >> session.txt\nkill $pid; wait $pid\n";
        return RunWindowSession(folder, NoIntroSettings, script, QV_SESSION_KEYS_DRIVER, session);
    }
};

TEST_F(SessionKeysWindowTest, KeysTypedInTheWindowReachTheSessionsViewsDisplayAndSettings)
{
    std::string session;
    // The window takes the keyboard first (there is no window manager to
    // give it the focus), once the race runs.
    ASSERT_EQ(Run("sees 'names=0'\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "key n; sees 'names=1'\n"
                  "key n; sees 'names=2'\n"
                  "key n; sees 'names=0'\n"
                  "key f; sees 'force=1'\n"
                  "key f; sees 'force=0'\n"
                  "key shift+f; sees 'hud=0'\n"
                  "key shift+f; sees 'hud=1'\n"
                  "key comma; sees 'ff=45'\n"
                  "key period; key period; sees 'ff=55'\n"
                  // The local driver's car is viewed from the driver's eye;
                  // W looks left while held.
                  "sees 'view=3 car=5'\n"
                  "xdotool keydown w; sees 'look=2'\n"
                  "xdotool keyup w; sees 'look=0'\n"
                  // Tab views the next car, Home the driver's own again.
                  "key Tab; sees 'car=[0-4] '\n"
                  "key Home; sees 'car=5'\n"
                  // V cycles the views, Shift+V back; Shift+F1 the in-car view.
                  "key v; sees 'view=4'\n"
                  "key v; sees 'view=0'\n"
                  "key shift+v; sees 'view=4'\n"
                  "key shift+F1; sees 'view=3'\n"
                  // The zoom keys (6 out, 5 in) move the field of view while
                  // held; let go, it settles on a whole degree.
                  "xdotool keydown 6; sees 'fov=1[0-6][0-9]\\.'\n"
                  "xdotool keyup 6; sees 'fov=1[0-6][0-9]\\.00'\n"
                  "xdotool keydown 5; sees 'fov=[3-8][0-9]\\.'\n"
                  "xdotool keyup 5; sees 'fov=[3-8][0-9]\\.00'\n",
                  session),
              "");
    EXPECT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
}

// The share of pixels two screenshots of one size do not share (by more
// than a faint change of colour); 1 when their sizes differ.
double ChangedShare(const BmpPicture& a, const BmpPicture& b)
{
    if (a.width <= 0 || a.width != b.width || a.height != b.height)
        return 1;
    size_t changed = 0;
    const size_t pixels = size_t(a.width) * size_t(a.height);
    for (size_t i = 0; i < pixels; ++i) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c)
            d += std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c]));
        changed += d > 24 ? 1 : 0;
    }
    return double(changed) / double(pixels);
}

// In the paused race, where nothing else moves, each key's change shows in
// the next screenshot: W held turns the driver's eye to the left; V twice
// goes from the driver's eye to the "fol" camera behind the car; Tab views
// another car from behind, Home the driver's own again (the picture of the
// "fol" camera before).
TEST_F(SessionKeysWindowTest, TheViewTheViewedCarAndTheLookChangeTheNextScreenshot)
{
    std::string session;
    ASSERT_EQ(Run("sees 'names=0'\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "sees 'view=3 car=5'\n"
                  "key p; sees 'paused=1'\n"
                  "shot driver\n"
                  "xdotool keydown w; sees 'look=2'\n"
                  "shot left\n"
                  "xdotool keyup w; sees 'look=0'\n"
                  "key v; sees 'view=4'\n"
                  "key v; sees 'view=0'\n"
                  "shot follow\n"
                  "key Tab; sees 'car=[0-4] '\n"
                  "shot other\n"
                  "key Home; sees 'car=5'\n"
                  "shot own\n",
                  session),
              "");
    ASSERT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
    const SessionShots shots(folder, session, QV_SESSION_KEYS_ARTIFACTS);
    const BmpPicture driver = ReadBmpPicture(shots.Path("driver")), left = ReadBmpPicture(shots.Path("left"));
    const BmpPicture follow = ReadBmpPicture(shots.Path("follow")), other = ReadBmpPicture(shots.Path("other"));
    const BmpPicture own = ReadBmpPicture(shots.Path("own"));
    ASSERT_GT(driver.width, 0);
    EXPECT_GT(ChangedShare(driver, left), 0.1) << "looking left";
    EXPECT_GT(ChangedShare(driver, follow), 0.1) << "the \"fol\" view";
    EXPECT_GT(ChangedShare(follow, other), 0.1) << "another car viewed";
    // Back with its own car the camera stands where it stood: nothing moved
    // meanwhile (the corner's frame rate and messages may change).
    EXPECT_LT(ChangedShare(follow, own), 0.02) << "the driver's own car again";
}

// A screenshot's brightness, read between its pixels.
struct Brightness {
    int width = 0, height = 0;
    std::vector<float> value;
    explicit Brightness(const BmpPicture& picture) : width(picture.width), height(picture.height)
    {
        value.resize(size_t(width) * size_t(height));
        for (size_t i = 0; i < value.size(); ++i)
            value[i] = float(picture.rgb[i * 3]) + float(picture.rgb[i * 3 + 1]) + float(picture.rgb[i * 3 + 2]);
    }
    // False outside the picture.
    bool At(float x, float y, float& out) const
    {
        if (!(x >= 0 && y >= 0 && x <= float(width - 2) && y <= float(height - 2)))
            return false;
        const int ix = int(x), iy = int(y);
        const float fx = x - float(ix), fy = y - float(iy);
        const float* row = &value[size_t(iy) * size_t(width) + size_t(ix)];
        const float top = row[0] + (row[1] - row[0]) * fx;
        const float bottom = row[width] + (row[width + 1] - row[width]) * fx;
        out = top + (bottom - top) * fy;
        return true;
    }
};

// How a later picture of the same paused scene came from an earlier one:
// magnified by scale about the picture's middle, and turned by turn (rad,
// anticlockwise as the screen shows it) about a point below the middle by
// below (a share of half the height), the point where the steep camera's
// turn about the vertical leaves the ground in place.
struct ViewChange {
    float scale = 1, turn = 0, below = 0;
};

// The mean difference of brightness between the later picture and the
// earlier one moved by the change, over the middle of the later picture
// (the race's display keeps to the sides, top and bottom).
float Mismatch(const Brightness& earlier, const Brightness& later, const ViewChange& change)
{
    const float cx = float(later.width) / 2, cy = float(later.height) / 2;
    const float px = cx, py = cy + change.below * cy;
    const float c = std::cos(change.turn), s = std::sin(change.turn);
    double sum = 0;
    int count = 0;
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 60; ++i) {
            const float x = float(later.width) * (0.2f + 0.6f * float(i) / 59);
            const float y = float(later.height) * (0.25f + 0.5f * float(j) / 39);
            // Undo the turn (y grows downwards: anticlockwise on the screen
            // is clockwise in pixels), then the magnification.
            const float dx = x - px, dy = y - py;
            const float tx = px + c * dx - s * dy, ty = py + s * dx + c * dy;
            const float ex = cx + (tx - cx) / change.scale, ey = cy + (ty - cy) / change.scale;
            float a = 0, b = 0;
            if (!earlier.At(ex, ey, a) || !later.At(x, y, b))
                continue;
            sum += std::fabs(a - b);
            ++count;
        }
    return count > 1000 ? float(sum / count) : 1e9f;
}

// The change that best explains the later picture, searched over the
// scales (and turns and turning points when asked).
ViewChange BestChange(const Brightness& earlier, const Brightness& later, float leastScale, float mostScale,
                      bool turned)
{
    ViewChange best;
    float bestMismatch = 1e30f;
    constexpr float Degree = std::numbers::pi_v<float> / 180;
    for (float scale = leastScale; scale <= mostScale + 1e-4f; scale += turned ? 0.05f : 0.02f)
        for (float turn = turned ? -120 * Degree : 0; turn <= (turned ? 120 * Degree : 0) + 1e-4f; turn += 2 * Degree)
            for (float below = turned ? -0.2f : 0; below <= (turned ? 1.0f : 0) + 1e-4f; below += 0.1f) {
                const ViewChange change{scale, turn, below};
                const float mismatch = Mismatch(earlier, later, change);
                if (mismatch < bestMismatch) {
                    bestMismatch = mismatch;
                    best = change;
                }
            }
    return best;
}

// Ctrl with the up arrow held zooms the "heli" view in, with the right
// arrow pans it right, each seen in the next screenshot of the paused
// race: the picture magnified about its middle, then turned (the camera
// turned right over a steep view: the ground turns anticlockwise about
// the point below the camera).
TEST_F(SessionKeysWindowTest, CtrlAndTheArrowsZoomAndPanTheHeliView)
{
    std::string session;
    ASSERT_EQ(Run("sees 'names=0'\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "sees 'view=3 car=5'\n"
                  "key v; sees 'view=4'\n"
                  "key v; sees 'view=0'\n"
                  "key v; sees 'view=1'\n"
                  "key p; sees 'paused=1'\n"
                  "shot heli\n"
                  "xdotool keydown ctrl keydown Up; sleep 1.2; xdotool keyup Up keyup ctrl\n"
                  "shot zoomed\n"
                  "xdotool keydown ctrl keydown Right; sleep 1.2; xdotool keyup Right keyup ctrl\n"
                  "shot panned\n",
                  session),
              "");
    ASSERT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
    const SessionShots shots(folder, session, QV_SESSION_KEYS_ARTIFACTS);
    const BmpPicture heli = ReadBmpPicture(shots.Path("heli")), zoomed = ReadBmpPicture(shots.Path("zoomed"));
    const BmpPicture panned = ReadBmpPicture(shots.Path("panned"));
    ASSERT_GT(heli.width, 0);
    ASSERT_EQ(zoomed.width, heli.width);
    ASSERT_EQ(panned.width, heli.width);
    const Brightness before(heli), afterZoom(zoomed), afterPan(panned);

    const ViewChange zoom = BestChange(before, afterZoom, 1.0f, 3.2f, false);
    EXPECT_GT(zoom.scale, 1.3f) << "zoomed in";
    EXPECT_LT(Mismatch(before, afterZoom, zoom), 0.6f * Mismatch(before, afterZoom, {}))
        << "the zoomed picture is the earlier one magnified";

    // The zoom may still be easing to its end while the view pans.
    const ViewChange pan = BestChange(afterZoom, afterPan, 0.85f, 1.3f, true);
    EXPECT_GT(pan.turn, 0.3f) << "panned right: turned anticlockwise on the screen, by " << pan.turn;
    EXPECT_LT(Mismatch(afterZoom, afterPan, pan), 0.6f * Mismatch(afterZoom, afterPan, {}))
        << "the panned picture is the earlier one turned";
}

} // namespace
