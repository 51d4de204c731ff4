// The function keys' message texts "data\misc\fkeys.msg".
#include <cstdio>

#include "session/local.h"

// Keeps the table of message texts for the function keys and fills it from built-in defaults, from
// a versioned file or one text at a time. Loading puts the defaults down first wherever the file
// may not supply every text, then reads the file's texts over them. Saving writes the whole table
// in index order as fixed-length fields, the same layout that reading takes.
char MutableMessageKeyTable[MessageKeyCount][MessageKeyLength] = {};
const char (&MessageKeyTable)[MessageKeyCount][MessageKeyLength] = MutableMessageKeyTable;

void SetMessageKey(int index, const char* text)
{
    if (index >= 0 && index < MessageKeyCount)
        CopyFixedString(MutableMessageKeyTable[index], text, MessageKeyLength);
}

namespace {

const char* const DefaultMessageKeys[DefaultMessageKeyCount] = {
    ":)", ":-)", "good pass", "good race", "", "", "", "",                    // F1..F8
    ":)", "", "hi", "bye", "", "", "/w pb", "/w wr",                           // Ctrl+F1..F8
    "/press up", "/press down", "/press left", "/press right",                 // Ctrl+F9..F12
    "", "", "", "/exit",                                                       // Alt+F1..F4
};

void CopyDefaultMessageKeys()
{
    for (int i = 0; i < DefaultMessageKeyCount; ++i)
        CopyFixedString(MutableMessageKeyTable[i], DefaultMessageKeys[i], MessageKeyLength);
}

// Texts a file of a version holds: all of them, or the first 16 or 20
// over the defaults.
int TextsOfVersion(int version)
{
    switch (version) {
    case 250: return MessageKeyCount;
    case 249: return 20;
    case 248: return 16;
    default: return 0;
    }
}

} // namespace

void SetDefaultMessageKeys()
{
    for (char* text : MutableMessageKeyTable)
        CopyFixedString(text, "", MessageKeyLength);
    CopyDefaultMessageKeys();
}

int ReadMessageKeys(DataFile& reader, int version)
{
    const int texts = TextsOfVersion(version);
    // An older file covers only the front of the table, so the defaults go in first and those
    // behind the file's texts survive. With version 248 the 16 texts replace indexes 0 to 15,
    // while index 16 keeps "/press up".
    if (texts != MessageKeyCount)
        CopyDefaultMessageKeys();
    // Checked before the first read, so a file that is too short never leaves the table half
    // replaced: it goes back to the defaults as a whole.
    if (!DataFileHolds(reader, texts, MessageKeyLength)) {
        LogPrintf("LoadMessageKeys : %d texts do not fit the file", texts);
        SetDefaultMessageKeys();
        return 0;
    }
    for (int i = 0; i < texts; ++i) {
        ReadBlock(reader, MutableMessageKeyTable[i], MessageKeyLength);
        // A field from the file may be filled to its last byte, so the end of the text is forced
        // here.
        MutableMessageKeyTable[i][MessageKeyLength - 1] = 0;
    }
    return 1;
}

void LoadMessageKeys()
{
    DataFile reader;
    int version = 0;
    LoadDataFile(reader, nullptr, MessageKeysPath, MessageKeysMagic, version, MessageKeysVersion, false);
    if (!reader.IsOpen() || version < OldestMessageKeysVersion) {
        CopyDefaultMessageKeys();
        return;
    }
    ReadMessageKeys(reader, version);
    CloseDataFile(reader);
}

void WriteMessageKeys(DataFile& writer)
{
    for (const char* text : MessageKeyTable)
        WriteFixedString(writer, text, MessageKeyLength);
}

void SetMessageKeyText(int index, const char* text)
{
    if (index < 0 || index >= MessageKeyCount)
        return;
    std::snprintf(MutableMessageKeyTable[index], MessageKeyLength, "%s", text);
}

int SaveMessageKeys()
{
    DataFile writer;
    CreateDataFile(writer, nullptr, MessageKeysPath, MessageKeysMagic, MessageKeysVersion);
    if (!writer.IsOpen())
        return 0;
    WriteMessageKeys(writer);
    return CloseDataFile(writer);
}
