// The widgets as the control registry builds them, inside the learnable decorator: they keep their own
// behaviour, and the decorator's mapping and modulation drawing lands on them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IPlugin/IPluginParameter.h"
#include "product/ui/control_value_knob_control.h"
#include "product/ui/control_value_switch_control.h"
#include "product/ui/freq_knob_control.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/utils/ui/painted.h"
#include "tests/utils/ui/widget_learn_host.h"
#include "utils/ui/FillSliderControl.h"
#include "utils/ui/IntDragControl.h"
#include "utils/ui/SelectControl.h"
#include "utils/ui/WrapKnobControl.h"

namespace ui_widgets_test {
namespace {

using namespace plugkit::gfx;
using plugkit::gfx::test::DrawRecorder;
using plugkit::gfx::test::FakeComponentHandler;
using plugkit::gfx::test::FakePlugView;
using plugkit::gfx::test::HeadlessPlatform;
using plugkit::gfx::test::InputDriver;
using zarvo::midi_cc::ControlDecorator;

// Parameter indices the tests pass to the host and the widgets; kNParams is the total handed to
// WidgetLearnHost, while kCount is an ordinary integer parameter named "count".
enum
{
  kCutoff,
  kAnchor,
  kDrive,
  kPos,
  kMode,
  kCount,
  kNParams
};

// Builds a headless editor on a WidgetLearnHost with six initialised parameters, opens its window
// and wraps the UI in an InputDriver, so each test starts with a drawable, clickable editor.
struct Session
{
  Session()
  {
    host.handler = handler;
    host.view = view;
    // Cutoff starts at 1000 within 20 to 20000, so the frequency knob has a real frequency to snap
    // from.
    host.GetParam(kCutoff)->InitFrequency("cutoff", 1000., 20., 20000., 0.);
    host.GetParam(kAnchor)->InitBool("anchored", false);
    host.GetParam(kDrive)->InitDouble("drive", 2., 0., 10., 0.01, "dB");
    host.GetParam(kPos)->InitDouble("position", 0., 0., 3., 0.001);
    host.GetParam(kMode)->InitEnum("mode", 0, {"a", "b", "c", "d"});
    host.GetParam(kCount)->InitInt("count", 2, 1, 8);
    // The headless editor has to be installed before OpenWindow, and GetUI is only used after the
    // window is open.
    host.UseHeadlessEditor(platform, recorder, 600, 400);
    host.OpenWindow(nullptr);
    host.GetUI()->AttachPanelBackground(COLOR_DARK_GRAY);
    // The driver is built on the open UI, which is why it is created last.
    input = std::make_unique<InputDriver>(*host.GetUI());
  }
  // Teardown runs in reverse of setup: the input driver, which holds the UI, goes first, then the
  // window closes, and only then are the handler and view given up.
  ~Session()
  {
    input.reset();
    host.CloseWindow();
    view->release();
    handler->release();
  }
  // Hands back the pointer with its own type, so callers keep widget-specific calls after
  // attaching.
  template <class T>
  T* attach(T* c)
  {
    host.GetUI()->AttachControl(c);
    return c;
  }

  HeadlessPlatform platform;
  DrawRecorder recorder;
  FakeComponentHandler* handler = new FakeComponentHandler();
  FakePlugView* view = new FakePlugView();
  WidgetLearnHost host{kNParams, {kCutoff}};
  // Held by pointer so it can be made after the window opens and dropped before it closes.
  std::unique_ptr<InputDriver> input;
};

TEST(LearnableWidgetTest, EveryWidgetShowsItsMappingAndModulation)
{
  Session s;
  // Labels for the position knob; they are captured by reference, so they must outlive every call
  // to the lambdas below.
  const std::vector<std::string> names = {"soft", "hard", "fold"};
  struct Case
  {
    const char* name;
    // A factory rather than a built control, so each widget is only made when its turn in the loop
    // comes.
    std::function<IControl*()> make;
  } cases[] = {
    {"value knob",
     [&] {
       return s.host.learnable<vemlor::ui::ControlValueKnobControl>(IRECT(0, 0, 80, 100), kDrive, "drive",
                                                                    DEFAULT_STYLE);
     }},
    {"frequency knob",
     [&] {
       return s.host.learnable<vemlor::ui::FreqKnobControl>(IRECT(0, 0, 80, 100), kCutoff, kAnchor, "cut",
                                                            DEFAULT_STYLE);
     }},
    {"position knob",
     [&] {
       return s.host.learnable<zarvo::ui::WrapKnobControl>(IRECT(40, 40, 120, 120), kPos, "pos", DEFAULT_STYLE, names);
     }},
    {"fill slider",
     [&] {
       return s.host.learnable<zarvo::ui::FillSliderControl>(IRECT(0, 0, 100, 20), kDrive, COLOR_BLACK, COLOR_GRAY,
                                                             COLOR_WHITE, DEFAULT_TEXT, "drive");
     }},
    {"value switch",
     [&] {
       return s.host.learnable<vemlor::ui::ControlValueSwitchControl>(IRECT(0, 0, 60, 20), kMode, "", DEFAULT_STYLE);
     }},
    {"select",
     [&] {
       return s.host.learnable<zarvo::ui::SelectControl>(IRECT(0, 0, 100, 40), kMode, std::vector<const char*>{}, "",
                                                         DEFAULT_STYLE);
     }},
    {"drag box",
     [&] { return s.host.learnable<zarvo::ui::IntDragControl>(IRECT(0, 0, 80, 20), kCount, DEFAULT_STYLE); }},
  };
  for (const Case& c : cases)
  {
    IControl* control = s.attach(c.make());
    // Every decorated widget must expose the learnable interface, whatever its own class.
    auto* learnable = dynamic_cast<zarvo::midi_cc::IControllable*>(control);
    ASSERT_NE(nullptr, learnable) << c.name;
    // A mapped CC, a mode display, a modulation depth of 0.25 and a live value of 0.6 together
    // should make the decorator draw its modulation arc.
    learnable->setCCNumber(21);
    learnable->setModeDisplay(1);
    learnable->setModDepth(0.25);
    learnable->setModLiveValue(0.6);
    // Clearing first leaves only this widget's draw calls to be counted.
    s.recorder.Clear();
    control->Draw(*s.host.GetUI());
    // The decorator's modulation colour; only strokes in exactly this colour count as modulation
    // drawing.
    const IColor arc(220, 110, 170, 230);
    int modStrokes = 0;
    for (const auto& call : s.recorder.Only("PathStroke"))
      modStrokes += call.color == arc ? 1 : 0;
    EXPECT_GT(modStrokes, 0) << c.name << "\n" << s.recorder.Dump();
    // The widget stays attached but hidden, so later cases draw alongside it without it showing.
    control->Hide(true);
  }
}

TEST(LearnableWidgetTest, FittedFactoryReachesTheDecoratedPositionKnob)
{
  Session s;
  const IRECT cell(100, 100, 220, 200);
  // The fitted factory wraps a maker lambda, and calling it with a cell builds the decorated knob
  // sized for that cell.
  auto factory = zarvo::ui::WrapKnobControl::fitted([&](const IRECT& r) -> IControl* {
    return s.host.learnable<zarvo::ui::WrapKnobControl>(r, kPos, "pos", DEFAULT_STYLE,
                                                        std::vector<std::string>{"1", "", "3"}, 5.f, -156.f, 156.f);
  });
  IControl* c = s.attach(factory(cell));
  auto* knob = dynamic_cast<zarvo::ui::WrapKnobControl*>(c);
  ASSERT_NE(nullptr, knob);
  EXPECT_TRUE(knob->isFitted());
  // The control takes the whole cell, while the knob itself sits inside it, centred horizontally
  // and exactly knobWidth wide.
  EXPECT_EQ(cell, c->GetRECT());
  EXPECT_TRUE(cell.Contains(knob->GetWidgetBounds()));
  EXPECT_FLOAT_EQ(cell.MW(), knob->GetWidgetBounds().MW());
  EXPECT_FLOAT_EQ(knob->knobWidth(), knob->GetWidgetBounds().W());
}

TEST(LearnableWidgetTest, DecoratedFrequencyKnobStillSnapsToNotes)
{
  Session s;
  auto* knob = s.attach(
    s.host.learnable<vemlor::ui::FreqKnobControl>(IRECT(0, 0, 80, 100), kCutoff, kAnchor, "cut", DEFAULT_STYLE));
  // 452 Hz lies between 440 and about 466.2 Hz and is nearer 440, so snapping to the nearest note
  // should land on 440.
  knob->SetValue(s.host.GetParam(kCutoff)->ToNormalized(452.));
  // Alt is added to a left click to ask for the snap.
  IMouseMod alt = InputDriver::Left();
  alt.A = true;
  const IRECT w = knob->GetWidgetBounds();
  s.input->Press(w.MW(), w.MH(), alt);
  s.input->Release(w.MW(), w.MH(), alt);
  EXPECT_NEAR(440., s.host.GetParam(kCutoff)->FromNormalized(knob->GetValue()), 1e-6);
  // Snapping also switches the anchor parameter on and makes the knob show its pitch depth.
  EXPECT_GT(s.host.GetParam(kAnchor)->Value(), 0.5);
  EXPECT_TRUE(knob->showsPitchDepth());
}

} // namespace
} // namespace ui_widgets_test
