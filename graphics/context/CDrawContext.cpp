/*
 * Turns drawing calls in view coordinates into renderer calls by adding the current offset, and
 * records colours, line width, draw mode, clip and font beside the renderer's own. The
 * constructors pick a borrowed or an owned surface, then initState() sends the defaults.
 * Rectangles, arcs and ellipses go through applyStyle() before their geometry; text goes through
 * drawLine(), which narrows the clip, may swap the colours, and puts both back. Without a
 * renderer, state is still recorded but nothing is drawn; applyStyle() and drawLine() rely on
 * their callers for that check.
 */
#include "graphics/context/CDrawContext.h"

#include "graphics/base/CColorAgg.h"
#include "graphics/bitmap/CMACBitmap.h"
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/IDrawFrame.h"
#include "graphics/fonts/CFontDesc.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Pavo
{

namespace
{

constexpr double kFramelessSize = 1000.0;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

} // namespace

CDrawContext::CDrawContext(IDrawFrame* f, void* sysContext, void* win)
    : systemContext(sysContext), window(win), frame(f)
{
    // With a frame, owns stays false, so the borrowed renderer and bitmap are not deleted with
    // this context.
    if (frame)
    {
        clipRect = frame->getDrawFrameSize();
        renderer = frame->getDrawFrameRenderer();
        bitmap = frame->getDrawFrameBitmap();
    }
    else
    {
        clipRect = CRect(0, 0, kFramelessSize, kFramelessSize);
        auto* own = new CMACBitmap();
        own->setSize(static_cast<uint32_t>(clipRect.width()), static_cast<uint32_t>(clipRect.height()));
        bitmap = own;
        renderer = new QuarnAGG();
        // Without pixels (out of memory) the renderer gets an empty buffer and draws nothing.
        renderer->attach(own->getPixelPtr(), own->getWidth(), own->getHeight(),
                         static_cast<int32_t>(own->getBytesPerRow()));
        owns = true;
    }
    // Comes last because it sends the defaults to the renderer chosen above.
    initState();
}

CDrawContext::CDrawContext(QuarnAGG* r, IOSBitmap* b)
    : clipRect(0, 0, kFramelessSize, kFramelessSize), renderer(r), bitmap(b)
{
    initState();
}

void CDrawContext::initState()
{
    setFrameColor(kWhiteCColor);
    setLineWidth(1.0);
    setFillColor(kBlackCColor);
    fontColor = kWhiteCColor;

    // The style reset is written into the shared normal font, while the size is read from it, so a
    // size set there earlier through setFont() carries over to new contexts.
    font = kNormalFont;
    font->setStyle(0);
    fontSize = font->getSize();
    const char* data = nullptr;
    long length = 0;
    font->getFont(data, length);
    if (renderer && data) renderer->font(font->getName(), data, length, fontSize, font->getCacheType());

    drawMode = 0;
    if (renderer) renderer->blendMode(QuarnAGG::BlendAlpha);
}

CDrawContext::~CDrawContext()
{
    // Setting a null renderer releases an owned surface and leaves a borrowed one alone.
    setAGGRenderer(nullptr);
}

void CDrawContext::forget()
{
    CBaseObject::forget();
}

// The stored state is not sent to the new renderer here: line width, clip, font and draw mode
// reach it when they are next set. r must not be the owned renderer, which is deleted before r is
// stored.
void CDrawContext::setAGGRenderer(QuarnAGG* r)
{
    if (owns)
    {
        // The renderer goes first, as it is attached to the bitmap's pixels.
        delete renderer;
        delete bitmap;
        bitmap = nullptr;
        owns = false;
    }
    renderer = r;
}

void CDrawContext::blit(void* sysContext)
{
    if (bitmap) bitmap->drawToContext(sysContext ? sysContext : systemContext, nullptr, nullptr);
}

void CDrawContext::setLineWidth(double width)
{
    lineWidth = width;
    if (renderer) renderer->lineWidth(width);
}

void CDrawContext::setDrawMode(int32_t mode)
{
    drawMode = mode;
    if (renderer) renderer->blendMode(mode == kAdditiveMode ? QuarnAGG::BlendAdd : QuarnAGG::BlendAlpha);
}

void CDrawContext::setFrameColor(CColor color)
{
    frameColor = color;
    if (renderer) renderer->lineColor(aggColorFromCColor(color));
}

void CDrawContext::setFillColor(CColor color)
{
    fillColor = color;
    if (renderer) renderer->fillColor(aggColorFromCColor(color));
}

CRect CDrawContext::surfaceRect() const
{
    // The frame is asked each time, so after a resize the next resetClipRect() uses the new size.
    return frame ? frame->getDrawFrameSize() : CRect(0, 0, kFramelessSize, kFramelessSize);
}

// The stored clip does not follow a later setOffset(). With offset (10, 20), the rect (0, 0, 100,
// 50) is stored as (10, 20, 110, 70); getLocalClipRect() subtracts the offset of the moment, so it
// returns the same rect only while the offset is unchanged.
void CDrawContext::setClipRect(const CRect& rect)
{
    clipRect = rect;
    clipRect.offset(offset);
    if (renderer) renderer->clipBox(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
}

void CDrawContext::resetClipRect()
{
    clipRect = surfaceRect();
    clipRect.offset(offset);
    if (renderer) renderer->clipBox(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
}

CRect CDrawContext::getLocalClipRect() const
{
    CRect r = clipRect;
    r.offset(-offset.x, -offset.y);
    return r;
}

// A null font leaves the current one in place. The descriptor is held by plain pointer without
// ownership, so it has to outlive its use here.
void CDrawContext::setFont(CFontDesc* f, double size, long style)
{
    if (!f) return;
    font = f;
    font->setStyle(style);
    if (size != 0.0)
    {
        font->setSize(size);
        fontSize = size;
    }
    else
        fontSize = font->getSize();
    const char* data = nullptr;
    long length = 0;
    font->getFont(data, length);
    // Without loaded font data the renderer keeps the font it had, though font and fontSize have
    // already changed.
    if (renderer && data) renderer->font(font->getName(), data, length, fontSize, font->getCacheType());
}

void CDrawContext::setMasterAlpha_32f(float alpha)
{
    if (renderer) renderer->masterAlpha(alpha);
}

// Needs a renderer. The colours are sent anew for each shape because the one before may have
// switched fill or line off; an unknown style leaves the renderer's settings as they are.
void CDrawContext::applyStyle(int32_t style)
{
    switch (style)
    {
    case kDrawStroked:
        renderer->noFill();
        renderer->lineColor(aggColorFromCColor(frameColor));
        break;
    case kDrawFilled:
        renderer->noLine();
        renderer->fillColor(aggColorFromCColor(fillColor));
        break;
    case kDrawFilledAndStroked:
        renderer->fillColor(aggColorFromCColor(fillColor));
        renderer->lineColor(aggColorFromCColor(frameColor));
        break;
    default:
        break;
    }
}

void CDrawContext::line(double x1, double y1, double x2, double y2)
{
    if (renderer) renderer->line(x1 + offset.x, y1 + offset.y, x2 + offset.x, y2 + offset.y);
}

void CDrawContext::moveTo(const CPoint& p)
{
    // The pen is stored with the offset already added, so a setOffset() between moveTo() and
    // lineTo() shifts the end of the line but not its start.
    pen = CPoint(p.x + offset.x, p.y + offset.y);
}

void CDrawContext::lineTo(const CPoint& p)
{
    const CPoint to(p.x + offset.x, p.y + offset.y);
    if (renderer) renderer->line(pen.x, pen.y, to.x, to.y);
    // The pen advances even without a renderer, so chained calls each start where the last one
    // ended.
    pen = to;
}

void CDrawContext::drawRect(const CRect& rect, int32_t style)
{
    if (!renderer) return;
    applyStyle(style);
    renderer->rectangle(rect.left + offset.x, rect.top + offset.y, rect.right + offset.x,
                        rect.bottom + offset.y);
}

void CDrawContext::drawRoundRect(const CRect& rect, float radius, int32_t style)
{
    if (!renderer) return;
    applyStyle(style);
    renderer->roundedRect(rect.left + offset.x, rect.top + offset.y, rect.right + offset.x,
                          rect.bottom + offset.y, radius);
}

void CDrawContext::drawRoundRect(const CRect& rect, float r1, float r2, float r3, float r4, int32_t style)
{
    if (!renderer) return;
    applyStyle(style);
    double x1 = rect.left + offset.x, y1 = rect.top + offset.y;
    double x2 = rect.right + offset.x, y2 = rect.bottom + offset.y;
    // alignPoint() adjusts the coordinates in place, so both corners are aligned before the shape
    // is built from them.
    renderer->alignPoint(x1, y1);
    renderer->alignPoint(x2, y2);
    renderer->roundedRect(x1, y1, x2, y2, r1, r2, r3, r4);
}

void CDrawContext::drawArc(const CRect& rect, float startDegrees, float sweepDegrees, int32_t style)
{
    if (!renderer) return;
    applyStyle(style);
    // The shape is passed as a centre and two radii: a rect (0, 0, 100, 50) gives centre (50, 25)
    // before the offset, with radii 50 and 25.
    const CPoint c = rect.center();
    renderer->arc(c.x + offset.x, c.y + offset.y, (rect.right - rect.left) / 2.0,
                  (rect.bottom - rect.top) / 2.0, startDegrees * kDegreesToRadians,
                  sweepDegrees * kDegreesToRadians);
}

void CDrawContext::drawEllipse(const CRect& rect, int32_t style)
{
    if (!renderer) return;
    applyStyle(style);
    const CPoint c = rect.center();
    renderer->ellipse(c.x + offset.x, c.y + offset.y, (rect.right - rect.left) / 2.0,
                      (rect.bottom - rect.top) / 2.0);
}

// Builds the path point by point and draws it once, without applyStyle(): style only chooses
// between fill and stroke. Any value other than stroked or filled means both here.
void CDrawContext::drawPolygon(const CPoint* points, int count, int32_t style, bool close, bool align)
{
    if (!renderer || !points || count < 1) return;
    // Path data left in the renderer would otherwise be drawn along with this polygon.
    renderer->resetPath();
    for (int i = 0; i < count; ++i)
    {
        double x = points[i].x + offset.x, y = points[i].y + offset.y;
        if (align) renderer->alignPoint(x, y);
        // The first point gets both a moveTo and a lineTo, so even a single point leaves a
        // segment, of zero length.
        if (i == 0) renderer->moveTo(x, y);
        renderer->lineTo(x, y);
    }
    if (close) renderer->closePolygon();
    const QuarnAGG::DrawPathFlag flag = style == kDrawStroked  ? QuarnAGG::StrokeOnly
                                        : style == kDrawFilled ? QuarnAGG::FillOnly
                                                               : QuarnAGG::FillAndStroke;
    renderer->drawPath(flag);
    renderer->resetPath();
}

void CDrawContext::clear()
{
    if (renderer) renderer->clearAll(0, 0, 0, 0);
}

void CDrawContext::clear(CColor color)
{
    if (renderer) renderer->clearAll(color.red, color.green, color.blue, color.alpha);
}

double CDrawContext::getStringWidth(const char* text)
{
    if (!renderer || !text) return 0.0;
    return renderer->textWidth(text);
}

void CDrawContext::drawString(const char* text, const CRect& rect, bool useFontColor, int32_t alignment)
{
    if (!text || !renderer) return;
    drawLine(text, std::strlen(text), rect, useFontColor, alignment);
}

// Draws length bytes of text on one line, centred vertically in rect. Needs a renderer, and text
// must be readable at index length, which holds for both callers as they stop at a newline or at
// the terminator.
void CDrawContext::drawLine(const char* text, size_t length, const CRect& rect, bool useFontColor,
                            int32_t alignment)
{
    const CRect saved = getLocalClipRect();
    CRect r = rect;
    // Only the clip shrinks; the text is still placed by the full rect, so partly hidden text does
    // not shift. A rect (0, 0, 100, 20) under a clip (0, 0, 50, 100) is clipped to (0, 0, 50, 19),
    // yet its centre stays (50, 10).
    r.bound(saved);
    r.bottom -= 1;
    setClipRect(r);
    if (!r.isEmpty())
    {
        const CPoint centre = rect.center();
        QuarnAGG::Color line, fill;
        if (useFontColor)
        {
            line = renderer->lineColor();
            fill = renderer->fillColor();
            renderer->lineColor(aggColorFromCColor(fontColor));
            renderer->fillColor(aggColorFromCColor(fontColor));
        }
        // Any alignment other than centre or right starts at the left edge.
        double x = rect.left;
        QuarnAGG::TextAlignment align = QuarnAGG::AlignLeft;
        if (alignment == kCenterText)
        {
            x = centre.x;
            align = QuarnAGG::AlignCenter;
        }
        else if (alignment == kRightText)
        {
            x = rect.right;
            align = QuarnAGG::AlignRight;
        }
        renderer->textAlignment(align, QuarnAGG::AlignCenter);
        // The renderer takes a terminated string, so a line cut out of a longer text is copied
        // first; one that ends at the terminator is passed directly.
        if (text[length] == 0)
            renderer->text(x + offset.x, centre.y + offset.y, text, false);
        else
        {
            const std::string piece(text, length);
            renderer->text(x + offset.x, centre.y + offset.y, piece.c_str(), false);
        }
        if (useFontColor)
        {
            // Restored as stored: their alpha already carries the master alpha, so it must not again.
            const double master = renderer->masterAlpha();
            renderer->masterAlpha(1.0);
            renderer->lineColor(line);
            renderer->fillColor(fill);
            renderer->masterAlpha(master);
        }
    }
    // Also reached when r is empty, since the narrowed clip was set before that test.
    setClipRect(saved);
}

void CDrawContext::drawStringMultiline(const char* text, const CRect& rect, bool useFontColor,
                                       int32_t alignment)
{
    if (!text || !renderer) return;
    // Each newline adds a line, so a text ending in one counts an empty last line, which takes
    // part in the centring.
    int lines = 1;
    for (const char* p = text; *p; ++p)
        if (*p == '\n') ++lines;
    const double fh = renderer->fontHeight();
    // A font under one pixel high fits no line at all (and would divide by zero below).
    if (!(fh >= 1.0) || fh > 1.0e6) return;
    // The line step is the font height cut to whole pixels. For height 12.7 in a rect 100 high, h
    // = 12 and 8 lines fit; three lines are shifted down by (100 - 36) * 0.5 = 32.
    const int h = static_cast<int>(fh);
    double top = rect.top;
    double bottom = rect.top + h + 2;
    const double fitting = (rect.bottom - rect.top) / h;
    // Bounded before the cast, as converting a double too large for int is undefined; an empty or
    // inverted rect gives 0 and draws nothing.
    const int fit = fitting > 0.0 ? (fitting < 1.0e6 ? static_cast<int>(fitting) : 1000000) : 0;
    if (lines <= fit)
    {
        const double shift =
            static_cast<float>(rect.bottom - static_cast<double>(lines) * h - rect.top) * 0.5;
        top += shift;
        bottom += shift;
    }
    // When the text has too many lines, it starts at the top without a shift and the rest is
    // dropped.
    const int count = lines < fit ? lines : fit;
    const char* start = text;
    for (int i = 0; i < count; ++i)
    {
        const char* end = std::strchr(start, '\n');
        const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
        CRect box(rect.left, top, rect.right, bottom);
        // Each box is two pixels higher than the step, so it is cut back to stay inside rect.
        box.bound(rect);
        drawLine(start, length, box, useFontColor, alignment);
        top += h;
        bottom += h;
        if (!end) break;
        start = end + 1;
    }
}

} // namespace Pavo
