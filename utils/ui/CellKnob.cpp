#include "utils/ui/CellKnob.h"

#include "utils/ui/KeepClear.h"

namespace zarvo::ui {

using plugkit::gfx::IRECT;

namespace {

// The pointer's rounded end reaches a little past the track.
constexpr float kPointerReach = 1.f;

} // namespace

void CellKnob::OnResize()
{
  IVKnobControl::OnResize();
  const IRECT& w = mWidgetBounds;
  const float side = std::min(w.W(), w.H());
  if (!discClear(w.MW(), w.MH(), side / 2.f + kPointerReach, textKeepOuts()))
    mWidgetBounds = clearDialSquare(w, kPointerReach, textKeepOuts());
}

} // namespace zarvo::ui
