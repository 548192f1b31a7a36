// Knobs, sliders, switches and pads drawn pressed while held: a press that loses the capture (a right
// click mid-drag, a prompt, a resize, the window system ending it) stops drawing them pressed, ends
// the host's gesture once, and the next press goes to the control under the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "IGfx/Controls/ICornerResizerControl.h"
#include "IGfx/Controls/IVKnobControl.h"
#include "IGfx/Controls/IVRangeSliderControl.h"
#include "IGfx/Controls/IVSlideSwitchControl.h"
#include "IGfx/Controls/IVSliderControl.h"
#include "IGfx/Controls/IVSwitchControl.h"
#include "IGfx/Controls/IVXYPadControl.h"
#include "IPlugin/IPluginParameter.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/gfx_harness/recording_control.h"

namespace plugkit::gfx::test {
namespace {

using Strings = std::vector<std::string>;

const IRECT kPressed(100, 40, 160, 140);
constexpr float kX = 130.f, kY = 90.f;

struct PressedControl
{
  const char* name;
  std::function<IControl*(EditorSession&)> make; // linked to parameter 1 (and 2 for a pair)
};

struct Loss
{
  const char* name;
  std::function<void(EditorSession&)> lose;
};

TEST(LostPressLook, ALostPressIsNotDrawnPressedAndEndsItsGestureOnce)
{
  const PressedControl controls[] = {
    {"knob", [](EditorSession& s) { return s.Attach<IVKnobControl>(kPressed, 1); }},
    {"slider", [](EditorSession& s) { return s.Attach<IVSliderControl>(kPressed, 1); }},
    {"switch", [](EditorSession& s) { return s.Attach<IVSwitchControl>(kPressed, 1); }},
    {"slide switch", [](EditorSession& s) { return s.Attach<IVSlideSwitchControl>(kPressed, 1); }},
    {"xy pad",
     [](EditorSession& s) {
       return s.Attach<IVXYPadControl>(kPressed, std::vector<int>{1, 2});
     }},
    {"range slider",
     [](EditorSession& s) {
       return s.Attach<IVRangeSliderControl>(kPressed, std::vector<int>{1, 2});
     }},
  };
  const Loss losses[] = {
    {"right click mid-drag", [](EditorSession& s) { s.Input().Press(kX, kY, InputDriver::Right()); }},
    {"a prompt",
     [](EditorSession& s) {
       TextString name, folder;
       s.G().PromptForFile(name, folder, EFileAction::Open, "fxp", [](const TextString&, const TextString&) {});
     }},
    {"a resize", [](EditorSession& s) { s.G().Resize(940, 620, 1.f, true); }},
    {"the window system", [](EditorSession& s) { s.G().ReleaseMouseCapture(); }},
  };
  for (const PressedControl& c : controls)
  {
    for (const Loss& l : losses)
    {
      const std::string what = std::string(c.name) + " lost by " + l.name;
      EditorSession s;
      s.handler->offersMenus = false;
      IControl* pressed = c.make(s);
      auto* other = s.Attach<RecordingControl>(IRECT(300, 40, 360, 140), 5, "other");
      s.Input().Press(kX, kY);
      s.Input().DragTo(kX + 5.f, kY - 10.f);
      ASSERT_TRUE(pressed->GetMouseDown()) << what;
      s.G().SetAllControlsClean();
      s.dlg.log.clear();

      l.lose(s);
      EXPECT_FALSE(pressed->GetMouseDown()) << what;
      EXPECT_TRUE(pressed->IsDirty()) << what << ": not redrawn";
      const size_t ends = static_cast<size_t>(std::count(s.dlg.log.begin(), s.dlg.log.end(), "end 1"));
      EXPECT_EQ(1u, ends) << what;

      // The release of the lost press went elsewhere; the next press is the other control's own.
      s.dlg.log.clear();
      s.Input().Click(330, 90);
      EXPECT_EQ(1, other->Count("down")) << what;
      EXPECT_EQ((Strings{"begin 5", "end 5"}), s.dlg.log) << what;
    }
  }
}

TEST(LostPressLook, AResizeDragTheWindowSystemEndsStopsWhereItStands)
{
  EditorSession s;
  s.G().AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_LIGHT_GRAY, COLOR_WHITE, 30.f);
  auto* knob = s.Attach<IVKnobControl>(kPressed, 1);
  s.Input().Press(935, 195);
  s.Input().DragTo(1100, 240);
  ASSERT_TRUE(s.G().PressInProgress());
  const float scale = s.G().GetDrawScale();
  ASSERT_GT(scale, 1.f);

  s.G().LosePressInProgress();
  EXPECT_FALSE(s.G().PressInProgress());
  // The next drag turns the knob; the editor keeps its scale.
  const double before = knob->GetValue();
  s.Input().Press(kX, kY);
  s.Input().DragTo(kX, kY - 30.f);
  s.Input().Release(kX, kY - 30.f);
  EXPECT_GT(knob->GetValue(), before);
  EXPECT_FLOAT_EQ(scale, s.G().GetDrawScale());
}

} // namespace
} // namespace plugkit::gfx::test
