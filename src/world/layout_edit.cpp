// The layout editor's edit actions and the picking of the item under the
// pointer: each action checks what it may do and answers the layout edits
// to send, never changing the world itself.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "world/layout_edit.h"
#include "world/local.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// A small object is met by a pick within this radius, so that a chalk
// line or a flat marker can be clicked at all; no larger, so that a ray
// aimed past a near cone at a far one meets the far one (m).
constexpr float MinPickRadius = 0.25f, MinMarkerPickRadius = 1.0f;

const char* const InvalidPosition = "invalid position";

void AddEdit(LayoutEditRequest& request, int action, const LayoutObjectRecord& record)
{
    LayoutEditOrder& order = request.edits[request.editCount++];
    order.action = action;
    order.record = record;
}

void Notice(LayoutEditRequest& request, const char* text) { CopyFixedString(request.notice, text, sizeof request.notice); }

void RefusePair(LayoutEditRequest& request, const char* first)
{
    request.pair[0] = first;
    request.pair[1] = InvalidPosition;
}

int ObjectLimitReached(const World& world)
{
    return LayoutObjectCount(world) >= MaxLayoutObjects || int(world.objects.size()) >= MaxWorldObjects;
}

// 1 when the record can be set on the ground.
int StandsOnGround(const World& world, const LayoutObjectRecord& record)
{
    FixedVector position;
    float height, heading, pitch, roll;
    return UnpackLayoutObject(world, record, position, height, heading, pitch, roll);
}

int HalfWidthOf(const LayoutEditorState& editor) { return std::clamp(int(std::lround(editor.checkpointWidth / 2)), 0, 15); }

// The distance along the ray to where it meets the sphere, or -1.
float RayMeetsSphere(const FixedVector& origin, const Vec3& direction, const FixedVector& centre, float radius)
{
    const float cx = FixedToMetres(centre.x - origin.x), cy = FixedToMetres(centre.y - origin.y),
                cz = FixedToMetres(centre.z - origin.z);
    const float along = cx * direction.x + cy * direction.y + cz * direction.z;
    const float across = cx * cx + cy * cy + cz * cz - along * along;
    const float r2 = radius * radius;
    if (across > r2)
        return -1;
    const float t = along - std::sqrt(r2 - across);
    return t >= 0 ? t : along >= 0 ? 0 : -1;
}

} // namespace

const char* RouteMarkerName(int routeIndex)
{
    static const char* const Names[] = {"start position", "finish line", "1st checkpoint", "2nd checkpoint",
                                        "3rd checkpoint"};
    return routeIndex >= RouteIndexStart && routeIndex <= RouteIndexLastCheckpoint ? Names[routeIndex - 1] : "";
}

const char* SharedModelName(const World& world, int kind)
{
    if (kind < 0 || kind >= int(world.sharedModels.size()))
        return "";
    const SharedModel& shared = world.sharedModels[size_t(kind)];
    if (shared.kind == 0 && shared.model)
        return shared.model->name;
    if (shared.kind == 1 && shared.shape)
        return shared.shape->name;
    return "";
}

int LayoutKindTab(const World& world, int kind)
{
    const char* name = SharedModelName(world, kind);
    static const char* const Prefixes[3] = {"chalk", "cone", "tyre"};
    for (int tab = 0; tab < 3; tab++)
        if (StartsWithNoCase(name, Prefixes[tab]))
            return tab;
    return LayoutTabObjects;
}

int LayoutObjectCount(const World& world) { return world.layoutObjectCount; }

SolidObject* LayoutObjectAt(World& world, int index)
{
    if (index < 0 || index >= LayoutObjectCount(world))
        return nullptr;
    return static_cast<SolidObject*>(world.objects[size_t(FirstLayoutObject(world) + index)]);
}

LayoutObjectRecord MakeCursorRecord(const LayoutEditorState& editor, int type, const FixedVector& cursor)
{
    LayoutObjectRecord record;
    record.x = static_cast<int16_t>(cursor.x.raw >> 12);
    record.y = static_cast<int16_t>(cursor.y.raw >> 12);
    record.z = static_cast<int8_t>(std::clamp(cursor.z.raw >> 14, -128, 127));
    record.heading = LayoutHeadingByte(editor.placementHeading);
    const int halfWidth = HalfWidthOf(editor);
    if (type == CursorPlainObject) {
        record.kind = static_cast<uint8_t>(editor.selectedKind);
    } else if (type == CursorStart) {
        record.flags = LayoutFlagMarker;
    } else if (type <= CursorLastCheckpoint) {
        record.flags = static_cast<uint8_t>(LayoutFlagMarker | halfWidth << LayoutSizeShift | (type - CursorFinish));
    } else {
        record.kind = LayoutKindCircle;
        record.flags = static_cast<uint8_t>(halfWidth << LayoutSizeShift);
        if (editor.selectedKind == CircleKindRestricted)
            record.flags |= static_cast<uint8_t>(LayoutFlagMarker | (editor.marshal & LayoutMarkerTypeMask));
        else
            record.heading = 0;  // a route checker's route index, set by its caller
    }
    return record;
}

LayoutEditRequest PlaceLayoutItem(LayoutEditorState& editor, const World& world, const FixedVector* cursor)
{
    LayoutEditRequest request;
    if (editor.tab == LayoutTabCircles) {
        if (LayoutState.circleCount >= MaxLayoutCircles) {
            Notice(request, "Can't add more circles");
            return request;
        }
        if (!cursor) {
            ClearLayoutSelection(editor);
            return request;
        }
        LayoutObjectRecord record = MakeCursorRecord(editor, CursorCircle, *cursor);
        if (editor.selectedKind != CircleKindRestricted)
            record.heading = static_cast<uint8_t>(CountRouteCheckers());
        AddEdit(request, LayoutEditAdd, record);
        editor.selectedItem = LayoutState.circleCount;
        return request;
    }
    if (editor.selectedKind < 0) {
        Notice(request, "No object type is selected");
        return request;
    }
    if (ObjectLimitReached(world)) {
        Notice(request, "Can't add more objects");
        return request;
    }
    if (!cursor) {
        ClearLayoutSelection(editor);
        return request;
    }
    const LayoutObjectRecord record = MakeCursorRecord(editor, CursorPlainObject, *cursor);
    if (!StandsOnGround(world, record)) {
        RefusePair(request, "Can't add :");
        return request;
    }
    AddEdit(request, LayoutEditAdd, record);
    editor.selectedItem = LayoutObjectCount(world);
    return request;
}

LayoutEditRequest MoveLayoutItem(LayoutEditorState& editor, const World& world, const FixedVector* cursor)
{
    LayoutEditRequest request;
    if (editor.tab == LayoutTabCircles) {
        if (editor.selectedItem < 0 || editor.selectedItem >= LayoutState.circleCount) {
            Notice(request, "No object is selected to move");
            ClearLayoutSelection(editor);
            return request;
        }
        // Where no ground is picked the circle stays where it is: it would
        // leave and never come back.
        if (!cursor) {
            RefusePair(request, "Can't move :");
            return request;
        }
        const LayoutObjectRecord old = LayoutState.circles[size_t(editor.selectedItem)].record;
        AddEdit(request, LayoutEditDelete, old);
        LayoutObjectRecord record = MakeCursorRecord(editor, CursorCircle, *cursor);
        if (!(old.flags & LayoutFlagMarker))
            record.heading = old.heading;
        AddEdit(request, LayoutEditAdd, record);
        editor.selectedItem = LayoutState.circleCount - 1;
        return request;
    }
    SolidObject* object = LayoutObjectAt(const_cast<World&>(world), editor.selectedItem);
    if (!object) {
        Notice(request, "No object is selected to move");
        ClearLayoutSelection(editor);
        return request;
    }
    LayoutObjectRecord old;
    PackLayoutObject(old, *object);
    const int routeIndex = GetRouteMarkerIndex(*object);
    LayoutObjectRecord record;
    if (cursor) {
        LayoutEditorState same = editor;
        same.selectedKind = old.kind;
        record = MakeCursorRecord(same, routeIndex == RouteIndexNone ? CursorPlainObject : routeIndex, *cursor);
    }
    if (!cursor || !StandsOnGround(world, record)) {
        RefusePair(request, "Can't move :");
        return request;
    }
    AddEdit(request, LayoutEditDelete, old);
    AddEdit(request, LayoutEditAdd, record);
    editor.selectedItem = LayoutObjectCount(world) - 1;
    return request;
}

LayoutEditRequest DeleteLayoutItem(LayoutEditorState& editor, const World& world)
{
    LayoutEditRequest request;
    const bool circles = editor.tab == LayoutTabCircles;
    const SolidObject* object = circles ? nullptr : LayoutObjectAt(const_cast<World&>(world), editor.selectedItem);
    if (circles ? editor.selectedItem < 0 || editor.selectedItem >= LayoutState.circleCount : object == nullptr) {
        Notice(request, "No object is selected to delete");
        return request;
    }
    LayoutObjectRecord record;
    if (circles)
        record = LayoutState.circles[size_t(editor.selectedItem)].record;
    else
        PackLayoutObject(record, *object);
    AddEdit(request, LayoutEditDelete, record);
    ClearLayoutSelection(editor);
    return request;
}

LayoutEditRequest PlaceRouteMarker(LayoutEditorState& editor, const World& world, int routeIndex,
                                   const FixedVector* cursor)
{
    LayoutEditRequest request;
    if (editor.tab == LayoutTabCircles || routeIndex < RouteIndexStart || routeIndex > RouteIndexLastCheckpoint)
        return request;
    editor.selectedKind = -1;
    if (RouteMarkerExists(world, routeIndex)) {
        std::snprintf(request.notice, sizeof request.notice, "A %s has already been created",
                      RouteMarkerName(routeIndex));
        return request;
    }
    if (ObjectLimitReached(world)) {
        Notice(request, "Can't add more objects");
        return request;
    }
    if (cursor) {
        AddEdit(request, LayoutEditAdd, MakeCursorRecord(editor, routeIndex, *cursor));
        editor.selectedItem = LayoutObjectCount(world);
    } else {
        ClearLayoutSelection(editor);
    }
    request.laps = 1;
    return request;
}

LayoutEditRequest SetRouteIndex(LayoutEditorState& editor, const char* text)
{
    LayoutEditRequest request;
    if (editor.tab != LayoutTabCircles || editor.selectedItem < 0 || editor.selectedItem >= LayoutState.circleCount)
        return request;
    const LayoutObjectRecord old = LayoutState.circles[size_t(editor.selectedItem)].record;
    if (old.flags & LayoutFlagMarker)
        return request;
    const int index = ParseInt(text);
    const int highest = CountRouteCheckers() - 1;
    if (index < 0 || index > highest) {
        std::snprintf(request.notice, sizeof request.notice, "Index must be between 0 and %d", highest);
        return request;
    }
    if (index == old.heading)
        return request;
    LayoutObjectRecord record = old;
    record.heading = static_cast<uint8_t>(index);
    AddEdit(request, LayoutEditDelete, old);
    AddEdit(request, LayoutEditAdd, record);
    editor.selectedItem = LayoutState.circleCount - 1;
    return request;
}

LayoutEditRequest ChangeLayoutLaps(int up, int laps, int guestConnecting)
{
    LayoutEditRequest request;
    if (guestConnecting) {
        Notice(request, "Please wait - a guest is connecting");
        return request;
    }
    if (up && laps < MaxLayoutLaps)
        request.laps = laps + 1;
    else if (!up && laps > 1)
        request.laps = laps - 1;
    return request;
}

void SelectLayoutObject(LayoutEditorState& editor, World& world, int index)
{
    const SolidObject* object = LayoutObjectAt(world, index);
    if (!object || index == editor.selectedItem) {
        ClearLayoutSelection(editor);
        return;
    }
    editor.selectedItem = index;
    editor.selectedKind = object->model;
    editor.placementHeading = object->heading;
    const int routeIndex = GetRouteMarkerIndex(*object);
    if (routeIndex == RouteIndexNone)
        editor.tab = LayoutKindTab(world, object->model);
    else if (routeIndex >= RouteIndexFinish)
        editor.checkpointWidth = std::max(MinCheckpointWidth, 2.0f * float(object->variantB));
}

void SelectCircle(LayoutEditorState& editor, int index)
{
    if (index < 0 || index >= LayoutState.circleCount || index == editor.selectedItem) {
        ClearLayoutSelection(editor);
        return;
    }
    const LayoutObjectRecord& record = LayoutState.circles[size_t(index)].record;
    editor.selectedItem = index;
    const bool restricted = record.flags & LayoutFlagMarker;
    editor.selectedKind = restricted ? CircleKindRestricted : CircleKindChecker;
    editor.checkpointWidth = std::max(MinCheckpointWidth, 2.0f * float(record.flags >> LayoutSizeShift & LayoutSizeMask));
    if (restricted) {
        editor.marshal = record.flags & LayoutMarkerTypeMask;
        editor.placementHeading = LayoutHeadingFromByte(record.heading);
    }
}

void ClearLayoutSelection(LayoutEditorState& editor)
{
    editor.selectedItem = -1;
}

void TurnPlacementHeading(LayoutEditorState& editor, float angle)
{
    float heading = editor.placementHeading + std::clamp(angle, -Pi, Pi);
    if (heading > Pi)
        heading -= 2 * Pi;
    else if (heading < -Pi)
        heading += 2 * Pi;
    editor.placementHeading = heading;
}

void WidenCheckpoint(LayoutEditorState& editor, float metres)
{
    editor.checkpointWidth = std::clamp(editor.checkpointWidth + std::clamp(metres, -1.0f, 1.0f), MinCheckpointWidth,
                                        MaxCheckpointWidth);
}

void ChooseLayoutTab(LayoutEditorState& editor, int tab)
{
    editor.tab = (tab % LayoutTabCount + LayoutTabCount) % LayoutTabCount;
    editor.selectedKind = editor.tab == LayoutTabCircles ? CircleKindRestricted : -1;
    ClearLayoutSelection(editor);
}

int PickLayoutObject(World& world, const FixedVector& origin, const Vec3& direction)
{
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < LayoutObjectCount(world); i++) {
        const SolidObject& object = *LayoutObjectAt(world, i);
        FixedVector centre = object.centre;
        float radius = FixedToMetres(Fixed(object.radius));
        if (GetRouteMarkerIndex(object) != RouteIndexNone) {
            centre = {object.x, object.y, FixedFromMetres(object.height)};
            radius = std::max(MinMarkerPickRadius, float(object.variantB));
        }
        const float distance = RayMeetsSphere(origin, direction, centre, std::max(radius, MinPickRadius));
        if (distance >= 0 && (best < 0 || distance < bestDistance)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int PickLayoutCircle(const FixedVector& origin, const Vec3& direction)
{
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < LayoutState.circleCount; i++) {
        const LayoutCircle& circle = LayoutState.circles[size_t(i)];
        if (std::fabs(direction.z) < 1e-6f)
            continue;
        const float t = FixedToMetres(circle.position.z - origin.z) / direction.z;
        if (t < 0)
            continue;
        const float dx = FixedToMetres(origin.x - circle.position.x) + direction.x * t;
        const float dy = FixedToMetres(origin.y - circle.position.y) + direction.y * t;
        const float radius = float(circle.record.flags >> LayoutSizeShift & LayoutSizeMask);
        if (dx * dx + dy * dy <= radius * radius && (best < 0 || t < bestDistance)) {
            best = i;
            bestDistance = t;
        }
    }
    return best;
}
