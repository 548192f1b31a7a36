// The morph pad's blend cursor dragged across the field as a pointer drags it, for the tests that
// need a real cursor gesture in the headless editor.
#pragma once

#include "product/editor/layout.h"
#include "tests/gfx_harness/headless_gfx.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/support/morph_pad_probe.h"
#include "utils/morph/morph_pad_control.h"

namespace vemlor::plugin_it {

// Presses on the cursor, drags it 60 by 40 pixels towards the pad's centre in two steps and releases.
// False when the editor shows no morph pad.
inline bool dragPadCursor(plugkit::gfx::test::HeadlessGfx& g)
{
  auto* pad = dynamic_cast<zarvo::morph::MorphPadControl*>(g.GetControlWithTag(vemlor::ui::kTagMorphPad));
  if (!pad)
    return false;
  float cx = 0.f;
  float cy = 0.f;
  zarvo::morph::padProbe(*pad).markerCenter(cx, cy);
  const plugkit::gfx::IRECT& r = pad->GetRECT();
  const float dx = cx < r.MW() ? 60.f : -60.f;
  const float dy = cy < r.MH() ? 40.f : -40.f;
  plugkit::gfx::test::InputDriver input(g);
  input.Press(cx, cy);
  input.DragTo(cx + dx / 2.f, cy + dy / 2.f);
  input.DragTo(cx + dx, cy + dy);
  input.Release(cx + dx, cy + dy);
  return true;
}

} // namespace vemlor::plugin_it
