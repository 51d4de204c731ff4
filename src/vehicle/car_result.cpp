// The finishing marks of a car and its status tag.
#include "vehicle/services.h"

#include <cstring>

// Writes finishing marks and a short tag into a car's race result; the disqualified and finished
// texts both go through SetCarStatusTag, which stores the code page with them.
void SetCarStatusTag(CarObject& car, int codePage, const char* text)
{
    car.race.result.tagCodePage = codePage;
    CopyFixedString(car.race.result.tag, text, CarStatusTagSize);
}

void ClearCarName(CarObject& car) { std::memset(car.race.result.tag, 0, CarStatusTagSize); }

void SetCarDisqualified(CarObject& car, int codePage) { SetCarStatusTag(car, codePage, GetText(TX_3a_dsqulcap)); }

void SetCarFinished(CarObject& car, int codePage)
{
    car.race.result.finished = 1;
    // A tag already set, such as a disqualification, stays.
    if (car.race.result.tag[0] == 0)
        SetCarStatusTag(car, codePage, GetText(TX_3a_cpfinish));
}

void SetCarClassified(CarObject& car) { car.race.result.classified = 1; }
