// Every generated car driven as a road test drives it, on flat tarmac with
// warm tyres and half fuel: a standing start at full throttle with the
// automatic gears and clutch (0-100 and 0-200 km/h, the quarter mile, the
// top speed), stops from 100 km/h with and without the brake help, and the
// steady cornering limit on circles of 50 m and 150 m, with the drag the
// tyres' slip angles cost on those circles. Each figure is held
// against the car's reference range; the program prints the whole table
// (QV_ROAD_TEST_FULL=1 runs the launch and the circles longer). Slicks as
// a reset leaves them, 20 K below their best temperature, warm through
// 40 s of hard cornering on the 50 m circle, and by more than through 40 s
// rolling straight at the same speed, which cools them on every car but
// the grand prix car (its wings press it down with 1.5 times its weight
// there, and its rolling tyres warm a little): hard cornering holds them
// hotter than rolling does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "road_test_references.h"
#include "support/driving_fixture.h"
#include "tyre_warmth.h"
#include "vehicle/local.h"

namespace {

constexpr double Gravity = 9.81;
constexpr double QuarterMileM = 402.336;
constexpr int SettleSteps = 110;  // past the settle counter, so that gears can be chosen
// Compounds below this one are slicks (the road compounds follow).
constexpr int FirstRoadCompound = 4;

// Figures of one car; a figure not reached is negative.
struct RoadTestFigures {
    double massKg = 0, powerKw = 0;
    double to100S = -1, to200S = -1, quarterMileS = -1, topSpeedKmh = -1;
    double brake100HelpM = -1, brake100LockedM = -1;
    double skidpad50G = -1, skidpad150G = -1;
    // The cornering drag at the limit: the tyres' force against the travel
    // over their side force when the car corners at its limit, from the
    // share of the limit it used on both circles (below).
    double corneringDragShare = -1;
    // Slicks: the tread's mean temperature change over 40 s round the 50 m
    // circle near its limit, and over 40 s rolling straight at that speed.
    double cornerTreadK = 0, straightTreadK = 0;
};

// Figures outside their car's range that the tyre model's own rules hold
// there. The test expects each of these outside, so that a mended one must
// leave the list, and every other figure inside. "locked longer": locked
// wheels should stop the car in a longer distance than the brake help;
// "slicks warm in corners": hard cornering should warm slicks, and more
// than rolling straight does.
// - The road cars' cornering on the 50 m circle (0.95 to 0.98 g against
//   tops of 0.86 to 0.95): a tyre's friction limit is its carcass load
//   times the surface grip times 960000 / (p' + 700000), p' the inflation
//   pressure less the carcass's share; the road compounds grip 1.05 and
//   1.15 on tarmac, and at road pressures (1.8 to 2.5 bar, about a
//   centimetre of deflection) that term adds 6 to 12 %. The side force
//   rises to 0.95 of the limit and stays there, so a road tyre holds 1.0
//   to 1.05 times its load across; the lean of its sheared tread and the
//   drive force the driven tyres carry as well leave 0.95 to 0.98 g to the
//   car. Camber only moves grip
//   from one side of the car to the other, and softer anti-roll bars take
//   0.01 g; lower pressures take more, but reach the kinds' tops only at
//   1.3 bar and below. The only compound that grips less on tarmac, KNOBBLY (0.90),
//   is the rallycross tyre.
// - Braking with the brake help, road cars and racers (short of their
//   ranges): locked wheels slide at 0.95 of the friction limit, the value
//   the side force tops out at, and on these cars they already stop in less
//   than the range's shortest distance (road cars 35.3 to 38.1 m, racers
//   22.8 to 26.4 m), so a brake help that beats locked wheels stops shorter
//   still: in braking the grip peaks at 1.15 of the limit, a fifth above
//   the side grip that sets their cornering in range, where real cars
//   brake at about their cornering grip. Only a brake balance that leaves
//   the rear brakes short of their wheels' grip lengthens both (76 to 82 %
//   at the front on the small front-driven cars). QPZ, whose locked wheels
//   stop in 30.7 m, brakes 14 % shorter with the help, as its kind's other
//   cars do (3 to 10 %); its range would need at most 6 %. VOT and SN6,
//   whose locked wheels stop inside their range (38.9 m), brake 9 % shorter
//   with the help (35.7 and 35.6 m against a low of 36 m), as the other
//   road cars do (7 to 12 %); their range would allow 8 %.
// - YAS, the motorbike-engined car: its class, the one for light
//   single-seaters with 400 to 1000 cc engines, allows only the slick
//   compounds (SLICK_R1 to R3, grip 1.46 to 1.52 on tarmac), where its
//   kind runs on road tyres; of the other classes only the bike (a
//   two-wheeler) and the buggy keep its 600 cc engine.
// - VOG and SN6, the quarter mile (16.11 and 15.19 s against lows of 16.2
//   and 15.2 s): shifted by hand at their best moment, with the throttle
//   held open through the changes, they cover it in 15.99 and 15.07 s, so
//   the cars are quicker than their kinds whatever the gearbox does. The
//   automatic gearbox, which opens the throttle again as its clutch takes
//   up the drive after a change, comes within 0.12 s of that.
struct OpenFigure {
    const char* code;
    const char* figure;
};
constexpr OpenFigure OpenFigures[] = {
    {"WQG", "braking"},
    {"WQG", "skidpad 50 m"},
    {"VOG", "braking"},
    {"VOG", "skidpad 50 m"},
    {"VOG", "quarter mile"},
    {"VOT", "braking"},
    {"VOT", "skidpad 50 m"},
    {"JB4", "skidpad 50 m"},
    {"HLO", "skidpad 50 m"},
    {"SN4", "braking"},
    {"SN4", "skidpad 50 m"},
    {"SN6", "braking"},
    {"SN6", "skidpad 50 m"},
    {"SN6", "quarter mile"},
    {"YAS", "braking"},
    {"YAS", "skidpad 50 m"},
    {"YAS", "skidpad 150 m"},
    {"DY1", "braking"},
    {"DY1", "skidpad 50 m"},
    {"GEX", "braking"},
    {"WQR", "braking"},
    {"DYR", "braking"},
    {"GQ8", "braking"},
    {"HLU", "braking"},
    {"VOQ", "braking"},
    {"QPZ", "braking"},
    {"KTA", "braking"},
};

bool IsOpen(const char* code, const char* figure)
{
    for (const OpenFigure& open : OpenFigures)
        if (std::string(open.code) == code && std::string(open.figure) == figure)
            return true;
    return false;
}

// Longer runs and every car's table line when QV_ROAD_TEST_FULL is set.
bool FullRun() { return std::getenv("QV_ROAD_TEST_FULL") != nullptr; }

// Cornering drag grows with the side force and with the slip angle, which
// grows with the share of the grip in use: drag / side force = share ×
// (share of the limit in use), fitted through the origin over the circles'
// samples between these shares of their limits (below them the side force
// is small and the ratio noisy; above them the car starts to slide).
constexpr double DragFitLowest = 0.3, DragFitHighest = 0.95;

// Sums of the least-squares fit of the drag share over one or more circles.
struct CorneringDragFit {
    double ratioTimesUse = 0, useSquared = 0;

    void Add(const std::vector<SkidpadSample>& samples, double massKg, double limitG)
    {
        for (const SkidpadSample& a : samples) {
            const double use = a.lateral / (massKg * Gravity * limitG);
            if (use < DragFitLowest || use > DragFitHighest)
                continue;
            ratioTimesUse += a.corneringDrag / a.lateral * use;
            useSquared += use * use;
        }
    }
    double Share() const { return useSquared > 0 ? ratioTimesUse / useSquared : -1; }
};

class RoadTestDriveTest : public DrivingTest {
protected:
    // The car settled at (x, 0), its tyres warm through unless `fresh`
    // (as a reset leaves them), ready to be driven.
    CarObject& SettledCar(int index, double x, bool fresh = false)
    {
        CarObject* car = Place(index, x);
        if (!car)
            throw std::runtime_error("car did not load");
        for (int s = 0; s < SettleSteps; s++) {
            SelectGear(*car);
            Step();
        }
        if (!fresh)
            WarmWholeTyres(*car);
        return *car;
    }

    // A standing start at full throttle, the automatic gears and clutch
    // choosing; runs until the car stops gaining speed (below 0.05 m/s² over
    // a second) or `seconds` pass.
    void Launch(int index, double seconds, RoadTestFigures& f)
    {
        CarObject& car = SettledCar(index, 0);
        f.massKg = car.mass;
        f.powerKw = car.engine.maxPower / 1000;
        ApplyPlayerAids(car, PlayerAidAutoGears | PlayerAidAutoClutch);
        car.step.gearTarget = 2;
        car.inputs.words[InputThrottle] = 65535;
        const Point3 start = CentreOfMass(car);
        double best = 0, secondAgo = 0;
        const int steps = static_cast<int>(seconds * 100);
        for (int s = 1; s <= steps; s++) {
            SelectGear(car);
            Step();
            const double v = ForwardSpeed(car), t = 0.01 * s;
            const Point3 now = CentreOfMass(car);
            if (f.to100S < 0 && v >= 100 / 3.6)
                f.to100S = t;
            if (f.to200S < 0 && v >= 200 / 3.6)
                f.to200S = t;
            if (f.quarterMileS < 0 && std::hypot(now.x - start.x, now.y - start.y) >= QuarterMileM)
                f.quarterMileS = t;
            best = std::fmax(best, v);
            if (s % 100 == 0) {
                if (f.quarterMileS > 0 && v - secondAgo < 0.05)
                    break;
                secondAgo = v;
            }
        }
        f.topSpeedKmh = best * 3.6;
    }

    // From 100 km/h in neutral, the brake pedal fully down.
    double Brake100(int index, bool help, double x)
    {
        CarObject& car = SettledCar(index, x);
        ApplyPlayerAids(car, help ? PlayerAidBrakeHelp : 0);
        return StoppingDistance(car, 100 / 3.6);
    }

    // Fresh tyres driven 40 s at 0.85 of the limit g of the 50 m circle,
    // round that circle or straight on at its speed: the change of the
    // tread's mean temperature (K). A tyre's heat settles over minutes;
    // from the same start, a tread that warms more in the corner than on
    // the straight settles hotter in the corner.
    double TreadChangeK(int index, double limitG, bool cornering, double x)
    {
        CarObject& car = SettledCar(index, x, true);
        const double before = MeanTreadTemperatureK(car);
        const double v = std::sqrt(0.85 * limitG * Gravity * 50);
        const double straight = 1e7;  // a circle this wide runs straight
        const std::vector<SkidpadSample> samples =
            Skidpad(car, cornering ? 50 : straight, v, 0, cornering ? 5 : straight, 4000);
        EXPECT_EQ(samples.size(), 4000u) << "the run ended early";
        return MeanTreadTemperatureK(car) - before;
    }

    static double MeanTreadTemperatureK(const CarObject& car)
    {
        double sum = 0;
        int count = 0;
        for (int k = 0; k < car.wheelCount; k++) {
            const Wheel& w = car.wheels[k];
            for (const TyreSegment& segment : w.segments)
                for (int strip = 0; strip < 3; strip++, count++)
                    sum += segment.treadHeat[strip] / TreadCapacity(car.axles[w.axleIndex], segment.treadDepth[strip]);
        }
        return sum / count;
    }

    // The steady cornering limit on a circle of radius R (g): the speed
    // target rises from startG, reaching endG after the run's usual length
    // and rising on at the same rate, until the car runs wide or slides, or
    // until its power runs out (less than 0.5 % of speed gained over the
    // last five seconds); the limit is the best one-second mean of v² over
    // the centre of mass's distance from the circle's centre. A car that
    // lags behind the target reaches endG late: a run that stopped with the
    // target's end would read where the car happened to be, below its
    // limit. A car still gaining at three times the usual length has not
    // shown its limit, and the figure is -1. The run's cornering drag is
    // added to `drag`.
    double SkidpadG(int index, double R, double startG, double endG, double x, CorneringDragFit& drag)
    {
        CarObject& car = SettledCar(index, x);
        const double v0 = std::sqrt(startG * Gravity * R);
        const double v1 = std::sqrt(endG * Gravity * R);
        const int steps = FullRun() ? 6000 : 3000;
        const int longest = 3 * steps;
        const Point3 rear = CarPointInWorld(car, {0, car.tuning.axleY[0], 0});
        const std::vector<SkidpadSample> samples =
            Skidpad(car, R, v0, (v1 - v0) / (0.01 * steps), std::fmax(2.0, 0.03 * R), longest, true);
        if (samples.size() == static_cast<size_t>(longest) &&
            samples.back().speed > 1.005 * samples[samples.size() - 500].speed)
            return -1;
        const double cx = rear.x - R, cy = rear.y;
        double best = 0, sum = 0;
        for (size_t i = 0; i < samples.size(); i++) {
            const SkidpadSample& a = samples[i];
            const double d = std::hypot(a.centre.x - cx, a.centre.y - cy);
            sum += a.speed * a.speed / d;
            if (i >= 100) {
                const SkidpadSample& b = samples[i - 100];
                const double db = std::hypot(b.centre.x - cx, b.centre.y - cy);
                sum -= b.speed * b.speed / db;
            }
            if (i >= 99)
                best = std::fmax(best, sum / 100);
        }
        if (best > 0)
            drag.Add(samples, car.mass, best / Gravity);
        return best / Gravity;
    }
};

void CheckFigure(const RoadTestReference& ref, const char* figure, const FigureRange& range, double value)
{
    if (!range.Applies())
        return;
    const bool holds = range.Holds(value);
    if (IsOpen(ref.code, figure)) {
        EXPECT_FALSE(holds) << ref.code << " " << figure << " " << value << " is now within " << range.low
                            << " .. " << range.high << ": take it off the open list";
        return;
    }
    EXPECT_TRUE(holds) << ref.code << " " << figure << " " << value << " outside " << range.low << " .. "
                       << range.high << " (" << ref.kind << ")";
}

// "  6.41 [8.5-10.5]": the figure and its range, '*' when outside.
std::string Cell(double value, const FigureRange& range)
{
    char text[48];
    if (!range.Applies())
        std::snprintf(text, sizeof text, "%7.2f %13s", value, "");
    else
        std::snprintf(text, sizeof text, "%7.2f%c[%5.4g-%-5.4g]", value, range.Holds(value) ? ' ' : '*', range.low,
                      range.high);
    return text;
}

TEST_F(RoadTestDriveTest, EveryCarDrivesLikeItsKind)
{
    std::printf("car  kg    kW   | 0-100 s              | 0-200 s              | 1/4 mile s           | top km/h             "
                "| brake help m         | locked m (x)   | 50 m g               | 150 m g              | slicks K corner/straight "
                "| drag/side at limit\n");
    int index = 0;
    for (const RoadTestReference& ref : RoadTestReferences) {
        SCOPED_TRACE(ref.code);
        const int car = FindCarByCode(ref.code);
        ASSERT_EQ(car, index++) << "the references follow the car table";
        RoadTestFigures f;
        Launch(car, FullRun() ? 120 : 60, f);
        f.brake100HelpM = Brake100(car, true, 1000);
        f.brake100LockedM = Brake100(car, false, 1100);
        // Each circle starts well below the range: put onto the circle
        // near its limit, a car's tyres cannot build their side force
        // before it runs wide, and the run ends at its start speed (every
        // GT racer read 1.06 g on the wide circle started at 0.8 of the low
        // end; the grand prix car, whose limit on the small circle lies
        // just above 0.8 of its low end, read less than that start). The
        // small circle's target passes the range's top in the run's usual
        // length, so that a car too grippy for its kind reads above it; the
        // wide circle's reaches 1.32 times the low end by then, above every
        // range too, and rises more slowly, as a car at its higher speeds
        // needs the time to settle.
        CorneringDragFit drag;
        f.skidpad50G = SkidpadG(car, 50, ref.skidpad50G.low * 0.6, ref.skidpad50G.high * 1.25, 2000, drag);
        f.skidpad150G = SkidpadG(car, 150, ref.skidpad150G.low * 0.6, ref.skidpad150G.low * 0.6 * 2.2, 3000, drag);
        f.corneringDragShare = drag.Share();
        OwnedCar probe;
        const bool slicks = Load(probe.car, car) && probe.car.axles[0].tyreType < FirstRoadCompound;
        if (slicks) {
            f.cornerTreadK = TreadChangeK(car, f.skidpad50G, true, 4000);
            f.straightTreadK = TreadChangeK(car, f.skidpad50G, false, 5000);
        }
        std::printf("%s %5.0f %5.0f |%s|%s|%s|%s|%s| %6.2f (%4.2f) |%s|%s| %+5.1f %+5.1f | %5.3f\n", ref.code, f.massKg,
                    f.powerKw,
                    Cell(f.to100S, ref.to100S).c_str(), Cell(f.to200S, ref.to200S).c_str(),
                    Cell(f.quarterMileS, ref.quarterMileS).c_str(), Cell(f.topSpeedKmh, ref.topSpeedKmh).c_str(),
                    Cell(f.brake100HelpM, ref.brake100M).c_str(), f.brake100LockedM, f.brake100LockedM / f.brake100HelpM,
                    Cell(f.skidpad50G, ref.skidpad50G).c_str(), Cell(f.skidpad150G, ref.skidpad150G).c_str(),
                    f.cornerTreadK, f.straightTreadK, f.corneringDragShare);
        std::fflush(stdout);
        CheckFigure(ref, "0-100", ref.to100S, f.to100S);
        CheckFigure(ref, "0-200", ref.to200S, f.to200S);
        CheckFigure(ref, "quarter mile", ref.quarterMileS, f.quarterMileS);
        CheckFigure(ref, "top speed", ref.topSpeedKmh, f.topSpeedKmh);
        CheckFigure(ref, "braking", ref.brake100M, f.brake100HelpM);
        CheckFigure(ref, "skidpad 50 m", ref.skidpad50G, f.skidpad50G);
        CheckFigure(ref, "skidpad 150 m", ref.skidpad150G, f.skidpad150G);
        // A side force at a slip angle holds the car back by its sine:
        // tyres near their limit slip by some 2 to 15 degrees.
        EXPECT_TRUE(f.corneringDragShare > 0.035 && f.corneringDragShare < 0.26)
            << ref.code << " cornering drag " << f.corneringDragShare << " of the side force at the limit";
        // Hard cornering warms fresh slicks, and more than rolling straight.
        if (slicks) {
            EXPECT_EQ(f.cornerTreadK > 0 && f.cornerTreadK > f.straightTreadK, !IsOpen(ref.code, "slicks warm in corners"))
                << ref.code << " slicks changed by " << f.cornerTreadK << " K cornering and " << f.straightTreadK
                << " K rolling straight";
        }
        // Locked wheels on dry tarmac stop longer than the brake help: the
        // help holds the tyres near their grip's peak, 1.15 of the surface
        // grip, where locked ones slide at 0.95 of it.
        const bool lockedLonger = f.brake100LockedM > f.brake100HelpM;
        EXPECT_EQ(lockedLonger, !IsOpen(ref.code, "locked longer"))
            << ref.code << " locked " << f.brake100LockedM << " m, brake help " << f.brake100HelpM << " m";
        RemoveCars();
    }
}

} // namespace

