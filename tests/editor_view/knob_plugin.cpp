/*
 * A test plug-in with one gain parameter and a 940 by 200 editor holding a full-size dark panel
 * and one knob bound to that parameter. The knob counts its draws and logs the key presses and
 * releases that reach it, so tests can check what the editor delivered. The layout function runs
 * at each opening: it attaches the panel, then the knob under tag 1, then any extra layout the
 * test set. Knob() finds the knob again by that tag, and only while a UI is open.
 */
#include "tests/editor_view/knob_plugin.h"

#include <algorithm>

namespace vemlor::viewtest {

using namespace plugkit::gfx;

namespace {

// The size limits allow 0.5 to 4 times the default width (470 and 3760 around 940), and down to
// half the default height.
constexpr plugkit::Config kConfig = {
  .nParams = 1,
  .channelIOStr = "2-2",
  .pluginName = "Knob Fixture",
  .makerName = "ZarvoAudio",
  .version = plugkit::MakeVersion(1, 0, 0),
  .uniqueId = plugkit::MakeFourCC("Knob"),
  .makerId = plugkit::MakeFourCC("ZrvA"),
  .hasEditor = true,
  .editorWidth = KnobPlugin::kWidth,
  .editorHeight = KnobPlugin::kHeight,
  .minWidth = 470,
  .maxWidth = 3760,
  .minHeight = 100,
  .maxHeight = 2480,
};

// The tag Knob() uses to find the knob after layout has attached it.
constexpr int kKnobTag = 1;

// Paints the whole editor, so the window never shows what was under it.
class PanelControl final : public IControl
{
public:
  explicit PanelControl(const IRECT& bounds)
    : IControl(bounds)
  {}
  void Draw(IGfx& g) override { g.FillRect(IColor(255, 40, 44, 52), GetRECT()); }
};

} // namespace

void KnobControl::Draw(IGfx& g)
{
  ++draws;
  const IRECT r = GetRECT();
  // The radius is 45% of the width, so the default 160 px wide bounds give a 72 px disc centred in
  // the knob.
  g.FillCircle(IColor(255, 90, 90, 100), r.MW(), r.MH(), r.W() * 0.45f);
  // The value maps onto a 270 degree sweep: 0 gives -135, 0.5 gives 0 and 1 gives 135.
  const float angle = static_cast<float>(-135.0 + 270.0 * GetValue());
  g.DrawRadialLine(IColor(255, 250, 200, 60), r.MW(), r.MH(), angle, 0.f, r.W() * 0.45f, nullptr, 4.f);
}

void KnobControl::OnMouseDrag(float, float, float, float dY, const IMouseMod&)
{
  // Dragging up (negative dY) raises the value, and 100 px covers the whole range: from 0.5,
  // dragging 50 px down gives 0.0, and further drags stay clamped at 0.
  SetValue(std::clamp(GetValue() - static_cast<double>(dY) / 100.0, 0.0, 1.0));
  SetDirty(true);
}

bool KnobControl::OnKeyDown(float, float, const plugkit::IKeyPress& key)
{
  // Every key is logged before the filter, so keysSeen also holds the keys the knob refuses.
  keysSeen.push_back(key.VK);
  // Any key but 'K' returns false, so it counts as not handled, and keys counts only the ones
  // taken.
  if (key.VK != 'K')
    return false;
  ++keys;
  return true;
}

bool KnobControl::OnKeyUp(float, float, const plugkit::IKeyPress& key)
{
  keyUpsSeen.push_back(key.VK);
  // Releases are logged like presses but counted nowhere; only 'K' counts as handled.
  return key.VK == 'K';
}

KnobPlugin::KnobPlugin(float drawScale)
  : plugkit::IPluginVST3(plugkit::InstanceInfo{}, kConfig)
{
  GetParam(0)->InitDouble("gain", 0.5, 0.0, 1.0, 0.001);
  // The draw scale is captured by value, so each opening makes its graphics at the scale given to
  // the constructor, at 60 frames per second.
  SetMakeGraphicsFunc([this, drawScale] { return MakeGraphics(*this, kWidth, kHeight, 60, drawScale); });
  SetLayoutFunc([this](IGfx* g) {
    // The panel is attached first and spans the whole graphics bounds.
    g->AttachControl(new PanelControl(g->GetBounds()));
    g->AttachControl(new KnobControl(kKnobBounds, 0), kKnobTag);
    if (extraLayout)
      extraLayout(g);
  });
}

KnobControl* KnobPlugin::Knob() const
{
  // Returns nullptr while no editor is open; a control found under the tag is assumed to be the
  // KnobControl the layout attached.
  return GetUI() ? static_cast<KnobControl*>(GetUI()->GetControlWithTag(kKnobTag)) : nullptr;
}

} // namespace vemlor::viewtest
