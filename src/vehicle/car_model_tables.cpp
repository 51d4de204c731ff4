// The car model tables that follow a car's body model in its car data.
#include "vehicle/services.h"

// Frees only the records this class adds; the pair table part is left to the base class
// destructor, which runs next.
CarModelTables::~CarModelTables()
{
    delete[] records;
}

// Leaves the tables empty but usable, so they can be read into again, and a later Free or the
// destructor deletes a null pointer.
void CarModelTables::Free()
{
    FloatPairTable::Free();
    delete[] records;
    records = nullptr;
    recordCount = 0;
    grid = {};
}

int ReadCarModelTables(CarModelTables& tables, DataFile& reader, int /*version*/)
{
    tables.Free();
    if (!ReadFloatPairTable(tables, reader) || !ReadCellGrid(tables.grid, reader)) {
        tables.Free();
        LogLine("ReadCarModelTables : bad pair table or grid");
        return 0;
    }
    int count = ReadInt(reader);
    // A record is four shorts, 8 bytes, so 100 records need 800 bytes; this is checked before
    // anything is allocated for them.
    if (count > MaxCarModelRecords || reader.Overran() || !DataFileHolds(reader, count, 8)) {
        tables.Free();
        LogPrintf("ReadCarModelTables : bad record count %d", count);
        return 0;
    }
    tables.records = new int32_t[count > 0 ? count : 1][4];
    tables.recordCount = count;
    for (int i = 0; i < count; i++)
        for (int j = 0; j < 4; j++)
            tables.records[i][j] = ReadShort(reader);
    if (reader.Overran()) {
        tables.Free();
        LogLine("ReadCarModelTables : tables end early");
        return 0;
    }
    return 1;
}

// Keeps the order ReadCarModelTables expects: pair table, grid, count, records. The 32-bit values
// go out as shorts, the width they were read with.
void WriteCarModelTables(const CarModelTables& tables, DataFile& writer)
{
    WriteFloatPairTable(tables, writer);
    WriteCellGrid(tables.grid, writer);
    WriteInt(writer, tables.recordCount);
    for (int i = 0; i < tables.recordCount; i++)
        for (int j = 0; j < 4; j++)
            WriteShort(writer, tables.records[i][j]);
}
