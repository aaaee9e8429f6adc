#pragma once
// The one drawing interface of the views: a QuarnAGG canvas over an offscreen bitmap, with the current
// offset added to every coordinate, the clip, colours, line width, draw mode and font.
// Thread contract: main thread only; contexts are never shared between threads.

#include "graphics/base/CBaseObject.h"
#include "graphics/base/CColor.h"
#include "graphics/base/CRect.h"

#include <cstddef>
#include <cstdint>

class QuarnAGG;

namespace Pavo
{

class CFontDesc;
class IDrawFrame;
class IOSBitmap;

// Shape styles: outline only, fill only, fill and outline.
enum CDrawStyle : int32_t
{
    kDrawStroked = 0,
    kDrawFilled = 1,
    kDrawFilledAndStroked = 2
};

// Draw modes: 4 adds light (LED meters and lamps); any other value blends normally.
enum CDrawMode : int32_t
{
    kCopyMode = 0,
    kAntialias = 3,
    kAdditiveMode = 4
};

enum CHoriTxtAlign : int32_t
{
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2
};

class CDrawContext : public CBaseObject
{
public:
    // With a frame: borrows its renderer and offscreen bitmap, clip = the frame's size. Without: owns a
    // 1000 x 1000 bitmap and a renderer of its own.
    CDrawContext(IDrawFrame* frame, void* systemContext, void* window);
    // A context over a surface someone else owns (a bitmap's own context): clip (0, 0, 1000, 1000) as
    // without a frame, but nothing is allocated.
    CDrawContext(QuarnAGG* renderer, IOSBitmap* bitmap);
    ~CDrawContext() override;
    void forget() override;

    // Drops an owned surface and draws through renderer (not owned); null leaves no renderer.
    void setAGGRenderer(QuarnAGG* renderer);
    void setBitmap(IOSBitmap* b) { bitmap = b; }
    // Shows the bitmap in the given platform context (a frame sink), or in the stored one when null.
    void blit(void* systemContext = nullptr);

    QuarnAGG* getRenderer() const { return renderer; }
    IOSBitmap* getBitmap() const { return bitmap; }
    IDrawFrame* getFrame() const { return frame; }
    void* getSystemContext() const { return systemContext; }
    void* getWindow() const { return window; }
    bool ownsSurface() const { return owns; }

    const CPoint& getOffset() const { return offset; }
    void setOffset(const CPoint& p) { offset = p; }

    void setLineWidth(double width);
    double getLineWidth() const { return lineWidth; }
    void setDrawMode(int32_t mode);
    int32_t getDrawMode() const { return drawMode; }
    void setFrameColor(CColor color);
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(CColor color);
    CColor getFillColor() const { return fillColor; }
    void setFontColor(CColor color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }

    // rect in view coordinates; stored with the offset added.
    void setClipRect(const CRect& rect);
    void resetClipRect();
    // The clip as stored: frame coordinates, the offset added.
    const CRect& getClipRect() const { return clipRect; }
    // The clip in the current view's coordinates.
    CRect getLocalClipRect() const;

    // Writes style and any non-zero size into the shared descriptor (NaN counts as non-zero).
    void setFont(CFontDesc* font, double size = 0.0, long style = 0);
    CFontDesc* getFont() const { return font; }
    double getFontSize() const { return fontSize; }
    void setMasterAlpha_32f(float alpha);

    void line(double x1, double y1, double x2, double y2);
    void moveTo(const CPoint& p);
    void lineTo(const CPoint& p);
    const CPoint& getPen() const { return pen; }
    void drawRect(const CRect& rect, int32_t style = kDrawStroked);
    void drawRoundRect(const CRect& rect, float radius, int32_t style = kDrawStroked);
    void drawRoundRect(const CRect& rect, float r1, float r2, float r3, float r4,
                       int32_t style = kDrawStroked);
    // The second angle is the sweep from the first, in degrees clockwise on screen from +x.
    void drawArc(const CRect& rect, float startDegrees, float sweepDegrees, int32_t style = kDrawStroked);
    void drawEllipse(const CRect& rect, int32_t style = kDrawStroked);
    // Draws with the renderer's current colours: set the frame and fill colours right before.
    void drawPolygon(const CPoint* points, int count, int32_t style = kDrawStroked, bool close = false,
                     bool align = false);
    void clear();
    void clear(CColor color);

    double getStringWidth(const char* text);
    void drawString(const char* text, const CRect& rect, bool useFontColor = false,
                    int32_t alignment = kCenterText);
    void drawStringMultiline(const char* text, const CRect& rect, bool useFontColor = false,
                             int32_t alignment = kCenterText);

private:
    void initState();
    void applyStyle(int32_t style);
    void drawLine(const char* text, size_t length, const CRect& rect, bool useFontColor, int32_t alignment);
    CRect surfaceRect() const;

    CPoint offset;
    void* systemContext = nullptr;
    void* window = nullptr;
    IDrawFrame* frame = nullptr;
    CFontDesc* font = nullptr;
    CColor fontColor;
    CPoint pen;
    double lineWidth = 1.0;
    CColor frameColor;
    CColor fillColor;
    int32_t drawMode = 0;
    CRect clipRect;
    bool owns = false;
    QuarnAGG* renderer = nullptr;
    IOSBitmap* bitmap = nullptr;
    double fontSize = 0.0;
};

} // namespace Pavo
