// Double-byte glyphs: the four page fonts chosen from the system's faces,
// the widths of characters, and the character caches whose cells hold the
// characters drawn lately, replaced oldest first.
#include <cstdio>
#include <cstring>

#include "graphics/services.h"
#include "platform/gfx.h"
#include "ui/local.h"

// Turns the double-byte characters of texts into pictures held in cache textures. PreparePageFonts
// picks and measures a system font for each page, and LookUpDoubleByteGlyph then gives a
// character's width and, where it has one, its cell. Characters without a cell wait in the current
// glyph queue until AddUnknown draws them into cells, which has to happen before that queue is
// drawn. A cell and its character refer to each other, the cell by extra page and trail index, the
// character by cell number, so a change to one needs the change to the other. EndCharCacheFrame
// closes the frame and lets its cells be replaced again.
PageFontsRecord MutablePageFonts;
const FontFaceListRecord& FontFaceList = MutablePageFonts.faceList;

namespace {

// The four page fonts: their page, language, the face that ranks first,
// and the names logs give their character sets.
struct PageFontKind {
    int page;
    platform::GlyphLanguage language;
    const char* defaultFace;
    const char* charsetName;
};
// The position in this table is the j of the functions below. The arrays in ConfiguredFace,
// ConfiguredWeight and CreatePageFont list the settings in the same order, so a reordering here
// has to be made there too.
const PageFontKind PageFontKinds[PageFontCount] = {
    {4, platform::GlyphLanguage::Japanese, "MS PGothic", "SHIFTJIS"},
    {7, platform::GlyphLanguage::TraditionalChinese, "Microsoft JhengHei", "CHINESEBIG5"},
    {8, platform::GlyphLanguage::SimplifiedChinese, "SimHei", "GB2312"},
    {9, platform::GlyphLanguage::Korean, "Gulim", "HANGUL"},
};

// A page font's cell: 64 pixels high; the letter "E" fills this part of a
// glyph's height.
constexpr int FontCellPixels = 64;
constexpr float LetterEHeightPart = 0.78f;
constexpr int MeasuredCharacter = 'E';
// Trail bytes from here have an extra-page entry.
constexpr int FirstTrailByte = 0x40;
// Slots drawn instead: no font or a bad trail byte, and no such character.
constexpr int NoFontSlot = 95;
constexpr int NoCharacterSlot = 175;
// A wider advance counts as no character at all, while one from 63 to 240 is only cut to the 62
// columns a cell may use.
constexpr int MaxMeasuredWidth = 240;

const char* ConfiguredFace(int j)
{
    const char* faces[PageFontCount] = {Settings.fnJ, Settings.fnH, Settings.fnS, Settings.fnK};
    return faces[j];
}
int ConfiguredWeight(int j)
{
    const int weights[PageFontCount] = {Settings.fwJ, Settings.fwH, Settings.fwS, Settings.fwK};
    return weights[j];
}

CodePage* PageOfFont(int j)
{
    // Null when the loaded character map ends before the page: with 8 code pages, page 7 is found,
    // but 8 and 9 are not.
    const int page = PageFontKinds[j].page;
    return page < MutableCharacterMap.codePageCount ? &MutableCharacterMap.codePages[page] : nullptr;
}

// The first and last rows holding ink of the character drawn in the font;
// false when it shows none.
bool MeasureInkRows(platform::GlyphFont* font, int& first, int& last)
{
    uint8_t picture[FontCellPixels * FontCellPixels];
    platform::DrawGlyph(font, MeasuredCharacter, picture, FontCellPixels, FontCellPixels);
    first = last = -1;
    for (int row = 0; row < FontCellPixels; ++row)
        for (int column = 0; column < FontCellPixels; ++column)
            if (picture[row * FontCellPixels + column] < 255) {
                // The first row with ink stays, while each later one overwrites last. One inked
                // pixel settles a row, so the break leaves only the column loop.
                if (first < 0)
                    first = row;
                last = row;
                break;
            }
    return first >= 0;
}

// The extra-page character a cell holds.
ExtraChar& CharOfCell(const CacheCell& cell)
{
    return MutableCharacterMap.extraPages[cell.extraPage].chars[cell.trail];
}

// Cells used in 2 .. 254 frames ago grow one older.
void AgeCache(CharCache& cache)
{
    // Age 1 is the floor: a used cell must not fall back to 0, which tells AddUnknown that there
    // is no earlier character to unlink. Ages move only in calls of AddUnknown that place
    // characters, so without new characters they stand still.
    for (CacheCell& cell : cache.cells)
        if (cell.age >= 2 && cell.age < CellAgeUsedThisFrame)
            --cell.age;
}

// The cell to reuse: the oldest, the first of equals; -1 when every cell
// is used by this frame.
int OldestCell(const CharCache& cache)
{
    // Cells not yet used have age 0 and go first, which fills a new cache from cell 0 upwards. If
    // even the lowest age is 255, every cell is needed by the quads of this frame.
    int oldest = 0;
    for (int i = 1; i < CacheCellCount; ++i)
        if (cache.cells[i].age < cache.cells[oldest].age)
            oldest = i;
    return cache.cells[oldest].age == CellAgeUsedThisFrame ? -1 : oldest;
}

// Draws the character of the glyph into the cache's cell; its picture is
// the ink as alpha up to the character's width, transparent beyond.
void DrawIntoCell(const CharCache& cache, int cell, const GlyphQuad& glyph)
{
    uint8_t* staging = MutablePageFonts.staging;
    // The staging picture is shared by all cells, so the alpha of the character before is wiped
    // first. The colour bytes stay white from PreparePageFonts.
    for (int i = 0; i < CacheCellPixels * CacheCellPixels; ++i)
        staging[i * 4 + 3] = 0;
    const ExtraPage& extra = MutableCharacterMap.extraPages[glyph.extraPage];
    const ExtraChar& character = extra.chars[glyph.trail];
    platform::GlyphFont* font = extra.owner != nullptr ? extra.owner->font : nullptr;
    uint8_t picture[CacheCellPixels * CacheCellPixels];
    // A character that cannot be drawn leaves its cell empty, never the
    // picture of the character drawn before it.
    if (font == nullptr ||
        !platform::DrawGlyph(font, character.unicode, picture, CacheCellPixels, CacheCellPixels)) {
        PrintError("AddUnknown : Could not draw text");
    } else {
        // Glyph pictures are dark on light, 255 being blank, so alpha is the complement: 0 becomes
        // 255, opaque. Stopping at 62 rows and columns leaves a transparent edge between
        // neighbouring cells.
        for (int row = 0; row < CacheCellUsedRows; ++row)
            for (int column = 0; column < CacheCellUsedRows && column < glyph.pixelWidth; ++column)
                staging[(row * CacheCellPixels + column) * 4 + 3] =
                    static_cast<uint8_t>(255 - picture[row * CacheCellPixels + column]);
    }
    // The cell counts within its cache, row by row: cell 13 is column 5 of row 1, where
    // GlyphTextureRect looks for it.
    if (cache.texture == nullptr ||
        !WriteDuzezBlock(cache.texture->texture, staging, CacheCellPixels, cell % 8, cell / 8, 1))
        LogPrintf("AddUnknown : cell %d of the cache texture not written", cell);
}

} // namespace

int EnumeratePageFonts(int j)
{
    // Emptied before j is tested, so a bad j or a page without faces leaves an empty list, with
    // which CreatePageFont makes no font.
    FreeFontList();
    if (j < 0 || j >= PageFontCount)
        return 0;
    std::vector<platform::GlyphFaceInfo> installed = platform::ListGlyphFaces(PageFontKinds[j].language);
    std::vector<FontFaceEntry>& faces = MutablePageFonts.faceList.faces;
    for (const platform::GlyphFaceInfo& face : installed) {
        // The cast keeps names that begin with a byte above 127, which as a signed char would be
        // negative and be skipped.
        if (static_cast<unsigned char>(face.family[0]) <= '@')  // vertical faces begin with an at sign
            continue;
        FontFaceEntry entry;
        entry.rank = platform::GlyphFaceMatches(PageFontKinds[j].defaultFace, face.family) ? 3
                     : face.monospaced                                                  ? 1
                                                                                        : 2;
        std::snprintf(entry.name, sizeof entry.name, "%s", face.family);
        // After every entry of equal or higher rank.
        auto at = faces.begin();
        // With ranks 3, 2, 2, 1 in the list, a new 2 goes in before the 1, so faces of equal rank
        // keep the order in which the system listed them.
        while (at != faces.end() && at->rank >= entry.rank)
            ++at;
        faces.insert(at, entry);
    }
    if (faces.empty())
        return 0;
    // Cut only after sorting, so that the lowest ranked faces are the ones dropped.
    if (faces.size() > size_t(MaxFontFaces))
        faces.resize(size_t(MaxFontFaces));
    MutablePageFonts.faceList.chosen = 0;
    // The configured face wins over any rank. When it is not in the list, the choice stays at 0,
    // the best ranked face.
    for (size_t i = 0; i < faces.size(); ++i)
        if (platform::GlyphFaceMatches(ConfiguredFace(j), faces[i].name) ||
            std::strcmp(ConfiguredFace(j), faces[i].name) == 0) {
            MutablePageFonts.faceList.chosen = static_cast<int>(i);
            break;
        }
    return 1;
}

void FreeFontList() { MutablePageFonts.faceList = FontFaceListRecord{}; }

int PageFontOfCodePage(int page)
{
    for (int j = 0; j < PageFontCount; ++j)
        if (PageFontKinds[j].page == page)
            return j;
    return -1;
}

// Works on whatever list is present, which does not record its page, so EnumeratePageFonts has to
// run with the same j first. The old font is unlinked before anything can fail: each early return
// leaves the page without a font, and LookUpDoubleByteGlyph then answers with slot 95.
void CreatePageFont(int j)
{
    CodePage* page = PageOfFont(j);
    platform::CloseGlyphFont(MutablePageFonts.fonts[j]);
    MutablePageFonts.fonts[j] = nullptr;
    if (page != nullptr)
        page->font = nullptr;
    FontFaceListRecord& list = MutablePageFonts.faceList;
    if (page == nullptr || list.faces.empty())
        return;
    if (list.chosen < 0 || list.chosen >= static_cast<int>(list.faces.size()))
        list.chosen = 0;
    // Points into the list, which therefore has to stay unchanged until the name is copied into
    // the settings below.
    const char* face = list.faces[size_t(list.chosen)].name;
    platform::GlyphFont* font =
        platform::OpenGlyphFont(face, PageFontKinds[j].language, ConfiguredWeight(j), FontCellPixels);
    if (font == nullptr) {
        LogPrintf("could not create font : %s", PageFontKinds[j].charsetName);
        return;
    }
    int first = 0, last = 0;
    if (!MeasureInkRows(font, first, last)) {
        LogPrintf("no ink in E : %s", PageFontKinds[j].charsetName);
        platform::CloseGlyphFont(font);
        return;
    }
    const int height = last - first + 1;
    // Scales pixel rows so that the "E" becomes 0.78 high. With ink in rows 15 to 54 the height is
    // 40 and k is 0.0195; the top factor is 12 × k = 0.234 and the bottom factor 50 × k = 0.975.
    // Together they span the 62 used rows. Ink starting above row 3 makes the top factor negative.
    const float k = LetterEHeightPart / static_cast<float>(height);
    page->cellHeight = height;
    page->topFactor = static_cast<float>(first - 3) * k;
    page->bottomFactor = static_cast<float>(CacheCellUsedRows - (first - 3)) * k;
    page->fontIndex = j;
    // Set only after the measuring, because a font on the page is the sign for lookups that
    // cellHeight, by which they divide, is valid.
    page->font = font;
    MutablePageFonts.fonts[j] = font;
    // The face really used is written back, so a configured one that was not found gives way to
    // the one chosen in its place.
    EditSettings([j, face](SettingsRecord& settings) {
        char* faces[PageFontCount] = {settings.fnJ, settings.fnH, settings.fnS, settings.fnK};
        std::snprintf(faces[j], sizeof settings.fnJ, "%s", face);
    });
}

void PreparePageFonts()
{
    // The face list serves one page at a time, so each page is listed, given its font and cleared
    // before the next.
    for (int j = 0; j < PageFontCount; ++j) {
        if (EnumeratePageFonts(j)) {
            CreatePageFont(j);
            FreeFontList();
        } else {
            LogPrintf("%s %s", "no fonts available :", PageFontKinds[j].charsetName);
        }
    }
    // White throughout and transparent: DrawIntoCell later writes only the alpha bytes and relies
    // on the colour set here.
    for (int i = 0; i < CacheCellPixels * CacheCellPixels; ++i) {
        uint8_t* pixel = &MutablePageFonts.staging[i * 4];
        pixel[0] = pixel[1] = pixel[2] = 255;
        pixel[3] = 0;
    }
}

void FreePageFonts()
{
    for (int j = 0; j < PageFontCount; ++j) {
        platform::CloseGlyphFont(MutablePageFonts.fonts[j]);
        MutablePageFonts.fonts[j] = nullptr;
        // The code page holds a second pointer to the same font, which would dangle if only the
        // table's were cleared.
        if (CodePage* page = PageOfFont(j))
            page->font = nullptr;
    }
    FreeFontList();
}

DoubleByteGlyph LookUpDoubleByteGlyph(int leadByte, int trailByte)
{
    DoubleByteGlyph glyph;
    const CodePage* page = CurrentCodePage;
    // The page's entries begin at byte 32, so lead byte 0x81 (129) is entry 97. For a lead byte,
    // the entry's glyph field is the number of an extra page.
    const CharEntry* lead = page != nullptr && leadByte >= 32 && leadByte < 256 ? &page->chars[leadByte - 32] : nullptr;
    if (trailByte < FirstTrailByte || page == nullptr || page->font == nullptr || lead == nullptr ||
        !(lead->flags & CharLeadWithPage) || lead->glyph >= MutableCharacterMap.extraPageCount) {
        glyph.slot = NoFontSlot;
        return glyph;
    }
    ExtraChar& character = MutableCharacterMap.extraPages[lead->glyph].chars[trailByte - FirstTrailByte];
    if (character.unicode == 0 || character.pixelWidth == 255) {
        glyph.slot = NoCharacterSlot;
        return glyph;
    }
    // A width of 0 means not measured yet and 255 not drawable; both results are kept, so the font
    // is asked once per character until FreeCharCaches resets them.
    if (character.pixelWidth == 0) {
        const int width = platform::GlyphAdvance(page->font, character.unicode);
        if (width < 1 || width > MaxMeasuredWidth) {
            character.pixelWidth = 255;
            glyph.slot = NoCharacterSlot;
            return glyph;
        }
        character.pixelWidth = static_cast<uint8_t>(width < CacheCellUsedRows ? width : CacheCellUsedRows);
    }
    glyph.pixelWidth = character.pixelWidth;
    // A character 60 pixels wide in a font whose "E" is 40 rows high gets 60 × 7 / 40 = 10.5
    // units.
    glyph.fontUnits = static_cast<float>(character.pixelWidth) * 7.0f / static_cast<float>(page->cellHeight);
    glyph.cell = character.cacheCell;
    glyph.extraPage = lead->glyph;
    glyph.trailIndex = trailByte - FirstTrailByte;
    glyph.page = page;
    return glyph;
}

void MarkCacheCellUsed(int cell)
{
    // Cell numbers run through all caches: 130 is cell 2 of cache 2. A character without a cell
    // has -1 and is ignored.
    CharCache* cache = cell >= 0 ? MutableCharacterMap.caches[cell / CacheCellCount] : nullptr;
    if (cache == nullptr)
        return;
    CacheCell& used = cache->cells[cell % CacheCellCount];
    // A cell counts once a frame however often its character is drawn. CreateCharCache relies on
    // inUse being the number of cells with age 255 to tell whether a cache has room.
    if (used.age != CellAgeUsedThisFrame) {
        used.age = CellAgeUsedThisFrame;
        cache->inUse++;
    }
}

int CountCharCaches()
{
    int count = 0;
    // Stopping at the first gap is enough, as CreateCharCache puts each new cache directly after
    // the last.
    while (count < CharCacheCount && MutableCharacterMap.caches[count] != nullptr)
        ++count;
    return count;
}

Material* CharCacheMaterial(int cache)
{
    return cache >= 0 && cache < CharCacheCount && MutableCharacterMap.caches[cache] ? MutableCharacterMap.caches[cache]->material
                                                                              : nullptr;
}

int CreateCharCache(int& count)
{
    // The cache with the fewest cells in use is taken, the first of equals: with 64, 10 and 10 it
    // is cache 1. A new one is made only when all have 64 in use.
    int best = -1;
    for (int i = 0; i < count; ++i)
        if (best < 0 || MutableCharacterMap.caches[i]->inUse < MutableCharacterMap.caches[best]->inUse)
            best = i;
    if (best >= 0 && MutableCharacterMap.caches[best]->inUse < CacheCellCount) {
        MutablePageFonts.cachesFullReported = false;
        return best;
    }
    if (count >= CharCacheCount) {
        // Said once while the condition lasts, not every frame.
        if (!MutablePageFonts.cachesFullReported)
            PrintError(GetText(TX_3q_cachfull));
        MutablePageFonts.cachesFullReported = true;
        return -1;
    }
    char name[TextureNameLength + 1];
    std::snprintf(name, sizeof name, "CACHE%dAONLY", count);
    TextureRecord* texture = nullptr;
    if (CreateNamedTexture(name, CacheTextureSize, CacheTextureSize, platform::FmtA4R4G4B4, 0, 0, 1, 0, &texture) != 0 ||
        texture == nullptr || texture->texture == nullptr) {
        // A record without a usable texture is given back before failing, and count stays as it
        // was.
        if (texture != nullptr)
            FreeTexture(texture);
        PrintMessagePair(GetText(TX_3q_cantcrt_), name, 9);
        return -1;
    }
    CharCache* cache = new CharCache;
    cache->texture = texture;
    cache->material = CreateMaterial(texture, 0, 0, 1, 0, nullptr);
    MutableCharacterMap.caches[count] = cache;
    return count++;
}

// Goes through the whole current queue, past the mark as well. If no cache or cell can be had, it
// returns early and the remaining glyphs keep the uncached texture number.
void AddUnknown(int& count)
{
    GlyphQueue& queue = CurrentGlyphQueue();
    int index = CreateCharCache(count);
    if (index < 0)
        return;
    for (int g = 0; g < queue.count && queue.uncached > 0; ++g) {
        GlyphQuad& glyph = queue.glyphs[size_t(g)];
        // Both tests are needed: a placeholder served earlier in this call has its cell number but
        // still carries the uncached texture number.
        if (glyph.glyph != -1 || glyph.texture != UncachedTexture)
            continue;
        CharCache& cache = *MutableCharacterMap.caches[index];
        const int cell = OldestCell(cache);
        if (cell < 0) {
            if (!MutablePageFonts.noOldCellReported)
                PrintError("Could not find an old slot");
            MutablePageFonts.noOldCellReported = true;
            return;
        }
        MutablePageFonts.noOldCellReported = false;
        CacheCell& place = cache.cells[cell];
        const int cellNumber = index * CacheCellCount + cell;
        // The character that held the cell is unlinked, or its next lookup would return a cell
        // showing another character.
        if (place.age != 0) {
            ExtraChar& previous = CharOfCell(place);
            if (previous.cacheCell == cellNumber)
                previous.cacheCell = -1;
            else
                PrintError("Extra page character does not refer to this slot");
        }
        place.extraPage = glyph.extraPage;
        place.trail = glyph.trail;
        place.age = CellAgeUsedThisFrame;
        CharOfCell(place).cacheCell = static_cast<int16_t>(cellNumber);
        DrawIntoCell(cache, cell, glyph);
        cache.inUse++;
        // This glyph and every later one of the same character take the cell.
        for (int later = g; later < queue.count; ++later) {
            GlyphQuad& same = queue.glyphs[size_t(later)];
            if (same.glyph != -1 || same.texture != UncachedTexture || same.extraPage != glyph.extraPage ||
                same.trail != glyph.trail)
                continue;
            // A placeholder learns its cell but gets no texture number, since it is not to be
            // drawn.
            if (!same.placeholder)
                same.texture = static_cast<uint8_t>(FirstCacheTexture + index);
            same.glyph = static_cast<int16_t>(cellNumber);
            // Counts glyphs and not characters: one cell that serves three equal glyphs takes off
            // three.
            queue.uncached--;
        }
        if (queue.uncached <= 0) {
            AgeCache(cache);
            return;
        }
        if (cache.inUse >= CacheCellCount) {
            AgeCache(cache);
            index = CreateCharCache(count);
            if (index < 0)
                return;
        }
    }
}

void EndCharCacheFrame()
{
    for (CharCache* cache : MutableCharacterMap.caches) {
        if (cache == nullptr)
            break;
        // The count and the ages change together, keeping inUse equal to the cells of age 255. At
        // 254 the cells just used are the newest and are replaced last.
        cache->inUse = 0;
        for (CacheCell& cell : cache->cells)
            if (cell.age == CellAgeUsedThisFrame)
                cell.age = CellAgeUsedThisFrame - 1;
    }
}

// The records and their cells stay, only the graphics objects go. With the texture pointer
// cleared, DrawIntoCell logs a message and writes nothing.
void ReleaseCharCacheTextures()
{
    for (CharCache* cache : MutableCharacterMap.caches) {
        if (cache == nullptr)
            break;
        FreeMaterialAndTexture(cache->material);
        cache->texture = nullptr;
    }
}

// Deletes only the records; the textures and materials are the business of
// ReleaseCharCacheTextures, which needs the records and so has to come before.
void FreeCharCaches()
{
    for (CharCache*& cache : MutableCharacterMap.caches) {
        delete cache;
        cache = nullptr;
    }
    for (int x = 0; x < MutableCharacterMap.extraPageCount; ++x)
        for (ExtraChar& character : MutableCharacterMap.extraPages[x].chars) {
            // The old cell numbers would point into deleted caches. Clearing the widths makes the
            // next lookup measure again, also for characters marked as not drawable.
            character.cacheCell = -1;
            character.pixelWidth = 0;
        }
    // Queued quads hold cell numbers too, so they go with the caches.
    EmptyGlyphQueues();
    MutablePageFonts.cachesFullReported = false;
    MutablePageFonts.noOldCellReported = false;
}
