// Controls that keep a gesture of their own from a press (a controller's depth gesture, the presence
// dot, a user-tab cell drag, a glyph button, the preset strip's zones), in the editor as the plug-in
// wires them, with the press lost in each way the framework loses one: the gesture ends without a
// commit or a drop, nothing stays drawn pressed, and the next press is one of its own kind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "product/ui/freq_knob_control.h"
#include "tests/product/editor/tabs_session.h"
#include "utils/midi_cc/cc_context_menu.h"
#include "utils/midi_cc/control_decorator.h"
#include "utils/ui/GlyphButtonControl.h"
#include "utils/user_tab/user_tab_cell_overlay.h"
#include "utils/user_tab/user_tab_drag_indicator.h"
#include "utils/user_tab/user_tab_panel.h"

namespace vemlor::ui::test::lost_press_gestures {
namespace {

using plugkit::gfx::IControl;
using plugkit::gfx::IRECT;
using plugkit::gfx::test::InputDriver;
using zarvo::ui::GlyphButtonControl;
using zarvo::ui::PresetStripControl;
using zarvo::ui::UserTabPanel;
using CutoffKnob = zarvo::midi_cc::ControlDecorator<FreqKnobControl>;

struct Point
{
  float x, y;
};

template <class T>
T* FindControl(TabsSession& s, const std::function<bool(T&)>& wanted)
{
  for (int i = 0; i < s.G().NControls(); ++i)
  {
    auto* c = dynamic_cast<T*>(s.G().GetControl(i));
    if (c && !c->IsHidden() && wanted(*c))
      return c;
  }
  return nullptr;
}

UserTabPanel& Panel(TabsSession& s) { return *dynamic_cast<UserTabPanel*>(s.G().GetControlWithTag(kTagUserTab)); }

// One control holding a press: set up, pressed and dragged by the table's test; then asked what it
// shows once the press is lost, and given the next ordinary press.
class Held
{
public:
  virtual ~Held() = default;
  // Sets the editor up; returns where the press goes and by how much it drags.
  virtual Point setUp(TabsSession& s) = 0;
  virtual Point drag() const { return {0.f, -40.f}; }
  virtual void afterLoss(TabsSession& s) = 0;
  virtual void nextPress(TabsSession& s, Point at) = 0;
};

// The main cutoff mapped to a controller that modulates it, its value at 0.5.
class MappedCutoff : public Held
{
protected:
  CutoffKnob& knob(TabsSession& s) { return *dynamic_cast<CutoffKnob*>(s.mainCutoff); }
  double depth(TabsSession& s) { return s.plug->ccModSettings().depth(zarvo::modSlotOf(zarvo::par_main_cutoff_hz)); }
  double cutoff(TabsSession& s) { return s.param(zarvo::par_main_cutoff_hz).GetNormalized(); }

  Point mapped(TabsSession& s)
  {
    s.plug->switchTab(0);
    CutoffKnob& k = knob(s);
    k.setCCNumber(20);
    k.setModeDisplay(1);
    s.param(zarvo::par_main_cutoff_hz).SetNormalized(0.5);
    k.SetValueFromDelegate(0.5);
    mDepthBefore = depth(s);
    const IRECT& r = k.GetRECT();
    return {r.MW(), r.MH()};
  }
  // An ordinary drag turns the knob and authors no depth.
  void turns(TabsSession& s, Point at)
  {
    const double before = cutoff(s);
    s.input->Press(at.x, at.y);
    s.input->DragTo(at.x, at.y - 30.f);
    s.input->Release(at.x, at.y - 30.f);
    EXPECT_GT(cutoff(s), before + 0.01) << "the drag did not turn the knob";
    EXPECT_NEAR(knob(s).GetValue(), cutoff(s), 1e-9);
    EXPECT_EQ(depth(s), mDepthBefore) << "a depth was committed";
    EXPECT_FALSE(knob(s).isAuthoringDepth());
  }

  double mDepthBefore = 0.;
};

class DepthGesture : public MappedCutoff
{
public:
  Point setUp(TabsSession& s) override
  {
    const Point at = mapped(s);
    knob(s).tryProcessMidiCCMenuSelection(zarvo::midi_cc::CCContextMenu::kSetDepth);
    EXPECT_TRUE(knob(s).isDepthArmed());
    return at;
  }
  void afterLoss(TabsSession& s) override
  {
    EXPECT_FALSE(knob(s).isAuthoringDepth());
    EXPECT_FALSE(knob(s).GetMouseDown());
    EXPECT_EQ(knob(s).GetValue(), 0.5) << "the knob shows the preview, not the parameter";
    EXPECT_NEAR(cutoff(s), 0.5, 1e-9);
    EXPECT_EQ(depth(s), mDepthBefore);
  }
  void nextPress(TabsSession& s, Point at) override { turns(s, at); }
};

class PresenceDot : public MappedCutoff
{
public:
  Point setUp(TabsSession& s) override
  {
    mapped(s);
    const IRECT a = knob(s).dotAnchor();
    return {a.R - 6.f, a.B - 6.f};
  }
  Point drag() const override { return {0.f, 0.f}; }
  void afterLoss(TabsSession& s) override
  {
    EXPECT_FALSE(knob(s).isDotPressed()) << "the dot is drawn pressed";
    EXPECT_EQ(knob(s).modeDisplay(), 0); // the press toggled it once
  }
  void nextPress(TabsSession& s, Point) override
  {
    const IRECT& r = knob(s).GetRECT();
    turns(s, {r.MW(), r.MH()});
    EXPECT_EQ(knob(s).modeDisplay(), 0);
  }
};

// The user tab in edit mode.
class EditMode : public Held
{
protected:
  void edit(TabsSession& s)
  {
    Panel(s).setUnlocked(true);
    mSlotsBefore = Panel(s).slots();
    ASSERT_FALSE(mSlotsBefore.empty());
  }
  std::vector<UserTabPanel::Slot> mSlotsBefore;
};

class CellDrag : public EditMode
{
public:
  Point setUp(TabsSession& s) override
  {
    edit(s);
    auto* overlay = FindControl<UserTabPanel::CellOverlay>(s, [](auto& o) { return !o.wholeColumn(); });
    const IRECT& r = overlay->GetRECT();
    return {r.MW(), r.MH()};
  }
  Point drag() const override { return {120.f, 10.f}; }
  void afterLoss(TabsSession& s) override
  {
    UserTabPanel& panel = Panel(s);
    EXPECT_FALSE(panel.dragState().active);
    UserTabPanel::DropMark mark;
    EXPECT_FALSE(panel.dropMark(mark)) << "the drop mark is still drawn";
    EXPECT_EQ(panel.slots(), mSlotsBefore);
    // Once the pointer has left, the indicator is no longer redrawn at every frame.
    s.input->Leave();
    s.G().Tick();
    auto* indicator = FindControl<UserTabPanel::DragIndicator>(s, [](auto&) { return true; });
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->IsDirty()) << "the indicator is redrawn at every frame";
  }
  void nextPress(TabsSession& s, Point at) override
  {
    // A click on a cell moves nothing.
    s.input->Click(at.x, at.y);
    EXPECT_FALSE(Panel(s).dragState().active);
    EXPECT_EQ(Panel(s).slots(), mSlotsBefore);
  }
};

class GlyphButton : public EditMode
{
public:
  GlyphButtonControl* clear(TabsSession& s)
  {
    const std::string tip = Panel(s).appearance().clearTip;
    return FindControl<GlyphButtonControl>(s, [&tip](auto& b) { return tip == b.GetTooltip(); });
  }
  Point setUp(TabsSession& s) override
  {
    edit(s);
    const IRECT& r = clear(s)->GetRECT();
    return {r.MW(), r.MH()};
  }
  Point drag() const override { return {1.f, 1.f}; }
  void afterLoss(TabsSession& s) override
  {
    EXPECT_FALSE(clear(s)->pressed) << "the button is drawn pressed";
    EXPECT_EQ(Panel(s).slots(), mSlotsBefore) << "the lost press acted";
  }
  void nextPress(TabsSession& s, Point at) override
  {
    // A click of its own clears the layout.
    s.input->Click(at.x, at.y);
    EXPECT_TRUE(Panel(s).slots().empty());
  }
};

class StripZone : public Held
{
public:
  PresetStripControl& strip(TabsSession& s)
  {
    return *dynamic_cast<PresetStripControl*>(s.G().GetControlWithTag(kTagPresetStrip));
  }
  Point setUp(TabsSession& s) override
  {
    PresetStripControl& st = strip(s);
    st.collapsed = false;
    const IRECT& r = st.GetRECT();
    for (float x = r.L; x < r.R; x += 1.f)
    {
      if (st.hitZone(x, r.MH()) == PresetStripControl::kUndo)
        return {x + 2.f, r.MH()};
    }
    ADD_FAILURE() << "no undo zone";
    return {r.MW(), r.MH()};
  }
  Point drag() const override { return {1.f, 1.f}; }
  void afterLoss(TabsSession& s) override
  {
    EXPECT_EQ(strip(s).pressedZone, PresetStripControl::kNone) << "the zone is drawn pressed";
  }
  void nextPress(TabsSession& s, Point at) override
  {
    s.input->Press(at.x, at.y);
    EXPECT_EQ(strip(s).pressedZone, PresetStripControl::kUndo);
    s.input->Release(at.x, at.y);
    EXPECT_EQ(strip(s).pressedZone, PresetStripControl::kNone);
  }
};

struct Loss
{
  const char* name;
  std::function<void(TabsSession&, Point)> lose;
};

TEST(LostPressGestures, EveryOwnGestureEndsUncommittedAndTheNextPressIsItsOwn)
{
  const std::pair<const char*, std::function<std::unique_ptr<Held>()>> holders[] = {
    {"depth gesture", [] { return std::make_unique<DepthGesture>(); }},
    {"presence dot", [] { return std::make_unique<PresenceDot>(); }},
    {"user-tab cell drag", [] { return std::make_unique<CellDrag>(); }},
    {"glyph button", [] { return std::make_unique<GlyphButton>(); }},
    {"preset strip zone", [] { return std::make_unique<StripZone>(); }},
  };
  const Loss losses[] = {
    {"a right click mid-drag",
     [](TabsSession& s, Point at) {
       s.input->Press(at.x, at.y, InputDriver::Right());
       s.input->Release(at.x, at.y, InputDriver::Right());
     }},
    {"a prompt",
     [](TabsSession& s, Point) {
       TextString name, folder;
       s.G().PromptForFile(name, folder, plugkit::gfx::EFileAction::Open, "fxp",
                           [](const TextString&, const TextString&) {});
     }},
    {"a resize", [](TabsSession& s, Point) { s.G().Resize(940, 200, 1.5f, true); }},
    {"the window system", [](TabsSession& s, Point) { s.G().LosePressInProgress(); }},
  };
  for (const auto& [holderName, make] : holders)
  {
    for (const Loss& loss : losses)
    {
      SCOPED_TRACE(std::string(holderName) + " lost by " + loss.name);
      TabsSession s;
      s.Build();
      std::unique_ptr<Held> held = make();
      const Point at = held->setUp(s);
      if (testing::Test::HasFatalFailure())
        return;
      const Point by = held->drag();
      s.input->Press(at.x, at.y);
      s.input->DragTo(at.x + by.x, at.y + by.y);
      ASSERT_TRUE(s.G().ControlIsCaptured());

      loss.lose(s, {at.x + by.x, at.y + by.y});
      ASSERT_FALSE(s.G().ControlIsCaptured()) << "the press was not lost";
      // The release of the lost press goes elsewhere.
      s.input->Release(at.x + by.x, at.y + by.y);
      held->afterLoss(s);
      held->nextPress(s, at);
    }
  }
}

} // namespace
} // namespace vemlor::ui::test::lost_press_gestures
