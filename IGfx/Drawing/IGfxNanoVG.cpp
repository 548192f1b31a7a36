/*
 * Implements the drawing backend on NanoVG over OpenGL: paths, fills, strokes, two-colour
 * gradients, bitmaps, layers, and text with fallback fonts. Each frame is drawn into an offscreen
 * main framebuffer sized to the window in pixels. EndFrame then copies it to the window
 * framebuffer, either whole or only the rectangles that the frame's clip regions reached, which
 * SetClipRegion collects. Layers and bitmaps made by CreateAPIBitmap are framebuffers of their
 * own, and changing target ends the open NanoVG frame and begins a new one. Framebuffers freed
 * mid-frame wait on a mutex-guarded stack until the frame ends. Decoded images live in a
 * per-context cache, while font data and fallback faces live in static storage that each context
 * retains and releases.
 */
#include "IGfx/Drawing/IGfxNanoVG.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "IGfx/IControl.h"
#include "IGfx/Drawing/NanoVGBatchedGL3.h"
#include "IGfx/ILayer.h"
#include "IGfx/PlatformFont.h"
#include "IGfx/Platforms/FontconfigHelpers.h"
#include "nanovg.h"
#include "nanovg_gl.h"
#include "nanovg_gl_utils.h"

namespace plugkit::gfx {

namespace {
// IColor channels run from 0 to 255, and NanoVG takes floats from 0 to 1. The blend weight scales
// only alpha, so alpha 255 with weight 0.5 gives 0.5.
NVGcolor NanoVGColor(const IColor& color, const IBlend* blend)
{
  const float weight = blend ? blend->mWeight : 1.f;
  return nvgRGBAf(static_cast<float>(color.R) / 255.f, static_cast<float>(color.G) / 255.f,
                  static_cast<float>(color.B) / 255.f, static_cast<float>(color.A) * weight / 255.f);
}

void NanoVGSetBlendMode(NVGcontext* vg, const IBlend* blend)
{
  if (!blend)
  {
    nvgGlobalCompositeOperation(vg, NVG_SOURCE_OVER);
    return;
  }
  // Blend methods with values 0 to 7 pass straight through as NanoVG composite operations, and 8
  // and 9 are mapped separately. Any other value leaves the current mode, which callers reset to
  // source-over after every draw.
  const int method = static_cast<int>(blend->mMethod);
  if (method >= 0 && method <= 7)
    nvgGlobalCompositeOperation(vg, method);
  else if (method == 8)
    nvgGlobalCompositeBlendFunc(vg, NVG_SRC_ALPHA, NVG_DST_ALPHA);
  else if (method == 9)
    nvgGlobalCompositeOperation(vg, NVG_XOR);
}

NVGpaint NanoVGPaint(NVGcontext* vg, const IPattern& pattern, const IBlend* blend)
{
  // Only the colours of the first and last stops are used, with the gradient running between them.
  const NVGcolor inner = NanoVGColor(pattern.GetStop(0).mColor, blend);
  const NVGcolor outer = NanoVGColor(pattern.GetStop(std::max(pattern.NStops() - 1, 0)).mColor, blend);
  const IMatrix& m = pattern.mTransform;
  // The pattern's matrix maps drawing space to gradient space. Its inverse is computed here so the
  // gradient's origin and axis can be given to NanoVG in drawing coordinates.
  double d = m.mXX * m.mYY - m.mYX * m.mXY;
  if (d == 0.0)
    d = 1e-12; // a degenerate transform stretches the gradient to a hard edge instead of dividing by zero
  const double ixx = m.mYY / d, iyx = -m.mYX / d, ixy = -m.mXY / d, iyy = m.mXX / d;
  const double itx = -m.mTX * m.mYY / d + m.mTY * m.mXY / d, ity = m.mTX * m.mYX / d - m.mTY * m.mXX / d;
  const float sx = static_cast<float>(itx), sy = static_cast<float>(ity);
  if (pattern.mType == EPatternType::Radial)
  {
    // For a radial gradient, the centre is the drawing point that maps to the gradient origin, and
    // the outer radius is the inverse x scale. A matrix scaling by 0.01 gives a radius of 100, and
    // the inner radius is stop 0's offset times that.
    const float outerR = static_cast<float>(ixx);
    return nvgRadialGradient(vg, sx, sy, pattern.GetStop(0).mOffset * outerR, outerR, inner, outer);
  }
  // A linear gradient runs from the drawing point that maps to gradient (0,0) to the one that maps
  // to (0,1). A unit matrix with translation (-10,-20) gives a start of (10,20) and an end of
  // (10,21).
  const float ex = static_cast<float>(ixy + itx), ey = static_cast<float>(iyy + ity);
  (void)iyx;
  return nvgLinearGradient(vg, sx, sy, ex, ey, inner, outer);
}

void NanoVGRect(NVGcontext* vg, const IRECT& r) { nvgRect(vg, r.L, r.T, r.W(), r.H()); }
} // namespace

//------------------------------------------------------------------------------------------------
// Bitmaps

IGfxNanoVG::Bitmap::Bitmap(IGfxNanoVG& owner, int image, float scale, bool sharedTexture)
  : mOwner(owner)
  , mVG(owner.mVG)
  , mSharedTexture(sharedTexture)
{
  // An image handle of 0 or below means there is no image, so the size stays 0×0.
  int w = 0, h = 0;
  if (image > 0)
    nvgImageSize(mVG, image, &w, &h);
  SetBitmap(image, w, h, scale, 1.f);
}

IGfxNanoVG::Bitmap::Bitmap(IGfxNanoVG& owner, int width, int height, float scale, float drawScale)
  : mOwner(owner)
  , mVG(owner.mVG)
{
  // The bitmap gets its own framebuffer, cleared to transparent, and an empty NanoVG frame is run
  // on it so its texture starts blank. If there is no context or creation fails, the image is 0,
  // which DrawBitmap skips. The new framebuffer is left bound; CreateAPIBitmap rebinds the main
  // one when called mid-frame.
  mFBO = mVG ? nvgluCreateFramebuffer(mVG, width, height, 0) : nullptr;
  if (!mFBO)
  {
    SetBitmap(0, 0, 0, scale, drawScale);
    return;
  }
  nvgluBindFramebuffer(mFBO);
  glViewport(0, 0, width, height);
  glClearColor(0.f, 0.f, 0.f, 0.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  nvgBeginFrame(mVG, static_cast<float>(width), static_cast<float>(height), 1.f);
  nvgEndFrame(mVG);
  SetBitmap(mFBO->image, width, height, scale, drawScale);
}

IGfxNanoVG::Bitmap::Bitmap(IGfxNanoVG& owner, int width, int height, const unsigned char* rgba, float scale,
                           float drawScale)
  : mOwner(owner)
  , mVG(owner.mVG)
{
  const int image = mVG ? nvgCreateImageRGBA(mVG, width, height, 0, rgba) : 0;
  SetBitmap(image, width, height, scale, drawScale);
}

IGfxNanoVG::Bitmap::~Bitmap()
{
  // A bitmap made with sharedTexture frees nothing. A framebuffer goes through DeleteFBO, which
  // defers deletion while a frame is drawing, and a plain image is deleted at once.
  if (mSharedTexture)
    return;
  if (mFBO)
    mOwner.DeleteFBO(mFBO);
  else if (GetBitmap() > 0 && mVG)
    nvgDeleteImage(mVG, GetBitmap());
}

//------------------------------------------------------------------------------------------------
// Life cycle

StaticStorage<IFontData>& IGfxNanoVG::FontCache()
{
  // A function-local static, so one font cache serves every context and is built on first use.
  static StaticStorage<IFontData> cache;
  return cache;
}

IGfxNanoVG::IGfxNanoVG(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
  : IGfx(dlg, w, h, fps, scale)
{
  // Each context holds a retain on the shared font and fallback-face storage from construction
  // until its destructor releases it.
  StaticStorage<IFontData>::Accessor(FontCache()).Retain();
  StaticStorage<FontconfigHelpers::FallbackFace>::Accessor(FontconfigHelpers::FallbackFaceCache()).Retain();
}

IGfxNanoVG::~IGfxNanoVG()
{
  {
    // The inner braces end this accessor before the fallback-face storage is accessed.
    StaticStorage<IFontData>::Accessor fonts(FontCache());
    fonts.Release();
    ClearFBOStack();
  }
  StaticStorage<FontconfigHelpers::FallbackFace>::Accessor(FontconfigHelpers::FallbackFaceCache()).Release();
  ClearBitmapCache();
}

void IGfxNanoVG::ClearBitmapCache() { StaticStorage<APIBitmap>::Accessor(mBitmapCache).Clear(); }

void IGfxNanoVG::OnViewInitialized(void*)
{
  // The context is created only once; a repeated call keeps the existing one.
  if (!mVG)
    mVG = nvgCreateBatchedGL3(NVG_ANTIALIAS);
}

void IGfxNanoVG::OnViewDestroyed()
{
  // Everything that holds GL objects of this context is released before the context itself:
  // controls, cached images, deferred framebuffers and the main framebuffer.
  RemoveAllControls();
  ClearBitmapCache();
  ClearFBOStack();
  if (mMainFrameBuffer)
  {
    nvgluDeleteFramebuffer(mMainFrameBuffer);
    mMainFrameBuffer = nullptr;
  }
  if (mVG)
  {
    nvgDeleteGL3(mVG);
    mVG = nullptr;
  }
}

void IGfxNanoVG::DrawResize()
{
  ActivateGLContext();
  if (mMainFrameBuffer)
  {
    nvgluDeleteFramebuffer(mMainFrameBuffer);
    mMainFrameBuffer = nullptr;
  }
  if (mVG)
  {
    // The main framebuffer is sized in physical pixels, so a 400×300 window at screen scale 2
    // gives 800×600. A zero size leaves no main framebuffer, and frames then draw straight into
    // the window framebuffer.
    const int w = static_cast<int>(static_cast<float>(WindowWidth()) * GetScreenScale());
    const int h = static_cast<int>(static_cast<float>(WindowHeight()) * GetScreenScale());
    if (w > 0 && h > 0)
      mMainFrameBuffer = nvgluCreateFramebuffer(mVG, w, h, 0);
    if (mMainFrameBuffer)
    {
      // A new target holds nothing yet; every pixel is redrawn by the full first frame.
      BindFramebuffer(mMainFrameBuffer, w, h);
      glClearColor(0.f, 0.f, 0.f, 0.f);
      glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
  }
  DeactivateGLContext();
}

void IGfxNanoVG::BindFramebuffer(NVGLUframebuffer* fbo, int pixelWidth, int pixelHeight)
{
  // A null framebuffer stands for the window's own framebuffer.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo ? fbo->fbo : WindowFramebuffer());
  glViewport(0, 0, pixelWidth, pixelHeight);
}

void IGfxNanoVG::BindMainFramebuffer()
{
  BindFramebuffer(mMainFrameBuffer, static_cast<int>(static_cast<float>(WindowWidth()) * GetScreenScale()),
                  static_cast<int>(static_cast<float>(WindowHeight()) * GetScreenScale()));
}

//------------------------------------------------------------------------------------------------
// Frames

void IGfxNanoVG::BeginFrame()
{
  mInDraw = true;
  // The region count is reset so that SetClipRegion collects only this frame's clips.
  mNFrameRegions = 0;
  IGfx::BeginFrame();
  BindMainFramebuffer();
  // NanoVG takes the size in drawing units plus the pixel ratio, not the pixel size.
  nvgBeginFrame(mVG, static_cast<float>(WindowWidth()), static_cast<float>(WindowHeight()), GetScreenScale());
}

void IGfxNanoVG::EndFrame()
{
  nvgEndFrame(mVG);
  const int w = static_cast<int>(static_cast<float>(WindowWidth()) * GetScreenScale());
  const int h = static_cast<int>(static_cast<float>(WindowHeight()) * GetScreenScale());
  // The pixels the frame's clips reached (they are aligned to whole pixels already; the rounding only
  // absorbs float error), as GL counts rows. A region that covers the window makes it a whole frame.
  const float s = GetBackingPixelScale();
  // Each clip is converted to pixels and flipped, because GL counts rows from the bottom. With h
  // 600 and scale 2, a clip with T 10 and B 60 covers pixel rows 480 to 580.
  for (int i = 0; i < mNFrameRegions; ++i)
  {
    const IRECT& c = mFrameClips[i];
    const int l = std::clamp(static_cast<int>(std::floor(c.L * s + 0.01f)), 0, w);
    const int r = std::clamp(static_cast<int>(std::ceil(c.R * s - 0.01f)), l, w);
    const int t = std::clamp(static_cast<int>(std::floor(c.T * s + 0.01f)), 0, h);
    const int b = std::clamp(static_cast<int>(std::ceil(c.B * s - 0.01f)), t, h);
    int* p = mFramePixels[i];
    p[0] = l;
    p[1] = h - b;
    p[2] = r;
    p[3] = h - t;
    // Zero regions is what later selects a full copy. Setting it also ends this loop.
    if (l == 0 && t == 0 && r == w && b == h)
      mNFrameRegions = 0;
  }
  if (mMainFrameBuffer)
  {
    // The main framebuffer holds the whole picture at the window's pixel size: a straight copy shows
    // it, with no second NanoVG pass (and its own draw submission) for one textured rectangle.
    // Asked first: a derived class may make (and bind) its window target on demand.
    const unsigned window = WindowFramebuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mMainFrameBuffer->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
    glViewport(0, 0, w, h);
    // The whole frame is copied when no region was recorded, when a region covered the window, or
    // when PresentsChangedPixelsOnly is false.
    if (mNFrameRegions == 0 || !PresentsChangedPixelsOnly())
      glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    else
      for (int i = 0; i < mNFrameRegions; ++i)
      {
        const int* p = mFramePixels[i];
        glBlitFramebuffer(p[0], p[1], p[2], p[3], p[0], p[1], p[2], p[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
      }
  }
  BindFramebuffer(nullptr, w, h);
  mInDraw = false;
  // Framebuffers released during the frame are deleted now that drawing has stopped.
  ClearFBOStack();
}

void IGfxNanoVG::DeleteFBO(NVGLUframebuffer* fbo)
{
  // NanoVG submits its drawing at nvgEndFrame, so during a frame a framebuffer can still be
  // referenced by queued work. Its deletion therefore waits for ClearFBOStack at EndFrame.
  // mFBOMutex guards the stack in both places.
  if (!mInDraw)
  {
    nvgluDeleteFramebuffer(fbo);
    return;
  }
  std::lock_guard<std::mutex> lock(mFBOMutex);
  mFBOStack.push(fbo);
}

void IGfxNanoVG::ClearFBOStack()
{
  std::lock_guard<std::mutex> lock(mFBOMutex);
  while (!mFBOStack.empty())
  {
    nvgluDeleteFramebuffer(mFBOStack.top());
    mFBOStack.pop();
  }
}

void IGfxNanoVG::UpdateLayer()
{
  if (!mVG)
    return;
  // Called when the target changes. The open frame is ended to flush what was drawn, then a new
  // one begins on the top layer's framebuffer at the layer's pixel size. When no layer is pushed
  // and a frame is drawing, it begins on the main framebuffer instead.
  nvgEndFrame(mVG);
  const float ds = GetDrawScale();
  if (!mLayers.empty())
  {
    ILayer* layer = mLayers.top();
    auto* bitmap = static_cast<Bitmap*>(layer->GetAPIBitmap());
    if (!bitmap || !bitmap->GetFBO())
      return;
    BindFramebuffer(bitmap->GetFBO(), bitmap->GetWidth(), bitmap->GetHeight());
    nvgBeginFrame(mVG, layer->Bounds().W() * ds, layer->Bounds().H() * ds, GetScreenScale());
  }
  else if (mInDraw)
  {
    BindMainFramebuffer();
    nvgBeginFrame(mVG, static_cast<float>(WindowWidth()), static_cast<float>(WindowHeight()), GetScreenScale());
  }
}

//------------------------------------------------------------------------------------------------
// Paths

void IGfxNanoVG::PathClear() { nvgBeginPath(mVG); }

void IGfxNanoVG::PathClose() { nvgClosePath(mVG); }

void IGfxNanoVG::PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding)
{
  // Angles arrive in degrees measured from straight up, and NanoVG wants radians from the positive
  // x axis. Hence the 90° shift: 0° becomes -π/2.
  constexpr float pi = 3.1415927f;
  nvgArc(mVG, cx, cy, r, (a1 - 90.f) / 180.f * pi, (a2 - 90.f) / 180.f * pi,
         winding == EWinding::CW ? NVG_CW : NVG_CCW);
}

void IGfxNanoVG::PathMoveTo(float x, float y) { nvgMoveTo(mVG, x, y); }

void IGfxNanoVG::PathLineTo(float x, float y) { nvgLineTo(mVG, x, y); }

void IGfxNanoVG::PathSetWinding(bool clockwise) { nvgPathWinding(mVG, clockwise ? NVG_CW : NVG_CCW); }

void IGfxNanoVG::PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2)
{
  nvgBezierTo(mVG, c1x, c1y, c2x, c2y, x2, y2);
}

void IGfxNanoVG::PathQuadraticBezierTo(float cx, float cy, float x2, float y2) { nvgQuadTo(mVG, cx, cy, x2, y2); }

void IGfxNanoVG::PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                            const IBlend* blend)
{
  const int cap = static_cast<int>(options.mCapOption);
  // Cap values 0 to 2 pass through as NanoVG caps; any other value keeps the current cap.
  if (cap >= 0 && cap <= 2)
    nvgLineCap(mVG, cap);
  switch (options.mJoinOption)
  {
  case ELineJoin::Miter: nvgLineJoin(mVG, NVG_MITER); break;
  case ELineJoin::Round: nvgLineJoin(mVG, NVG_ROUND); break;
  case ELineJoin::Bevel: nvgLineJoin(mVG, NVG_BEVEL); break;
  }
  nvgMiterLimit(mVG, options.mMiterLimit);
  nvgStrokeWidth(mVG, thickness);
  if (pattern.mType == EPatternType::Solid)
    nvgStrokeColor(mVG, NanoVGColor(pattern.GetStop(0).mColor, blend));
  else
    nvgStrokePaint(mVG, NanoVGPaint(mVG, pattern, blend));
  nvgPathWinding(mVG, NVG_CCW);
  NanoVGSetBlendMode(mVG, blend);
  nvgStroke(mVG);
  // Resetting to source-over after each draw keeps a blend confined to the draw it was given for.
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  // Without mPreserve the path is discarded so the next draw starts empty. With it, the same path
  // can be filled or stroked again.
  if (!options.mPreserve)
    nvgBeginPath(mVG);
}

void IGfxNanoVG::PathFill(const IPattern& pattern, const IFillOptions& options, const IBlend* blend)
{
  // NanoVG takes a winding per sub-path rather than a fill rule. The last sub-path gets CCW for
  // Winding and CW for EvenOdd, and any other rule leaves it as it is.
  if (options.mFillRule == EFillRule::Winding)
    nvgPathWinding(mVG, NVG_CCW);
  else if (options.mFillRule == EFillRule::EvenOdd)
    nvgPathWinding(mVG, NVG_CW);
  if (pattern.mType == EPatternType::Solid)
    nvgFillColor(mVG, NanoVGColor(pattern.GetStop(0).mColor, blend));
  else
    nvgFillPaint(mVG, NanoVGPaint(mVG, pattern, blend));
  NanoVGSetBlendMode(mVG, blend);
  nvgFill(mVG);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  if (!options.mPreserve)
    nvgBeginPath(mVG);
}

void IGfxNanoVG::PathTransformSetMatrix(const IMatrix& m)
{
  if (!mVG)
    return;
  // The whole transform is rebuilt each time: draw scale, then a shift bringing the layer's
  // top-left to 0,0 (a layer's framebuffer starts there), then m. With draw scale 2, a layer at
  // (100,50) and identity m, point (110,60) lands at (20,20).
  nvgResetTransform(mVG);
  nvgScale(mVG, GetDrawScale(), GetDrawScale());
  if (!mLayers.empty())
    nvgTranslate(mVG, -mLayers.top()->Bounds().L, -mLayers.top()->Bounds().T);
  nvgTransform(mVG, static_cast<float>(m.mXX), static_cast<float>(m.mYX), static_cast<float>(m.mXY),
               static_cast<float>(m.mYY), static_cast<float>(m.mTX), static_cast<float>(m.mTY));
}

void IGfxNanoVG::SetClipRegion(const IRECT& r)
{
  nvgScissor(mVG, r.L, r.T, r.W(), r.H());
  // Every draw into the main framebuffer is confined to its clip, so the clips are what the frame can
  // change there: kept as a few rectangles, a clip joining the first one it meets (the controls of one
  // region meet it), the last taking whatever does not fit.
  if (!mInDraw || !mLayers.empty() || !(r.W() > 0.f && r.H() > 0.f))
    return;
  // A clip within one unit of an existing region merges into it. Clips (0,0,10,10) and
  // (10.5,0,20,10) become (0,0,20,10).
  for (int i = 0; i < mNFrameRegions; ++i)
    if (mFrameClips[i].GetPadded(1.f).Intersects(r))
    {
      mFrameClips[i] = mFrameClips[i].Union(r);
      return;
    }
  // Once kMaxFrameRegions are held, further clips widen the last one, which can then take in
  // unchanged pixels as well.
  if (mNFrameRegions < kMaxFrameRegions)
    mFrameClips[mNFrameRegions++] = r;
  else
    mFrameClips[kMaxFrameRegions - 1] = mFrameClips[kMaxFrameRegions - 1].Union(r);
}

void IGfxNanoVG::LastFrameRegion(int i, int& x, int& y, int& w, int& h) const
{
  // Reports region i of the last EndFrame as x, y, width and height in GL pixels, counted from the
  // bottom. An index outside the range reads the first or last slot.
  const int* p = mFramePixels[std::clamp(i, 0, kMaxFrameRegions - 1)];
  x = p[0];
  y = p[1];
  w = p[2] - p[0];
  h = p[3] - p[1];
}

//------------------------------------------------------------------------------------------------
// Dotted lines

void IGfxNanoVG::DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                                float thickness, float dashLen)
{
  PathClear();
  PathMoveTo(x1, y1);
  const float length = std::hypot(x2 - x1, y2 - y1);
  // A dash length of 0 (or less) cannot divide the line; nothing is drawn.
  const float count = dashLen > 0.f ? std::round(length / dashLen) : 0.f;
  if (count >= 2.f && count < 1e6f)
  {
    const int n = static_cast<int>(count);
    const float t = 1.f / static_cast<float>(n);
    for (int i = 1; i < n; i += 2)
    {
      PathLineTo(x1 + static_cast<float>(i) * t * (x2 - x1), y1 + static_cast<float>(i) * t * (y2 - y1));
      PathMoveTo(x1 + static_cast<float>(i + 1) * t * (x2 - x1), y1 + static_cast<float>(i + 1) * t * (y2 - y1));
    }
  }
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

void IGfxNanoVG::DrawDottedRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness,
                                float dashLen)
{
  PathClear();
  if (!(dashLen > 0.f))
    return;
  // Each side takes ceil(side/(2·dashLen)) dash-and-gap pairs, drawn clockwise from the top-left,
  // with positions clamped to the bounds. Width 25 with dashLen 10 gives 2 pairs: dashes from 0 to
  // 10 and from 20 to 25.
  const int xs = static_cast<int>(std::ceil(bounds.W() / (2.f * dashLen)));
  const int ys = static_cast<int>(std::ceil(bounds.H() / (2.f * dashLen)));
  float x = bounds.L, y = bounds.T;
  PathMoveTo(x, y);
  auto step = [&](float& v, float d, float lo, float hi, bool draw) {
    v = std::clamp(v + d, lo, hi);
    if (draw)
      PathLineTo(x, y);
    else
      PathMoveTo(x, y);
  };
  for (int i = 0; i < xs; ++i)
  {
    step(x, dashLen, bounds.L, bounds.R, true);
    step(x, dashLen, bounds.L, bounds.R, false);
  }
  for (int i = 0; i < ys; ++i)
  {
    step(y, dashLen, bounds.T, bounds.B, true);
    step(y, dashLen, bounds.T, bounds.B, false);
  }
  for (int i = 0; i < xs; ++i)
  {
    step(x, -dashLen, bounds.L, bounds.R, true);
    step(x, -dashLen, bounds.L, bounds.R, false);
  }
  for (int i = 0; i < ys; ++i)
  {
    step(y, -dashLen, bounds.T, bounds.B, true);
    step(y, -dashLen, bounds.T, bounds.B, false);
  }
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

void IGfxNanoVG::DrawFastDropShadow(const IRECT& inner, const IRECT& outer, float xyDrop, float roundness, float blur,
                                    const IBlend* blend)
{
  // A box gradient shifted by xyDrop fades from the shadow colour inside inner to transparent over
  // blur, and it is filled across all of outer. Only the blend's weight is used; its mode is not
  // applied.
  const NVGpaint shadow =
    nvgBoxGradient(mVG, inner.L + xyDrop, inner.T + xyDrop, inner.W(), inner.H(), roundness, blur,
                   NanoVGColor(COLOR_BLACK_DROP_SHADOW, blend), NanoVGColor(COLOR_TRANSPARENT, nullptr));
  nvgBeginPath(mVG);
  NanoVGRect(mVG, outer);
  nvgFillPaint(mVG, shadow);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  nvgFill(mVG);
  nvgBeginPath(mVG);
}

//------------------------------------------------------------------------------------------------
// Bitmaps

bool IGfxNanoVG::BitmapExtSupported(const char* ext)
{
  if (!ext)
    return false;
  std::string lower(ext);
  // The test looks at the first 31 characters, as the extension buffer holds no more.
  if (lower.size() > 31)
    lower.resize(31);
  // The test is a case-insensitive substring match, so "PNG", "a.jpeg" and "jpgx" all pass.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("png") != std::string::npos || lower.find("jpg") != std::string::npos ||
         lower.find("jpeg") != std::string::npos;
}

IBitmap IGfxNanoVG::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  if (!name)
    return IBitmap();
  // A target scale of 0 means the screen scale rounded up, so 1.5 gives 2.
  if (targetScale == 0)
    targetScale = static_cast<int>(std::ceil(GetScreenScale()));
  StaticStorage<APIBitmap>::Accessor cache(mBitmapCache);
  if (APIBitmap* cached = cache.Find(name, targetScale))
    return IBitmap(cached, nStates, framesAreHorizontal, name);

  const char* dot = std::strrchr(name, '.');
  // Without a dot, the whole name serves as the extension.
  const std::string ext = dot ? dot + 1 : name;
  int sourceScale = 0;
  TextString path;
  const EResourceLocation found = SearchImageResource(name, ext.c_str(), path, targetScale, sourceScale);
  if (found == EResourceLocation::NotFound || !BitmapExtSupported(ext.c_str()))
    return IBitmap();
  // The file is cached under the scale it was found at; look there before decoding it again.
  APIBitmap* bitmap = cache.Find(name, sourceScale);
  if (!bitmap)
  {
    bitmap = LoadAPIBitmap(path.Get(), sourceScale, found, ext.c_str());
    if (!bitmap)
      return IBitmap();
    cache.Add(bitmap, name, sourceScale);
  }
  return IBitmap(bitmap, nStates, framesAreHorizontal, name);
}

APIBitmap* IGfxNanoVG::LoadAPIBitmap(const char* fileNameOrResID, int scale, EResourceLocation location, const char*)
{
  int image = 0;
  // Only files at an absolute path are decoded here, with the GL context made current for texture
  // creation. Other locations give image 0, and a PreloadedTexture bitmap is also marked shared so
  // that its destructor frees nothing.
  if (location == EResourceLocation::AbsolutePath && mVG)
  {
    ActivateGLContext();
    image = nvgCreateImage(mVG, fileNameOrResID, 0);
    DeactivateGLContext();
    ++mDecodeCount;
  }
  return new Bitmap(*this, image, static_cast<float>(scale), location == EResourceLocation::PreloadedTexture);
}

APIBitmap* IGfxNanoVG::LoadAPIBitmap(const char* name, const void* pData, int dataSize, int scale)
{
  StaticStorage<APIBitmap>::Accessor cache(mBitmapCache);
  // Bitmaps are cached under name and scale, so a repeated pair returns the first bitmap without
  // decoding. A failed decode is cached as well, with image 0.
  if (APIBitmap* cached = cache.Find(name, scale))
    return cached;
  int image = 0;
  if (mVG && pData && dataSize > 0)
  {
    ActivateGLContext();
    image = nvgCreateImageMem(mVG, 0, static_cast<unsigned char*>(const_cast<void*>(pData)), dataSize);
    DeactivateGLContext();
    ++mDecodeCount;
  }
  auto* bitmap = new Bitmap(*this, image, static_cast<float>(scale), false);
  cache.Add(bitmap, name, scale);
  return bitmap;
}

APIBitmap* IGfxNanoVG::FindCachedBitmap(const char* name, int scale)
{
  return StaticStorage<APIBitmap>::Accessor(mBitmapCache).Find(name, scale);
}

void IGfxNanoVG::RetainBitmap(const IBitmap& bitmap, const char* cacheName)
{
  // Scaled copies live in this context's cache, beside the images they were made from.
  if (APIBitmap* b = bitmap.GetAPIBitmap())
    StaticStorage<APIBitmap>::Accessor(mBitmapCache).Add(b, cacheName, b->GetScale());
}

APIBitmap* IGfxNanoVG::CreateAPIBitmap(int width, int height, float scale, double drawScale, bool)
{
  // NanoVG cannot change target inside a frame. The open frame is ended, flushing its work to the
  // main framebuffer, the bitmap's framebuffer is created and cleared, and a frame is then
  // reopened on the main framebuffer.
  if (mInDraw)
    nvgEndFrame(mVG);
  auto* bitmap = new Bitmap(*this, width, height, scale, static_cast<float>(drawScale));
  if (mInDraw)
  {
    BindMainFramebuffer();
    nvgBeginFrame(mVG, static_cast<float>(WindowWidth()), static_cast<float>(WindowHeight()), GetScreenScale());
    // A new NanoVG frame forgets the clip and transform; the control drawing on keeps both.
    if (mLayers.empty())
      PathClipRegion();
  }
  return bitmap;
}

void IGfxNanoVG::DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY, const IBlend* blend)
{
  const APIBitmap* b = bitmap.GetAPIBitmap();
  if (!b || b->GetBitmap() <= 0)
    return;
  // Texture pixels number scale × drawScale per drawing unit, so the paint scales by the inverse:
  // a scale-2 bitmap at draw scale 1 maps 200 texture pixels onto 100 units. The offset moves the
  // image by srcX and srcY relative to the top-left of dest.
  const float k = 1.f / (b->GetScale() * b->GetDrawScale());
  NVGpaint paint;
  std::memset(&paint, 0, sizeof(paint));
  nvgTransformScale(paint.xform, k, k);
  paint.xform[4] = dest.L - static_cast<float>(srcX);
  paint.xform[5] = dest.T - static_cast<float>(srcY);
  paint.extent[0] = static_cast<float>(bitmap.W()) * b->GetScale();
  paint.extent[1] = static_cast<float>(bitmap.H()) * b->GetScale();
  // NanoVG multiplies the image by the paint colour, so white keeps the image's colours and the
  // alpha carries the blend weight.
  paint.innerColor = paint.outerColor = nvgRGBAf(1.f, 1.f, 1.f, blend ? blend->mWeight : 1.f);
  paint.image = b->GetBitmap();
  nvgBeginPath(mVG);
  NanoVGRect(mVG, dest);
  nvgFillPaint(mVG, paint);
  NanoVGSetBlendMode(mVG, blend);
  nvgFill(mVG);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  nvgBeginPath(mVG);
}

//------------------------------------------------------------------------------------------------
// Layer pixels

void IGfxNanoVG::GetLayerBitmapData(const ILayerPtr& layer, RawBitmapData& data)
{
  const APIBitmap* b = layer ? layer->GetAPIBitmap() : nullptr;
  if (!b)
    return;
  const int w = b->GetWidth(), h = b->GetHeight();
  data.resize(static_cast<size_t>(w) * h * 4);
  if (data.size() < static_cast<size_t>(w) * h * 4)
    return;
  // PushLayer makes the layer the target before its pixels are read. Afterwards a frame is begun
  // again at the layer's size to replace the one ended here.
  PushLayer(layer.get());
  nvgEndFrame(mVG); // finish what the layer holds before reading it
  // An alignment of 1 packs rows tightly, whatever the width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
  // GL rows run bottom to top; callers get them top to bottom.
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
  // Row y is swapped with row h-1-y across the top half; when h is odd, the middle row stays where
  // it is.
  for (int y = 0; y < h / 2; ++y)
  {
    uint8_t* a = data.data() + static_cast<size_t>(y) * w * 4;
    uint8_t* z = data.data() + static_cast<size_t>(h - 1 - y) * w * 4;
    std::memcpy(row.data(), a, row.size());
    std::memcpy(a, z, row.size());
    std::memcpy(z, row.data(), row.size());
  }
  nvgBeginFrame(mVG, layer->Bounds().W() * GetDrawScale(), layer->Bounds().H() * GetDrawScale(), GetScreenScale());
  PopLayer();
}

void IGfxNanoVG::ApplyShadowMask(ILayerPtr& layer, RawBitmapData& mask, const IShadow& shadow)
{
  APIBitmap* b = layer ? layer->GetAPIBitmap() : nullptr;
  if (!b)
    return;
  const int w = b->GetWidth(), h = b->GetHeight();
  if (mask.size() < static_cast<size_t>(w) * h * 4)
    return;
  const IRECT r = layer->Bounds();
  if (!shadow.mDrawForeground)
  {
    PushLayer(layer.get());
    nvgGlobalCompositeBlendFunc(mVG, NVG_ZERO, NVG_ZERO);
    PathRect(r);
    PathFill(COLOR_TRANSPARENT, IFillOptions(), nullptr);
    PopLayer();
  }
  // The mask bytes become a texture, and a second layer of the same size receives the shadow. The
  // mask is drawn there, and the shadow pattern is filled over it with SrcIn so that it keeps only
  // the mask's coverage.
  Bitmap maskBitmap(*this, w, h, mask.data(), b->GetScale(), b->GetDrawScale());
  ILayer shadowLayer(CreateAPIBitmap(w, h, b->GetScale(), b->GetDrawScale(), false), r, nullptr, IRECT());
  const IBitmap maskImage(&maskBitmap, 1, false);
  const IBlend srcIn(EBlend::SrcIn, 1.f);

  PathTransformSave();
  PushLayer(layer.get());
  PushLayer(&shadowLayer);
  DrawBitmap(maskImage, r, 0, 0, nullptr);
  PathRect(r);
  // The pattern is shifted by minus the offset, so it lines up again once the result is drawn back
  // shifted by plus the offset.
  PathTransformTranslate(-shadow.mXOffset, -shadow.mYOffset);
  PathFill(shadow.mPattern, IFillOptions(), &srcIn);
  PopLayer();
  // DstOver puts the shadow behind what the layer already holds, scaled by the clamped opacity.
  const IBlend dstOver(EBlend::DstOver, std::clamp(shadow.mOpacity, 0.f, 1.f));
  const IRECT moved(r.L + shadow.mXOffset, r.T + shadow.mYOffset, r.R + shadow.mXOffset, r.B + shadow.mYOffset);
  DrawBitmap(shadowLayer.GetBitmap(), moved, 0, 0, &dstOver);
  PopLayer();
  PathTransformRestore();
}

//------------------------------------------------------------------------------------------------
// Fonts and text

namespace {

// Glyphs a font lacks (a preset named in Chinese, Cyrillic or Greek) come from installed faces,
// which each context adds once for itself, from the mapping of their files the open editors share
// (NanoVG does not free it) or, where a file could not be mapped, by reading it.
void AddFallbackFonts(NVGcontext* vg, int fontHandle)
{
  if (!vg || fontHandle < 0)
    return;
  using FallbackFace = FontconfigHelpers::FallbackFace;
  StaticStorage<FallbackFace>::Accessor faces(FontconfigHelpers::FallbackFaceCache());
  FontconfigHelpers::FindFallbackFaces(faces);
  faces.ForEach([&](const FallbackFace& face, const char* id, double) {
    // A face this context already has is found by its id and reused. Otherwise it is created from
    // the shared bytes when they exist and their size fits an int, or else from its file.
    int handle = nvgFindFont(vg, id);
    if (handle < 0 && face.bytes && face.size <= static_cast<size_t>(std::numeric_limits<int>::max()))
      handle = nvgCreateFontMemAtIndex(vg, id, const_cast<unsigned char*>(face.bytes), static_cast<int>(face.size), 0,
                                       face.faceIdx);
    else if (handle < 0)
      handle = nvgCreateFontAtIndex(vg, id, face.path.c_str(), face.faceIdx);
    // A font is never added as its own fallback.
    if (handle >= 0 && handle != fontHandle)
      nvgAddFallbackFontId(vg, fontHandle, handle);
  });
}

} // namespace

bool IGfxNanoVG::LoadAPIFont(const char* fontID, const PlatformFontPtr& font)
{
  StaticStorage<IFontData>::Accessor cache(FontCache());
  // Font data is cached under fontID at scale 1 across all contexts, so a later context registers
  // the same bytes with its own NanoVG context without fetching them again. A cached ID returns
  // true even when there is no context.
  if (IFontData* cached = cache.Find(fontID, 1.0))
  {
    if (mVG)
      AddFallbackFonts(mVG, nvgCreateFontMemAtIndex(mVG, fontID, const_cast<unsigned char*>(cached->Get()),
                                                    cached->GetSize(), 0, cached->GetFaceIdx()));
    return true;
  }
  if (!font || !mVG)
    return false;
  std::unique_ptr<IFontData> data = font->GetFontData();
  if (!data || !data->IsValid())
    return false;
  // The 0 tells NanoVG not to free the bytes; the cache owns them once the font is registered. If
  // registration fails, the unique_ptr frees them.
  const int handle = nvgCreateFontMemAtIndex(mVG, fontID, const_cast<unsigned char*>(data->Get()), data->GetSize(), 0,
                                             data->GetFaceIdx());
  if (handle == -1)
    return false;
  cache.Add(data.release(), fontID, 1.0);
  AddFallbackFonts(mVG, handle);
  return true;
}

void IGfxNanoVG::PrepareAndMeasureText(const IText& text, const char* str, IRECT& r, float& x, float& y) const
{
  int align = 0;
  // Blur is cleared so that text is neither measured nor drawn blurred by an earlier setting.
  nvgFontBlur(mVG, 0.f);
  nvgFontSize(mVG, text.mSize);
  nvgFontFace(mVG, text.mFont);
  // The anchor point and NanoVG alignment follow the text's alignment, and r is then replaced by
  // the glyph box drawn from that anchor. Center/Middle in (0,0,100,20) anchors at (50,10).
  switch (text.mAlign)
  {
  case EAlign::Near:
    x = r.L;
    align |= NVG_ALIGN_LEFT;
    break;
  case EAlign::Center:
    x = r.MW();
    align |= NVG_ALIGN_CENTER;
    break;
  case EAlign::Far:
    x = r.R;
    align |= NVG_ALIGN_RIGHT;
    break;
  }
  switch (text.mVAlign)
  {
  case EVAlign::Top:
    y = r.T;
    align |= NVG_ALIGN_TOP;
    break;
  case EVAlign::Middle:
    y = r.MH();
    align |= NVG_ALIGN_MIDDLE;
    break;
  case EVAlign::Bottom:
    y = r.B;
    align |= NVG_ALIGN_BOTTOM;
    break;
  }
  nvgTextAlign(mVG, align);
  float b[4] = {};
  nvgTextBounds(mVG, x, y, str, nullptr, b);
  r = IRECT(b[0], b[1], b[2], b[3]);
}

float IGfxNanoVG::DoMeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  if (!mVG)
    return 0.f;
  // The given rectangle is kept for the rotation step, because measuring overwrites bounds.
  const IRECT given = bounds;
  float x = 0.f, y = 0.f;
  // Between frames the transform is not the drawing one; fontstash rounds advances at the scaled size,
  // so text measured unscaled would come out narrower than it is drawn at a draw scale above 1.
  if (!mInDraw)
  {
    nvgSave(mVG);
    nvgResetTransform(mVG);
    nvgScale(mVG, GetDrawScale(), GetDrawScale());
  }
  PrepareAndMeasureText(text, str, bounds, x, y);
  if (!mInDraw)
    nvgRestore(mVG);
  DoMeasureTextRotation(text, given, bounds);
  return bounds.W();
}

void IGfxNanoVG::DoDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  if (!mVG)
    return;
  // Drawing uses only the anchor x and y; the measured box feeds the rotation offset.
  IRECT box = bounds;
  float x = 0.f, y = 0.f;
  PrepareAndMeasureText(text, str, box, x, y);
  PathTransformSave();
  if (text.mAngle != 0.f)
  {
    double tx = 0.0, ty = 0.0;
    CalculateTextRotation(text, bounds, box, tx, ty);
    PathTransformTranslate(static_cast<float>(tx), static_cast<float>(ty));
    PathTransformRotate(text.mAngle);
  }
  nvgFillColor(mVG, NanoVGColor(text.mFGColor, blend));
  NanoVGSetBlendMode(mVG, blend);
  nvgText(mVG, x, y, str, nullptr);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  PathTransformRestore();
}

void IGfxNanoVG::DrawMultiLineText(const IText& text, const char* str, IRECT& bounds, const IBlend* blend)
{
  if (!mVG || !str || !str[0])
    return;
  // The save and restore keep the font, alignment and colour set here from reaching later draws.
  nvgSave(mVG);
  nvgFontSize(mVG, text.mSize);
  nvgFontFace(mVG, text.mFont);
  float x = 0.f, y = 0.f, factor = 0.f;
  int align = 0;
  switch (text.mAlign)
  {
  case EAlign::Near:
    x = bounds.L;
    align |= NVG_ALIGN_LEFT;
    break;
  case EAlign::Center:
    x = bounds.MW();
    align |= NVG_ALIGN_CENTER;
    break;
  case EAlign::Far:
    x = bounds.R;
    align |= NVG_ALIGN_RIGHT;
    break;
  }
  switch (text.mVAlign)
  {
  case EVAlign::Top:
    y = bounds.T;
    align |= NVG_ALIGN_TOP;
    break;
  case EVAlign::Middle:
    y = bounds.MH();
    align |= NVG_ALIGN_MIDDLE;
    // The factor moves the text block up by that fraction of its total height: 0 for top, 0.5 for
    // middle, 1 for bottom. Four lines of height 12, middle-aligned, put the first row at MH - 24.
    factor = 0.5f;
    break;
  case EVAlign::Bottom:
    y = bounds.B;
    align |= NVG_ALIGN_BOTTOM;
    factor = 1.f;
    break;
  }
  nvgTextAlign(mVG, align);
  float lineHeight = 0.f;
  nvgTextMetrics(mVG, nullptr, nullptr, &lineHeight);
  nvgFillColor(mVG, NanoVGColor(text.mFGColor, blend));
  const float width = bounds.R - bounds.L;
  const char* end = str + std::strlen(str);
  // At most 3 rows are broken per call, continuing from the last row's next pointer until the text
  // runs out. The first pass only counts rows so that the second pass can place them.
  NVGtextRow rows[3];
  int total = 0;
  for (const char* start = str; start < end;)
  {
    const int n = nvgTextBreakLines(mVG, start, end, width, rows, 3);
    // A call that yields no rows ends the loop, so the start pointer cannot stall.
    if (n <= 0)
      break;
    total += n;
    start = rows[n - 1].next;
  }
  int row = 0;
  for (const char* start = str; start < end;)
  {
    const int n = nvgTextBreakLines(mVG, start, end, width, rows, 3);
    if (n <= 0)
      break;
    for (int i = 0; i < n; ++i, ++row)
      nvgText(mVG, x, y + static_cast<float>(row) * lineHeight - static_cast<float>(total) * lineHeight * factor,
              rows[i].start, rows[i].end);
    start = rows[n - 1].next;
  }
  nvgRestore(mVG);
}

} // namespace plugkit::gfx
