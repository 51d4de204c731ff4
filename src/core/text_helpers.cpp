// Helpers for colour-coded and code-page-marked texts, bounded string
// copies, number parsing and race-time formatting.
#include "core/local.h"
#include "core/services.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "platform/check.h"

namespace {

// The caret letters of code pages 0 to 9.
constexpr const char* CodePageLetters = "LETBJCGHSK";
// The characters file names cannot hold, and their caret escape letters.
constexpr const char* FileNameSpecials = "\\/:*?\"<>|";
// Matched to FileNameSpecials by position, so both strings must keep the same length and order:
// '*' at index 3 gives 'a'.
constexpr const char* EscapeLetters = "dscaqtlrv";

// Two alternating buffers for PrepareColourText: a name of up to 23
// characters with its code-page marker and an end code fits with room.
constexpr int PreparedTextSize = 32;
// A marked text keeps at most this many copied bytes behind its marker.
constexpr int MarkedTextBytes = 24;
// Shared by PrepareColourText and PrepareColourTextEnd, so two results can be used together, but a
// third call to either overwrites the first.
std::array<std::array<char, PreparedTextSize>, 2> PreparedText{};
int PreparedTextNext = 0;

// Copies the text with "^8" turned into "^:" and a final caret dropped,
// writing at most capacity - 1 bytes and a zero; a pair that does not fit
// whole is left out. Returns the number of bytes written.
int CopyColourPairs(char* output, const char* text, int capacity)
{
    int length = 0;
    for (const char* c = text; *c;) {
        if (*c == '^') {
            if (!c[1])
                break;
            // A pair that does not fit ends the copy, even if a single character would still fit;
            // capacity - 1 keeps the last byte for the zero.
            if (length + 2 > capacity - 1)
                break;
            output[length++] = '^';
            // After this the end code from PrepareColourTextEnd is the only "^8" pair in the
            // result.
            output[length++] = c[1] == '8' ? ':' : c[1];
            c += 2;
        } else {
            if (length + 1 > capacity - 1)
                break;
            output[length++] = *c++;
        }
    }
    output[length] = '\0';
    return length;
}

// endCodeBytes is reserved only in the unmarked branch: 32 - 2 leaves 29 text bytes, then "^8" and
// the zero fill the buffer. The marked branch needs no reserve, as 2 + 24 + 2 + 1 is 29 bytes at
// most.
char* PrepareInto(const char* text, int endCodeBytes)
{
    char* output = PreparedText[static_cast<size_t>(PreparedTextNext)].data();
    PreparedTextNext ^= 1;
    if (NeedsCodePageMarker(text, GetInterfaceHooks().textCodePage())) {
        output[0] = '^';
        output[1] = CodePageLetters[0];
        CopyColourPairs(output + 2, text, MarkedTextBytes + 1);
    } else {
        CopyColourPairs(output, text, PreparedTextSize - endCodeBytes);
    }
    return output;
}

} // namespace

void ResetTextHelpers()
{
    // The storage stays in place, so pointers returned earlier now read as empty texts.
    PreparedText = {};
    PreparedTextNext = 0;
}

// A shorter text fails at its own zero, which differs from the other's character, so neither text
// is read past its end.
int EqualsNoCase(const char* first, const char* second)
{
    for (;; ++first, ++second) {
        if (AsciiToUpper(*first) != AsciiToUpper(*second))
            return 0;
        if (!*first)
            return 1;
    }
}

// The first match wins when the list holds a name twice.
int FindInList(const char* text, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i) {
        if (EqualsNoCase(text, names[i]))
            return i;
    }
    return -1;
}

const char* PrepareColourText(const char* text) { return PrepareInto(text, 0); }

const char* PrepareColourTextEnd(const char* text)
{
    char* output = PrepareInto(text, 2);
    std::strcat(output, "^8");
    return output;
}

int NeedsCodePageMarker(const char* text, int page)
{
    if (page == 0)
        return 0;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and never exceed
    // 0x7F.
    for (const char* c = text; *c; ++c)
        if (*c == '\\' || static_cast<unsigned char>(*c) > 0x7F)
            return 1;
    return 0;
}

void InsertCodePageMarker(char* field, int n, int page)
{
    QV_CHECK(page >= 0 && page <= 9);
    if (n < 3 || page < 0 || page > 9)
        return;
    // The ranges overlap, hence memmove. With n = 8, bytes 0 to 4 move to 2 to 6 and byte 7
    // becomes the zero, so a full field loses its last two characters. The test for n < 3 keeps
    // the size from going negative.
    std::memmove(field + 2, field, static_cast<size_t>(n - 3));
    field[0] = '^';
    field[1] = CodePageLetters[page];
    field[n - 1] = '\0';
}

// Does not look for a marker already in place, so a second call on the same field puts another one
// in front.
int AddCodePageMarker(char* field, int n, int page)
{
    if (!NeedsCodePageMarker(field, page))
        return 0;
    InsertCodePageMarker(field, n, page);
    return 1;
}

// Walks input and output indexes side by side and notes the output index once the input reaches
// position. For "^1Ab" and position 3 the pair yields nothing, 'A' yields one byte, and the result
// is 1. A position inside a pair maps to the output index behind that pair.
int StripColourCodes(char* output, const char* text, int n, int position)
{
    int out = 0;
    int matched = -1;
    int in = 0;
    while (text[in] && out < n) {
        if (matched < 0 && in >= position)
            matched = out;
        if (text[in] != '^') {
            output[out++] = text[in++];
            continue;
        }
        char code = text[in + 1];
        if (!code) {
            // A caret that ends the text stays a plain caret.
            output[out++] = '^';
            ++in;
            continue;
        }
        in += 2;
        if ((code >= '0' && code <= '7') || code == '9')
            continue;
        if (out + 2 > n)
            break;
        output[out++] = '^';
        output[out++] = (code == '8' || code == ':') ? 'L' : code;
    }
    // The position lies at or beyond the point where reading stopped, so it maps to the end of the
    // output.
    if (matched < 0)
        matched = out;
    if (out < n)
        std::memset(output + out, 0, static_cast<size_t>(n - out));
    return matched;
}

char CharToEscapeLetter(char character)
{
    // strchr also matches a string's terminating zero, so the zero is answered before the search.
    if (!character)
        return 0;
    const char* found = std::strchr(FileNameSpecials, character);
    return found ? EscapeLetters[found - FileNameSpecials] : 0;
}

void RemoveFileNameSpecials(char* text)
{
    // Writing in place works because out never gets ahead of the reading pointer; "a:b?" becomes
    // "ab".
    char* out = text;
    for (const char* c = text; *c; ++c)
        if (!CharToEscapeLetter(*c))
            *out++ = *c;
    *out = '\0';
}

void CopyFixedString(char* field, const char* text, int n)
{
    if (n <= 0)
        return;
    int length = 0;
    // Stopping at n - 1 leaves at least one byte for the zero fill, and a longer text is not read
    // beyond that.
    while (length < n - 1 && text[length])
        ++length;
    std::memcpy(field, text, static_cast<size_t>(length));
    std::memset(field + length, 0, static_cast<size_t>(n - length));
}

// Quotes do not use up room, since the limit counts written characters only. With n of 0 or less
// the output is not touched, not even terminated.
int CopyWithoutQuotes(char* output, const char* text, int n)
{
    if (n <= 0)
        return 0;
    int written = 0;
    for (const char* c = text; *c && written < n - 1; ++c)
        if (*c != '"')
            output[written++] = *c;
    output[written] = '\0';
    return written;
}

// A text shorter than the prefix stops at its zero, which cannot equal a prefix character.
int StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (AsciiToUpper(*text) != AsciiToUpper(*prefix))
            return 0;
    return 1;
}

const char* PluralSuffix(int count) { return count == 1 ? "" : "s"; }

int CompareNumberPlates(const char* firstRecord, const char* secondRecord)
{
    constexpr int PlateOffset = 24;
    constexpr int PlateLength = 8;
    const char* first = firstRecord + PlateOffset;
    const char* second = secondRecord + PlateOffset;
    // Bytes behind a shared zero are ignored, so leftovers there do not make plates differ. Case
    // counts, and the result gives no order for sorting.
    for (int i = 0; i < PlateLength; ++i) {
        if (first[i] != second[i])
            return 1;
        if (!first[i])
            return 0;
    }
    return 0;
}

int ParseInt(const char* text)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text)
        return 0;
    // Limits the value before narrowing, because long may be wider than int: "3000000000" gives
    // 2147483647.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

float ParseFloat(const char* text)
{
    // Numbers in settings and typed values use a point (or a comma) in
    // every locale, so they are read in the C locale.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // A bounded copy lets commas become points without changing the caller's text. Every comma is
    // replaced, so "1,5" gives 1.5 but "1,234.5" stops at the second point and gives 1.234.
    constexpr int MaxChars = 15;
    char copy[MaxChars + 1];
    int length = 0;
    for (; length < MaxChars && text[length]; ++length)
        copy[length] = text[length] == ',' ? '.' : text[length];
    copy[length] = '\0';
    char* end = nullptr;
    float value = strtof_l(copy, &end, cLocale);
    // Besides texts without a number, this turns overflow such as "1e99" and the words "inf" and
    // "nan" into 0.
    if (end == copy || !std::isfinite(value))
        return 0.0f;
    return value;
}

void FormatRaceTime(char* output, int outputSize, const char* prefix, int blankFlag,
                    int hundredths, int glyphSet)
{
    if (outputSize <= 0)
        return;
    int t = std::max(hundredths, 0);
    // An hour is 360000 hundredths and a minute 6000. For example, 366105 splits into 1 hour, 1
    // minute, 1 second and 5 hundredths, written "1:01:01.05".
    int hours = t / 360000;
    int minutes = t % 360000 / 6000;
    int seconds = t % 6000 / 100;
    int centi = t % 100;
    const char* separator = blankFlag ? " " : "";
    auto size = static_cast<size_t>(outputSize);
    if (hours > 0)
        std::snprintf(output, size, "%s%s%d:%02d:%02d.%02d", prefix, separator, hours, minutes,
                      seconds, centi);
    else
        std::snprintf(output, size, "%s%s%d:%02d.%02d", prefix, separator, minutes, seconds,
                      centi);
    // Runs on the finished text, so prefix, blank and punctuation are raised along with the
    // digits. Glyph set 1 adds 96, turning '0' (48) into 144.
    if (glyphSet != 0) {
        int raise = 16 * glyphSet + 80;
        size_t length = std::strlen(output);
        for (size_t i = 0; i < length; ++i)
            output[i] = static_cast<char>(static_cast<unsigned char>(output[i]) + raise);
    }
}

int IsSafeFileName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return 0;
    for (const char* p = name; *p != 0; ++p) {
        // Without the cast, bytes above 0x7F would be negative where char is signed and be refused
        // as control characters.
        if (static_cast<unsigned char>(*p) < 32 || CharToEscapeLetter(*p) != 0)
            return 0;
    }
    return 1;
}

bool SameNameAscii(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        if (AsciiToUpper(a[i]) != AsciiToUpper(b[i]))
            return false;
        // Testing a alone is enough: the characters matched, and only zero folds to zero, so b
        // ends here too.
        if (a[i] == 0)
            return true;
    }
    return true;
}

bool StartsWithAscii(const char* name, const char* prefix)
{
    for (; *prefix; prefix++, name++) {
        if (AsciiToUpper(*name) != AsciiToUpper(*prefix))
            return false;
    }
    return true;
}

bool EndsWithAscii(const char* name, const char* suffix)
{
    size_t n = std::strlen(name), m = std::strlen(suffix);
    // The length test comes first so that name + n - m never points before the name. For
    // "track.TXT" and ".txt" the compare starts at index 5 and covers 4 characters; an empty
    // suffix matches every name.
    return n >= m && SameNameAscii(name + n - m, suffix, m);
}
