// Resizing and rescaling the editor, and corner-resizer drags.
#include <algorithm>
#include <cmath>

#include "IGfx/IGfx.h"
#include "IGfx/IGfxEditorDelegate.h"

namespace plugkit::gfx {

namespace {

// Cuts toward zero, so 499.5 becomes 499 and -0.5 becomes 0.
int Trunc(float v) { return static_cast<int>(v); }

} // namespace

// The request is constrained and clamped before it is compared with the current state, so a
// request that ends up at the current size and scale does nothing. Any press in progress is ended
// before the fields change. The host is told before the platform window, the controls and the
// layout follow.
void IGfx::Resize(int w, int h, float scale, bool needsPlatformResize)
{
  // Checked before the clamp, which would pass a NaN through unchanged.
  if (!std::isfinite(scale))
    return;
  mDelegate.ConstrainEditorResize(w, h);
  scale = std::clamp(scale, mMinScale, mMaxScale);
  if (w == mWidth && h == mHeight && scale == mDrawScale)
    return;

  // Ending a press tells the host, which may close the editor there.
  ReleaseMouseCapture();
  if (ClosedDuringHandling())
    return;
  // Changed only once the ended press has not closed the editor.
  mDrawScale = scale;
  mWidth = w;
  mHeight = h;
  if (mCornerResizer)
    mCornerResizer->OnRescale();

  bool platformMustResize = false;
  // False when the host closed the editor while answering; nothing after it may touch this object.
  if (!AskHostForViewSize(needsPlatformResize, platformMustResize))
    return;
  PlatformResize(platformMustResize);
  ForAllControlsFunc([](IControl* c) { c->OnResize(); });
  SetAllControlsDirty();
  DrawResize();
  if (mLayoutOnResize)
    mDelegate.LayoutUI(this);
}

void IGfx::SetScreenScale(float scale)
{
  mScreenScale = scale;
  bool platformMustResize = false;
  if (!AskHostForViewSize(true, platformMustResize))
    return;
  PlatformResize(platformMustResize);
  ForAllControlsFunc([](IControl* c) { c->OnRescale(); });
  SetAllControlsDirty();
  DrawResize();
}

bool IGfx::AskHostForViewSize(bool needsPlatformResize, bool& platformMustResize)
{
  platformMustResize = false;
  // The host is not asked while the window opens.
  if (mOpening)
    return true;
  const float windowScale = GetPlatformWindowScale();
  // Each product is truncated on its own. For example, width 333 at draw scale 1.5 gives 499, and
  // a window scale of 2 gives 998, not 999.
  const int viewW = Trunc(windowScale * static_cast<float>(Trunc(static_cast<float>(mWidth) * mDrawScale)));
  const int viewH = Trunc(windowScale * static_cast<float>(Trunc(static_cast<float>(mHeight) * mDrawScale)));
  platformMustResize = mDelegate.EditorResizeFromUI(viewW, viewH, needsPlatformResize);
  return !ClosedDuringHandling();
}

bool IGfx::ClosedDuringHandling() const { return mDelegate.IsClosedDuringHandling(this); }

void IGfx::SetScaleConstraints(float lo, float hi)
{
  // Bounds given in either order give the same range: (2, 0.5) becomes 0.5 to 2.
  mMinScale = std::min(lo, hi);
  mMaxScale = std::max(lo, hi);
}

void IGfx::OnDragResize(float x, float y)
{
  if (mGUISizeMode == EUIResizerMode::Size)
  {
    // The pointer's position becomes the new width and height, at the unchanged scale.
    Resize(Trunc(x), Trunc(y), mDrawScale, true);
    return;
  }
  // The press position is the reference; a press at the editor's edge would give no ratio.
  if (mMouseDownX <= 0.f || mMouseDownY <= 0.f)
    return;
  // For example, at draw scale 1, a press at x 200 dragged to x 300 gives 1.5. The smaller of the
  // two ratios is used.
  const float sx = x * mDrawScale / mMouseDownX;
  const float sy = y * mDrawScale / mMouseDownY;
  Resize(mWidth, mHeight, std::min(sx, sy), true);
}

void IGfx::EndDragResize()
{
  // In scale mode the controls are rescaled and redrawn once, when the drag ends.
  mResizingInProcess = false;
  if (mGUISizeMode == EUIResizerMode::Scale)
  {
    ForAllControlsFunc([](IControl* c) { c->OnRescale(); });
    SetAllControlsDirty();
  }
  else if (mCornerResizer)
    mCornerResizer->SetDirty(false);
}

} // namespace plugkit::gfx
