#pragma once
// Font descriptors: size, style and the regular and bold TrueType faces held in memory, with the kind
// of glyphs the renderer caches for them. Every view draws with the one shared kNormalFont.

#include "graphics/base/CBaseObject.h"

#include <cstdint>

namespace Pavo
{

extern const char* const arial;     // "arial.ttf"
extern const char* const arialbold; // "arialbd.ttf"

class CFontDesc : public CBaseObject
{
public:
    struct Face
    {
        char* data = nullptr;
        int64_t length = 0;
        const char* name = nullptr; // not owned
        bool shares = false;        // the block belongs to the regular face
    };

    // Both faces cleared; cacheType is the renderer's FontCacheType (2 LCD glyphs, 1 grey glyphs).
    CFontDesc(int32_t cacheType, double size);
    ~CFontDesc() override;

    // Main thread. Copies "arial.ttf" and "arialbd.ttf" out of a fonts store (it selects the store and
    // closes it again). Without a bold entry the bold style uses the regular face.
    void loadFaces(const void* fontsBlob, uint64_t blobLength);

    void setSize(double s) { size = s; }
    void setStyle(long s) { style = s; }
    double getSize() const { return size; }
    long getStyle() const { return static_cast<long>(style); }
    int32_t getCacheType() const { return cacheType; }

    // The bold face when the style is 1, else the regular face; data null when the store lacked it.
    void getFont(const char*& data, long& length) const;
    // The name of the face that getFont gives at the same style; the renderer keys faces by it.
    const char* getName() const;

    const Face& regularFace() const { return regular; }
    const Face& boldFace() const { return bold; }

private:
    void clearFaces();
    const Face& current() const { return style == 1 ? bold : regular; }

    double size;
    int64_t style = 0;
    Face regular;
    Face bold;
    int32_t cacheType;
};

extern CFontDesc* const kNormalFont;

} // namespace Pavo

// The descriptors made at load from the bundle's fonts store: LCD text (kNormalFont) and grey text.
extern Pavo::CFontDesc gNormalFont;
extern Pavo::CFontDesc gNormalFont_NoLCD;
