// The training lessons: the lesson list, a lesson file, a text, a picture
// and, where the lesson drives a course of its own, a layout for each
// lesson, in "data\training". The courses are laid along the loaded site's
// own route (cones beside the road, the start, checkpoints and finish across
// it) through the game's layout code; each picture is a map of the course
// drawn from the route and written with the platform's JPEG writer; the
// target times of a circuit lesson come from the AI knowledge of its car.
// Everything is read back through the game's readers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builder.h"
#include "course_records.h"
#include "core/services.h"
#include "platform/files.h"
#include "platform/gfx_texture_file.h"
#include "session/services.h"
#include "site_content.h"
#include "world/services.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// How a lesson's course is marked out on its route.
enum class Course {
    None,         // the configuration's own grid and finish
    TimedLap,     // one lap: start, three checkpoints, finish, cones
    StoppingZone, // start and one checkpoint; the lesson gives its finish
    FreeArea,     // a start position and a ring of cones
};

// One lesson as the builder writes it.
struct LessonDesign {
    const char* name;   // file name, also the layout's and picture's
    const char* title;
    uint8_t difficulty;
    uint8_t kind;
    const char* site;
    uint8_t configuration;
    const char* car;
    Course course;
    uint8_t pitStopSeconds;
    float checkpointSpeed;  // m/s, stopping exercises
    // Standards: fixed hundredths for a stopping exercise; for courses,
    // the average speeds (m/s) the three standards ask for.
    int32_t stopTimes[3];
    float courseSpeeds[3];
    const char* objective;
    const char* purpose;
    const char* tips;
};

const LessonDesign Lessons[] = {
    {"cones", "Round the cones", LessonEasy, LessonTimedCourse, "Autocross", 1, "WQ SPORT", Course::TimedLap, 0, 0,
     {}, {24.0f, 20.0f, 15.0f},
     "Drive once round the course marked out by the cones, through the three checkpoints and over the finish line.",
     "To learn how the car answers the steering and the pedals at moderate speed, and to keep it between the cones.",
     "Look well ahead, towards where you want the car to go.\nSqueeze the throttle gently out of the turns: "
     "a light car still spins its wheels when asked too much.\nEach cone you hit costs two seconds."},
    {"brake", "Stopping", LessonEasy, LessonStopping, "Autocross", 4, "WQ SPORT", Course::StoppingZone, 0, 20.0f,
     {260, 320, 420}, {},
     "Drive through the checkpoint at 72 km/h or faster, then stop the car as quickly as you can.",
     "To learn how hard the car can brake before the wheels lock, and how far it travels before it stops.",
     "Brake firmly straight after the checkpoint.\nIf the wheels lock the car slides further: ease the pedal until "
     "they turn again.\nKeep the steering straight while braking hard."},
    {"skidpad", "Skid pad", LessonEasy, LessonFreeDrive, "Autocross", 3, "WQ SPORT", Course::FreeArea, 0, 0, {}, {},
     "Drive round the skid pad as long as you like and feel the car slide.",
     "To find the limit of grip of the tyres in a steady turn, and to catch the car when it begins to slide.",
     "Turn in at a gentle speed and add throttle slowly.\nWhen the front slides wide, lift off a little.\nWhen the "
     "rear steps out, steer into the slide and stay calm on the throttle.\nPress Esc when you have had enough."},
    {"slalom", "Slalom", LessonMedium, LessonTimedCourse, "Autocross", 2, "SN4", Course::TimedLap, 0, 0, {},
     {22.0f, 18.5f, 14.0f},
     "Drive once round the slalom course through the three checkpoints and over the finish line.",
     "To move the car quickly from one turn into the next and keep its weight under control.",
     "Smooth hands: the car follows the steering more slowly than you think.\nBrake before the bends, not in them."
     "\nEach cone you hit costs two seconds."},
    {"valley", "A lap of the valley", LessonMedium, LessonTimedCourse, "Hollowmere", 1, "VO GT", Course::None, 0, 0,
     {}, {},
     "Drive one lap of Hollowmere Valley from a standing start.",
     "To learn a real circuit: where to brake, where to turn in and how much speed each corner takes.",
     "The esses down to the stream are faster than they look.\nBrake in a straight line before the last right hander."
     "\nRunning wide onto the grass costs more time than braking a little early."},
    {"pitstop", "Pit stop", LessonHard, LessonTimedCourse, "Brennick", 1, "VO GT", Course::None, 5, 0, {}, {},
     "Drive one lap of the Brennick club circuit and make a pit stop of at least 5 seconds on the way.",
     "To learn the way into and out of the pit lane and to keep to its speed limit.",
     "Slow down before the pit lane line: speeding in the pit lane fails the lesson.\nStop in your pit box and wait "
     "until the stop is over.\nRejoin the track with care."},
    {"race", "First race", LessonHard, LessonRace, "Brennick", 1, "VO GT", Course::None, 0, 0, {}, {},
     "Race against three drivers over one lap of the Brennick club circuit and finish in the first three.",
     "To race wheel to wheel: start well, find a way past and keep clear of the other cars.",
     "The start matters: do not move before the green light.\nAvoid touching the other cars, a collision fails the "
     "lesson.\nThe driver ahead brakes too: leave room."},
};

// Where the cones stand beside the course's centre line (m) and how far
// apart along it.
constexpr double ConeOffset = 4.5;
constexpr double ConeSpacing = 30.0;
// A gate's half width (m): wider than the course, so that no car misses it.
constexpr int GateHalfWidth = 7;
// How far along its route (m) a lesson's start stands, and, on a stopping
// exercise, its checkpoint.
constexpr double CourseStartDistance = 20.0;
constexpr double StoppingCheckpointDistance = 260.0;
// The seconds a standing start and a pit lane add to a circuit lap.
constexpr double StandingStartSeconds = 3.0;
constexpr double PitLaneSeconds = 25.0;
// The standards of a circuit lesson: the knowledge's lap and slower.
constexpr double CircuitStandardFactors[3] = {1.03, 1.10, 1.25};

constexpr int PictureWidth = 256, PictureHeight = 128;
constexpr int PictureQuality = 90;

// The layout's records of a course on the route.
std::vector<LayoutObjectRecord> CourseRecords(Course course, const std::vector<RoutePoint>& route)
{
    std::vector<LayoutObjectRecord> records;
    const double length = route.back().along;
    const size_t start = RouteNodeAt(route, CourseStartDistance);
    records.push_back(CourseStartMarker(route[start]));
    if (course == Course::TimedLap) {
        for (int checkpoint = 1; checkpoint <= 3; checkpoint++)
            records.push_back(CourseGateMarker(route[RouteNodeAt(route, length * checkpoint / 4)], checkpoint, GateHalfWidth));
        // The finish a little behind the start: the car meets it at the
        // end of its lap.
        records.push_back(CourseGateMarker(route[RouteNodeAt(route, CourseStartDistance - 10)], 0, GateHalfWidth));
    } else if (course == Course::StoppingZone) {
        records.push_back(CourseGateMarker(route[RouteNodeAt(route, StoppingCheckpointDistance)], 1, GateHalfWidth));
    }
    // Cones along the whole course, clear of the start and its gates.
    const double coneEnd = course == Course::StoppingZone ? StoppingCheckpointDistance + 120 : length - ConeSpacing;
    for (double along = CourseStartDistance + ConeSpacing; along < coneEnd; along += ConeSpacing) {
        const RoutePoint& p = route[RouteNodeAt(route, along)];
        if (course != Course::FreeArea)
            records.push_back(CourseCone(p, -1, ConeOffset));
        records.push_back(CourseCone(p, 1, ConeOffset));
    }
    return records;
}

int LayoutMarkerCount(const std::vector<LayoutObjectRecord>& records)
{
    int markers = 0;
    for (const LayoutObjectRecord& record : records)
        markers += record.kind == LayoutKindMarker ? 1 : 0;
    return markers;
}

// Lays the course into the loaded world, writes "data\training\<name>.lyt"
// through the game's layout writer and reads it back through the lesson
// layout reader: the same records, markers and route indexes come back.
int WriteCourseLayout(World& world, const char* name, const std::vector<LayoutObjectRecord>& records)
{
    SetLayoutLapCount(1);
    if (!PlaceCourseRecords(world, name, records))
        return 0;
    char path[96];
    std::snprintf(path, sizeof path, TrainingLayoutTemplate, name);
    DataFile writer;
    CreateDataFile(writer, nullptr, path, LayoutFileMagic, LayoutFileVersion);
    if (!writer.IsOpen())
        return BuilderFail("Could not create file : %s", path);
    WriteLayoutBody(world, writer);
    if (!CloseDataFile(writer))
        return BuilderFail("Could not write : %s", path);
    RemoveLayoutObjects(world);
    ResetLayoutRoute();
    if (!LoadTrainingLayout(world, name) || world.layoutObjectCount != int(records.size()))
        return BuilderFail("Lesson layout does not read back : %s", path);
    int markers = 0;
    for (int index = RouteIndexStart; index <= RouteIndexLastCheckpoint; index++)
        markers += RouteMarkerExists(world, index);
    if (markers != LayoutMarkerCount(records) || !RouteMarkerExists(world, RouteIndexStart))
        return BuilderFail("Lesson layout's markers do not read back : %s", path);
    RemoveLayoutObjects(world);
    ResetLayoutRoute();
    return 1;
}

// The course's map: grass, the route as a grey road, the cones in orange,
// the gates (or the circuit's finish node, -1 none) in white and the start
// in green, fitted into the picture.
platform::GfxImage CourseMap(const std::vector<RoutePoint>& route, const std::vector<LayoutObjectRecord>& records,
                             int finishNode)
{
    platform::GfxImage image;
    image.width = PictureWidth;
    image.height = PictureHeight;
    image.rgba.resize(size_t(PictureWidth) * PictureHeight * 4);
    for (int y = 0; y < PictureHeight; y++)
        for (int x = 0; x < PictureWidth; x++) {
            uint8_t* c = &image.rgba[(size_t(y) * PictureWidth + x) * 4];
            const int shade = ((x / 16 + y / 16) & 1) * 6;
            c[0] = uint8_t(52 + shade), c[1] = uint8_t(104 + shade), c[2] = uint8_t(44 + shade), c[3] = 255;
        }
    double minX = route[0].x, maxX = minX, minY = route[0].y, maxY = minY;
    for (const RoutePoint& p : route) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    constexpr int Margin = 10;
    const double scale = std::min((PictureWidth - 2 * Margin) / std::max(maxX - minX, 1.0),
                                  (PictureHeight - 2 * Margin) / std::max(maxY - minY, 1.0));
    const double offsetX = (PictureWidth - (maxX - minX) * scale) / 2, offsetY = (PictureHeight - (maxY - minY) * scale) / 2;
    // North up: y grows upwards in the world and downwards in the picture.
    const auto dot = [&](double wx, double wy, int radius, uint8_t r, uint8_t g, uint8_t b) {
        const int cx = int(std::lround(offsetX + (wx - minX) * scale));
        const int cy = int(std::lround(PictureHeight - offsetY - (wy - minY) * scale));
        for (int y = cy - radius; y <= cy + radius; y++)
            for (int x = cx - radius; x <= cx + radius; x++) {
                if (x < 0 || y < 0 || x >= PictureWidth || y >= PictureHeight ||
                    (x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius)
                    continue;
                uint8_t* c = &image.rgba[(size_t(y) * PictureWidth + x) * 4];
                c[0] = r, c[1] = g, c[2] = b;
            }
    };
    for (const RoutePoint& p : route)
        dot(p.x, p.y, 3, 96, 96, 100);
    // A circuit's own finish line, where a course of its own has none.
    if (records.empty() && finishNode >= 0 && size_t(finishNode) < route.size())
        dot(route[size_t(finishNode)].x, route[size_t(finishNode)].y, 3, 250, 250, 250);
    for (const LayoutObjectRecord& record : records) {
        const double x = record.x / 16.0, y = record.y / 16.0;
        if (record.kind != LayoutKindMarker)
            dot(x, y, 1, 255, 140, 0);
        else if ((record.flags >> LayoutSizeShift & LayoutSizeMask) == 0)
            dot(x, y, 3, 40, 220, 40);
        else
            dot(x, y, 3, 250, 250, 250);
    }
    return image;
}

// Writes "data\training\<name>.jpg" and decodes it again.
int WriteLessonPicture(const char* name, const platform::GfxImage& image)
{
    char path[96];
    std::snprintf(path, sizeof path, LessonPictureTemplate, name);
    return WriteCheckedJpeg(path, image, PictureQuality);
}

// The lesson's text: its title after an at sign, then the objective, the
// purpose and the tips, each ended by a line that begins with a backslash.
// Line ends are CR LF, as the program's other texts have them.
int WriteLessonText(const LessonDesign& design)
{
    const std::string text = std::string("@") + design.title + "\n" + design.objective + "\n\\\n" + design.purpose +
                             "\n\\\n" + design.tips + "\n\\\n";
    const std::string bytes = platform::TextWithCrLf(text);
    char path[96];
    std::snprintf(path, sizeof path, "data\\training\\%s.txt", design.name);
    if (!platform::WriteWholeFile(path, bytes.data(), bytes.size()))
        return BuilderFail("Could not write : %s", path);
    return 1;
}

// The knowledge of the lesson's car on its configuration, which the AI
// drivers of a race need and which gives a circuit's target times.
int ReadLessonKnowledge(const LessonDesign& design, int site, const Path& path, AiKnowledge& knowledge)
{
    const int car = FindCarByName(design.car);
    if (car < 0)
        return BuilderFail("Lesson %s : unknown car %s", design.name, design.car);
    char name[KnowledgeFileNameSize];
    KnowledgeFileNameFor(name, SiteTable[site].code, design.configuration, 0, CarNameTable[car].code);
    if (!LoadKnowledge(knowledge, name, path.nodeCount) || knowledge.lapTime <= 0)
        return BuilderFail("Lesson %s : no AI knowledge %s", design.name, name);
    return 1;
}

int32_t Hundredths(double seconds) { return int32_t(std::lround(seconds * 100)); }

// The lesson's standards and limits.
int SetLessonTimes(const LessonDesign& design, int site, const Path& path, const std::vector<RoutePoint>& route,
                   Lesson& lesson)
{
    int32_t times[3] = {};
    if (design.kind == LessonStopping) {
        for (int i = 0; i < 3; i++)
            times[i] = design.stopTimes[i];
        // Time enough to reach the checkpoint and stop, with room to spare.
        lesson.stopTimeLimit = Hundredths(60);
    } else if (design.course == Course::TimedLap) {
        const double length = route.back().along;
        for (int i = 0; i < 3; i++)
            times[i] = Hundredths(StandingStartSeconds + length / design.courseSpeeds[i]);
    } else if (design.kind != LessonFreeDrive) {
        AiKnowledge knowledge;
        if (!ReadLessonKnowledge(design, site, path, knowledge))
            return 0;
        const double extra = StandingStartSeconds + (design.pitStopSeconds ? design.pitStopSeconds + PitLaneSeconds : 0);
        for (int i = 0; i < 3; i++)
            times[i] = Hundredths(knowledge.lapTime * CircuitStandardFactors[i] + extra);
        FreeKnowledge(knowledge);
    }
    lesson.time1 = times[0];
    lesson.time2 = times[1];
    lesson.time3 = design.kind == LessonFreeDrive ? FreeDriveTimeLimit : times[2];
    return 1;
}

bool SameLesson(const Lesson& a, const Lesson& b)
{
    return a.kind == b.kind && a.configuration == b.configuration && a.pitStopSeconds == b.pitStopSeconds &&
           a.time1 == b.time1 && a.time2 == b.time2 && a.time3 == b.time3 && a.stopTimeLimit == b.stopTimeLimit &&
           a.checkpointSpeed == b.checkpointSpeed && std::strcmp(a.car, b.car) == 0 &&
           std::strcmp(a.track, b.track) == 0 && std::strcmp(a.layout, b.layout) == 0 &&
           std::strcmp(a.picture, b.picture) == 0;
}

int BuildLesson(const LessonDesign& design)
{
    const int site = GetSiteIndex(design.site);
    if (site < 0)
        return BuilderFail("Lesson %s : unknown site %s", design.name, design.site);
    auto world = std::make_unique<World>();
    if (!LoadSiteConfiguration(*world, site, design.configuration, 0))
        return 0;
    const Path* path = world->currentPath;
    if (!path || path->nodeCount < 2) {
        FreeWorld(*world);
        return BuilderFail("Lesson %s : %s %d has no route", design.name, design.site, design.configuration);
    }
    const std::vector<RoutePoint> route = RoutePoints(*path);
    const int finishNode = GetPathFinishNode(*path);
    std::vector<LayoutObjectRecord> records;
    Lesson lesson;
    lesson.kind = design.kind;
    lesson.configuration = design.configuration;
    lesson.pitStopSeconds = design.pitStopSeconds;
    lesson.checkpointSpeed = design.checkpointSpeed;
    CopyFixedString(lesson.car, design.car, sizeof lesson.car);
    CopyFixedString(lesson.track, design.site, sizeof lesson.track);
    CopyFixedString(lesson.picture, design.name, sizeof lesson.picture);
    int built = SetLessonTimes(design, site, *path, route, lesson);
    if (built && design.course != Course::None) {
        CopyFixedString(lesson.layout, design.name, sizeof lesson.layout);
        records = CourseRecords(design.course, route);
        built = WriteCourseLayout(*world, design.name, records);
    }
    FreeWorld(*world);
    if (!built)
        return 0;
    if (!WriteLessonPicture(design.name, CourseMap(route, records, finishNode)) || !WriteLessonText(design))
        return 0;
    if (!WriteLessonFile(lesson, design.name))
        return BuilderFail("Could not write the lesson file : %s", design.name);
    Lesson back;
    if (!ReadLessonFile(back, design.name, LessonFileTemplate, nullptr) || !SameLesson(back, lesson))
        return BuilderFail("Lesson file does not read back : %s", design.name);
    return 1;
}

// The list in lesson order, read back with every title from its text.
int BuildLessonList()
{
    LessonList list;
    for (const LessonDesign& design : Lessons) {
        LessonEntry entry;
        CopyFixedString(entry.fileName, design.name, sizeof entry.fileName);
        entry.difficulty = design.difficulty;
        list.entries.push_back(entry);
    }
    if (!WriteLessonList(list))
        return BuilderFail("Could not write : %s", LessonListPath);
    LessonList back;
    LoadLessonList(back);
    bool same = back.Count() == list.Count();
    for (int i = 0; same && i < back.Count(); i++)
        same = std::strcmp(back.entries[size_t(i)].fileName, Lessons[i].name) == 0 &&
               std::strcmp(back.entries[size_t(i)].title, Lessons[i].title) == 0 &&
               back.entries[size_t(i)].difficulty == Lessons[i].difficulty;
    return same ? 1 : BuilderFail("Lesson list does not read back : %s", LessonListPath);
}

} // namespace

int BuildLessons()
{
    int built = 1;
    for (const LessonDesign& design : Lessons)
        if (built)
            built = BuildLesson(design);
    ResetWorldTables();
    return built && BuildLessonList();
}
