/*
 * Copies the regular and bold faces out of the compiled-in fonts store into memory each descriptor
 * owns, and hands out the current one by pointer. Two shared descriptors are built and filled at
 * load; loading again frees the earlier blocks, so pointers from getFont() or getName() should be
 * fetched anew.
 */
#include "graphics/fonts/CFontDesc.h"

#include "graphics/resources/ResourceBlobs.h"
#include "graphics/resources/Resources.h"

#include <cstring>
#include <new>

namespace Pavo
{

const char* const arial = "arial.ttf";
const char* const arialbold = "arialbd.ttf";

namespace
{

// Copies an entry of the selected store into a block of our own; false when it is missing.
bool copyEntry(const char* name, CFontDesc::Face& face)
{
    uint64_t length = 0;
    uint8_t* buffer = GetResource(name, length);
    if (!buffer || length == 0)
    {
        closeResource(buffer);
        return false;
    }
    // The face is filled in only once the copy has succeeded, so a failure leaves it as it was.
    char* block = new (std::nothrow) char[length];
    if (block) std::memcpy(block, buffer, length);
    closeResource(buffer);
    if (!block) return false;
    face.data = block;
    face.length = static_cast<int64_t>(length);
    face.name = name;
    return true;
}

} // namespace

CFontDesc::CFontDesc(int32_t type, double s) : size(s), cacheType(type) {}

CFontDesc::~CFontDesc()
{
    clearFaces();
    size = 0.0;
    style = 0;
    cacheType = 0;
}

void CFontDesc::clearFaces()
{
    // bold may point at regular's block, which must be freed only once.
    if (!bold.shares) delete[] bold.data;
    delete[] regular.data;
    regular = Face();
    bold = Face();
}

void CFontDesc::loadFaces(const void* fontsBlob, uint64_t blobLength)
{
    clearFaces();
    SetResourcePtr(fontsBlob, blobLength);
    if (copyEntry(arial, regular)) regular.shares = true;
    if (arialbold && std::strcmp(arialbold, arial) != 0 && copyEntry(arialbold, bold))
        bold.shares = false;
    else
    {
        // Without a separate bold entry, bold borrows the regular face.
        bold = regular;
        bold.shares = true;
    }
    // The store can be released now because the faces hold copies.
    FreeResources();
}

void CFontDesc::getFont(const char*& data, long& length) const
{
    const Face& f = current();
    data = f.data;
    length = static_cast<long>(f.length);
}

const char* CFontDesc::getName() const
{
    return current().name;
}

namespace
{

CFontDesc* loaded(CFontDesc& font)
{
    font.loadFaces(kFonts2, kFonts2_size);
    return &font;
}

} // namespace

} // namespace Pavo

// Built at load, in this order, from the fonts store compiled into the bundle.
Pavo::CFontDesc gNormalFont(2, 12.0);
Pavo::CFontDesc gNormalFont_NoLCD(1, 12.0);

namespace
{
// Exists for its side effect, and has to follow both fonts: objects in one source file are
// initialised in order of definition. loaded() never returns null, so && runs both.
[[maybe_unused]] const bool gFontsLoaded = Pavo::loaded(gNormalFont) && Pavo::loaded(gNormalFont_NoLCD);
} // namespace

namespace Pavo
{
CFontDesc* const kNormalFont = &gNormalFont;
} // namespace Pavo
