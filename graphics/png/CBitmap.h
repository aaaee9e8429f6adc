#pragma once
// A PNG decoded once into premultiplied BGRA pixels, drawn into draw contexts plain, with a constant
// alpha or scaled. Each bitmap has its own renderer and draw context, so it can also be drawn into.
// Thread contract: main thread only.

#include "graphics/base/CBaseObject.h"
#include "graphics/base/CPoint.h"
#include "graphics/base/CRect.h"
#include "graphics/bitmap/CMACBitmap.h"
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/png/PNGStreams.h"

#include <cstdint>

namespace Pavo
{

class CBitmap : public CBaseObject
{
public:
    // Decodes the entry of the selected resource store (or the file at name when fromFile); a source
    // that does not open or decode leaves an empty bitmap that draws nothing.
    explicit CBitmap(const char* name, bool fromFile = false);
    // An empty bitmap, to be sized with setSize and drawn into.
    CBitmap();
    ~CBitmap() override;

    virtual void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint());
    virtual void drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint());
    virtual void drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset,
                                unsigned char alpha);
    // Bilinear; leaves filter 1, blend colour (255, 0, 0, 255) and image blend mode 2 on the renderer.
    virtual void drawScaled(CDrawContext* context, const CRect& source, const CRect& dest);
    virtual bool loadFromPath(const char* path);
    virtual void dispose();
    virtual bool loadFromResource(const CResourceDescription& description);
    virtual bool loadFromNewResource(const char* name);
    // True only for a complete decode; on any error the bitmap is left empty (0 x 0).
    virtual bool loadFromStream(IPavoPNGStream* stream);

    // A cleared drawing surface of that size for the embedded context.
    void setSize(int width, int height);

    double getWidth() const { return width; }
    double getHeight() const { return height; }
    bool isLoaded() const { return loaded; }
    CDrawContext* getDrawContext() { return &context; }
    QuarnAGG* getRenderer() { return renderer; }
    const QuarnAGG::Image& getImage() const { return image; }
    IOSBitmap* getPixels() { return pixels; }

    // The largest decoded image: 64 M pixels (256 MB); larger headers are refused before allocating.
    static constexpr uint64_t kMaxDecodedBytes = 256ull << 20;

private:
    void attachImage();
    void drawWithAlpha(CDrawContext* context, const CRect& dest, const CPoint& offset, unsigned alpha,
                       bool aligned);

    CMACBitmap* pixels;
    QuarnAGG* renderer;
    CDrawContext context;
    bool loaded = false;
    double width = 0.0;
    double height = 0.0;
    QuarnAGG::Image image;
};

// A new bitmap (count 1, the caller's) from the selected resource store.
CBitmap* getCBitmap(const char* name);

} // namespace Pavo
