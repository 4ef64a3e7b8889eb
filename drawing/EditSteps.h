#pragma once
// One step of a direction-scanning edit (commands 105 to 114): what an arrow key does to the
// element in progress or to one action of the active object, with the limits that refuse it.
#include "frame/DrawingAction.h"

#include <cstdint>

namespace velpo {

// Full turn of the arc angles: 360 degrees with the degree of 3.14159265 / 180, in single
// precision, the precision in which the angle steps compare against it.
constexpr double DegreeToRadian = 3.14159265 / 180.0;
constexpr float FullTurn = float(360.0 * DegreeToRadian);

// The record an edit step works on: the first fifteen fields of a DrawingAction.
struct WorkRecord {
    std::int32_t TipoAzione = 0;
    std::int32_t XInizio = 0;
    std::int32_t YInizio = 0;
    std::int32_t XFine = 0;
    std::int32_t YFine = 0;
    std::int32_t ColLinea = 0;
    std::int32_t ColZona = 0;
    std::int32_t FlagPienoVuoto = 0;
    std::int32_t SpessLinea = 0;
    float XCentro = 0;
    float YCentro = 0;
    float RadIniz = 0;
    float RadFine = 0;
    float RaggioVert = 0;
    float RaggioOriz = 0;

    bool operator==(const WorkRecord&) const = default;
};

// The first fifteen fields of an action.
WorkRecord toWorkRecord(const DrawingAction& a);
// Fields 2 to 15 back into the action; its kind and its text fields are left as they are.
void storeWorkRecord(const WorkRecord& w, DrawingAction& a);

// What a step reads besides the record and the program-wide steps, bounds and saved box
// (MoveStep, AngleStep, ResizeFactorStep, ObjectMin/Max, SavedBounds*, ObjectHalfWidth/Height).
struct EditContext {
    int modifyButton = 0;  // the edit command in progress, 105 to 114
    int editKeyCode = 0;   // 37 Left, 38 Up, 39 Right, 40 Down; any other key does nothing
    bool objectMode = false;  // the record is an action of the active object: the object rules apply
    float canvasWidth = 14144;
    float canvasHeight = 10000;
    // The window's memory of the last object step refused by 111, 112 or 113 (its key code, 0
    // none). Read and written by object steps of those commands only.
    std::int16_t& refusedKeyCode;
    // A tenth of the selected object's width and height: the smallest extent a resize keeps.
    std::int32_t objectStepX = 0;
    std::int32_t objectStepY = 0;
};

// Applies one step of context.modifyButton in the direction of context.editKeyCode to the
// record. A refused step beeps and leaves the record as it was; a refused object step of 111,
// 112 or 113 also remembers its key in refusedKeyCode, so that the same key is refused at once
// until a step with another key. Object steps of 111, 112 and 113 recompute the object's bounds
// (with BoundsIncludeArcAxes = 1) from ActiveObjectActions as they stand before testing their
// limits. Command 114 moves only the point of a fill record: any other kind stays unchanged.
// A 32-bit integer result that does not fit raises the overflow error (6) and leaves the record
// unchanged.
void ApplyEditStep(WorkRecord& record, EditContext& context);

}  // namespace velpo
