// A host that closes the editor's view, or closes it and opens a new one, inside a call the editor
// makes to it: beginEdit, performEdit and endEdit of a knob drag, the restartComponent of a preset a
// chooser's answer loads, and resizeView from a content scale the host sets, a corner-resizer drag and
// the product's relayout after MORPH on or off. The editor's objects outlive the call
// (AddressSanitizer sees no read of a freed one), every handler it had on the host's loop is gone once
// the view is, and a view opened in the call draws and takes input. In host loops of each habit, with
// timers that fire and without, and in hosts that give each view a loop of its own.
#include "tests/editor_view/view_session.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#if defined(VEMLOR_BUNDLE_PATH)
#include "product/params/params.h"
#include "tests/IPlugin/VST3/host_session.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vemlor::viewtest {
namespace {

using testhost::HandlerCall;
using testhost::RunLoopHabit;
using testhost::ViewHabit;

using Param = std::tuple<RunLoopHabit, bool /* timers fire */, ViewHabit, bool /* a loop per view */>;

const auto kLoopHabits =
  ::testing::Values(RunLoopHabit::kTolerant, RunLoopHabit::kWalksHandlersLive, RunLoopHabit::kDropsHungUpWatches);
// Every loop habit, with timers that fire and without, and both view habits that remove the view, on
// the host's one loop.
const auto kHosts = ::testing::Combine(kLoopHabits, ::testing::Values(true, false),
                                       ::testing::Values(ViewHabit::kClosesView, ViewHabit::kClosesAndReopensView),
                                       ::testing::Values(false));

bool NothingRegistered(const testhost::RunLoop& loop)
{
  return loop.timerCount() == 0 && loop.eventHandlerCount() == 0;
}
std::string Registrations(const testhost::RunLoop& loop)
{
  return std::to_string(loop.timerCount()) + " timers, " + std::to_string(loop.eventHandlerCount()) + " watches";
}

// Turns its parameter up a tenth at the key "u", as a control that edits on a key does.
class KeyStepControl final : public plugkit::gfx::IControl
{
public:
  static constexpr plugkit::gfx::IRECT kBounds{300.f, 20.f, 400.f, 120.f};

  KeyStepControl()
    : IControl(kBounds, 0)
  {}
  void Draw(plugkit::gfx::IGfx&) override {}
  bool OnKeyDown(float, float, const plugkit::IKeyPress& key) override
  {
    if (key.VK != 'U')
      return false;
    SetValue(std::min(GetValue() + 0.1, 1.0));
    SetDirty(true);
    return true;
  }
};

class EditorViewClosedByHost : public ::testing::TestWithParam<Param>
{
protected:
  void SetUp() override
  {
    REQUIRE_X_DISPLAY();
    s.plug->extraLayout = [](plugkit::gfx::IGfx* g) {
      g->AttachControl(new KeyStepControl);
      g->AttachCornerResizer(plugkit::gfx::EUIResizerMode::Scale);
    };
    s.host.runLoop().habit = loopHabit;
    s.host.runLoop().callsTimers = timersFire;
    if (loopPerView)
      s.host.giveEachViewALoop();
    s.host.handler().viewShower = &s;
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.waitForFirstFrame());
  }

  void TearDown() override
  {
    if (!savedPath.empty())
      setenv("PATH", savedPath.c_str(), 1);
    // A loop whose timers never fire is ticked through a descriptor alone, where changes are made.
    if (!timersFire)
      return;
    for (const testhost::RunLoop* loop : s.host.loops())
    {
      EXPECT_EQ(loop->changesWhileWalking(), std::vector<std::string>{});
    }
  }

  // The host acts by the habit under test inside each call of kind.
  void actInside(HandlerCall::Kind kind)
  {
    s.host.handler().viewHabit = viewHabit;
    s.host.handler().viewHabitCalls = {kind};
  }

  bool nothingRegistered() { return s.host.registrationCount() == 0; }

  void xdo(const std::vector<std::string>& args) { ASSERT_EQ(x11test::RunXdotool(args, s.childWindow()), 0); }

  // A drag 30 px up from the knob's middle, in one go, as the user's hand makes it.
  void dragKnob()
  {
    xdo({"mousemove", "--window", "%w", "100", "100", "mousedown", "1", "mousemove_relative", "--", "0", "-15",
         "mousemove_relative", "--", "0", "-15", "mouseup", "1"});
  }

  // What must hold once the habit has acted: with the view closed the editor is gone with every
  // handler; with a new one, that view draws and takes a drag, and nothing stays registered once the
  // host removes it.
  void expectTheHostsViewWorks()
  {
    const testhost::ComponentHandler& handler = s.host.handler();
    if (viewHabit == ViewHabit::kClosesView)
    {
      ASSERT_TRUE(s.pumpUntil([&] { return handler.viewHabitActs() > 0 && nothingRegistered(); }))
        << s.host.registrationCount() << " timers and watches";
      EXPECT_EQ(s.plug->GetUI(), nullptr);
      EXPECT_EQ(s.view, nullptr);
      return;
    }
    ASSERT_TRUE(s.pumpUntil([&] { return handler.viewHabitActs() > 0; }));
    s.host.handler().viewHabit = ViewHabit::kKeepsView;
    ASSERT_TRUE(s.waitForFirstFrame()) << "the new view draws";
    const auto children = s.parent.children();
    EXPECT_EQ(children.size(), 1u) << "the closed editor's window is gone";

    s.plug->setParamNormalized(0, 0.5); // room to turn, whatever the drags before left
    s.host.handler().clearCalls();
    const int frames = s.ui()->NFramesDrawn();
    dragKnob();
    const auto ended = [&] {
      for (const HandlerCall& c : handler.calls())
        if (c.kind == HandlerCall::Kind::EndEdit)
          return true;
      return false;
    };
    ASSERT_TRUE(s.pumpUntil([&] { return ended() && s.ui()->NFramesDrawn() > frames; }));
    // 30 window pixels, 100 editor pixels for the whole range (a resize may have left another scale).
    const double turn = 0.3 / static_cast<double>(s.ui()->GetDrawScale() * s.ui()->GetScreenScale());
    EXPECT_NEAR(s.plug->GetParam(0)->GetNormalized(), 0.5 + turn, 1e-5) << "the new view takes a drag";

    // Removed by the host from its own code: nothing waits for a tick.
    ASSERT_TRUE(s.close());
    if (loopPerView)
    {
      // The closed view's loop is left with the removals made inside its own callback, for its tick.
      ASSERT_TRUE(s.pumpUntil([&] { return nothingRegistered(); }))
        << s.host.registrationCount() << " timers and watches";
    }
    EXPECT_TRUE(nothingRegistered()) << s.host.registrationCount() << " timers and watches";
  }

  RunLoopHabit loopHabit = std::get<0>(GetParam());
  bool timersFire = std::get<1>(GetParam());
  ViewHabit viewHabit = std::get<2>(GetParam());
  bool loopPerView = std::get<3>(GetParam());
  ViewSession s;
  std::string savedPath;
};

TEST_P(EditorViewClosedByHost, InsideACallOfAKnobDrag)
{
  const struct
  {
    const char* name;
    HandlerCall::Kind call;
  } rows[] = {{"beginEdit", HandlerCall::Kind::BeginEdit},
              {"performEdit", HandlerCall::Kind::PerformEdit},
              {"endEdit", HandlerCall::Kind::EndEdit}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    if (!s.view)
    {
      ASSERT_TRUE(s.open());
      ASSERT_TRUE(s.waitForFirstFrame());
    }
    const int acts = s.host.handler().viewHabitActs();
    actInside(row.call);
    dragKnob();
    ASSERT_TRUE(s.pumpUntil([&] { return s.host.handler().viewHabitActs() > acts; }));
    expectTheHostsViewWorks();
  }
}

// The host's own key call: the editor's handling returns to the host, so nothing waits for a tick.
TEST_P(EditorViewClosedByHost, InsideTheEditOfAKeyTheHostSends)
{
  xdo({"mousemove", "--window", "%w", "350", "70"});
  XSync(s.ui()->EditorWindow().Window().GetDisplay(), False);
  actInside(HandlerCall::Kind::PerformEdit);
  const double before = s.plug->GetParam(0)->GetNormalized();
  EXPECT_EQ(s.view->onKeyDown('u', 0, 0), Steinberg::kResultTrue);
  EXPECT_EQ(s.host.handler().viewHabitActs(), 1);
  EXPECT_NEAR(s.plug->GetParam(0)->GetNormalized(), before + 0.1, 1e-6);
  if (viewHabit == ViewHabit::kClosesView)
  {
    EXPECT_TRUE(nothingRegistered()) << s.host.registrationCount() << " timers and watches";
  }
  expectTheHostsViewWorks();
}

TEST_P(EditorViewClosedByHost, InsideTheRestartOfAPresetAChoosersAnswerLoads)
{
  const std::string dir = x11test::MakeTempDir("closed_by_host"), bin = dir + "/bin", preset = dir + "/loud.fxp";
  std::filesystem::create_directories(bin);
  s.plug->setParamNormalized(0, 0.9);
  ASSERT_TRUE(s.plug->SavePresetAsFXP(preset.c_str()));
  s.plug->setParamNormalized(0, 0.2);
  x11test::WriteProgram(bin + "/zenity", "printf '%s\\n' " + preset);
  savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin + ":" + savedPath).c_str(), 1);

  // The plug-in's first idle tick tells the host its values once: the habit is for the preset's restart.
  ASSERT_TRUE(s.pumpUntil([&] {
    for (const HandlerCall& c : s.host.handler().calls())
      if (c.kind == HandlerCall::Kind::RestartComponent)
        return true;
    return false;
  }));
  actInside(HandlerCall::Kind::RestartComponent);
  bool loaded = false;
  std::optional<std::string> chosen;
  TextString name, folder(dir.c_str());
  // As the editor's preset loading does: the file's values, then the host told to read them again.
  s.ui()->PromptForFile(name, folder, plugkit::gfx::EFileAction::Open, "fxp",
                        [this, &loaded, &chosen](const TextString& file, const TextString&) {
                          chosen = file.Get();
                          loaded = s.plug->LoadPresetFromFXP(file.Get());
                          s.plug->InformHostOfParameterValuesChange();
                        });
  ASSERT_TRUE(s.pumpUntil([&] { return chosen.has_value(); }));
  EXPECT_EQ(*chosen, preset);
  EXPECT_TRUE(loaded);
  EXPECT_NEAR(s.plug->GetParam(0)->GetNormalized(), 0.9, 1e-6);
  EXPECT_EQ(s.host.handler().viewHabitActs(), 1);
  expectTheHostsViewWorks();
}

// The host's own content-scale call: the editor asks for its new size inside it.
TEST_P(EditorViewClosedByHost, InsideTheResizeOfAScaleTheHostSets)
{
  actInside(HandlerCall::Kind::ResizeView);
  Steinberg::IPlugViewContentScaleSupport* scaling = nullptr;
  ASSERT_EQ(s.view->queryInterface(Steinberg::IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)),
            Steinberg::kResultOk);
  EXPECT_EQ(scaling->setContentScaleFactor(2.f), Steinberg::kResultOk);
  scaling->release();
  EXPECT_EQ(s.host.handler().viewHabitActs(), 1);
  if (viewHabit == ViewHabit::kClosesView)
  {
    EXPECT_TRUE(nothingRegistered()) << s.host.registrationCount() << " timers and watches";
  }
  expectTheHostsViewWorks();
}

// The user drags the corner resizer: the new scale's size is asked for inside the drag's event.
TEST_P(EditorViewClosedByHost, InsideTheResizeOfACornerDrag)
{
  actInside(HandlerCall::Kind::ResizeView);
  xdo({"mousemove", "--window", "%w", "930", "190", "mousedown", "1", "mousemove_relative", "--", "20", "20",
       "mousemove_relative", "--", "20", "20", "mouseup", "1"});
  ASSERT_TRUE(s.pumpUntil([&] { return s.host.handler().viewHabitActs() > 0; }));
  expectTheHostsViewWorks();
}

std::string Name(const ::testing::TestParamInfo<Param>& info)
{
  std::string name;
  switch (std::get<0>(info.param))
  {
  case RunLoopHabit::kTolerant: name = "tolerant"; break;
  case RunLoopHabit::kWalksHandlersLive: name = "walking_handlers_live"; break;
  case RunLoopHabit::kDropsHungUpWatches: name = "dropping_hung_up_watches"; break;
  }
  name += std::get<1>(info.param) ? "_timers_fire" : "_timers_never_fire";
  name += std::get<2>(info.param) == ViewHabit::kClosesView ? "_closes" : "_closes_and_reopens";
  return name;
}

INSTANTIATE_TEST_SUITE_P(Hosts, EditorViewClosedByHost, kHosts, Name);

// The new view is opened on a loop where nothing of the plug-in runs yet.
INSTANTIATE_TEST_SUITE_P(HostsGivingEachViewALoop, EditorViewClosedByHost,
                         ::testing::Combine(kLoopHabits, ::testing::Values(true, false),
                                            ::testing::Values(ViewHabit::kClosesAndReopensView),
                                            ::testing::Values(true)),
                         Name);

#if defined(VEMLOR_BUNDLE_PATH)
// The product's editor from its bundle, shown in the host's window: the idle tick lays it out again
// (and asks the host for the new height) after MORPH goes on or off.
class ProductEditorClosedByHost : public ::testing::TestWithParam<Param>, public testhost::ViewShower
{
protected:
  static constexpr int kPumpMs = 30000;

  void SetUp() override
  {
    REQUIRE_X_DISPLAY();
    ASSERT_TRUE(s) << s.error;
    s.host.runLoop().habit = std::get<0>(GetParam());
    s.host.runLoop().callsTimers = timersFire;
    s.host.handler().viewShower = this;
  }

  void TearDown() override
  {
    s.host.handler().viewShower = nullptr;
    close();
    if (timersFire)
    {
      EXPECT_EQ(s.host.runLoop().changesWhileWalking(), std::vector<std::string>{});
    }
  }

  bool open()
  {
    view = s.plugin->createView();
    return s.plugin->attachView(view, parent.parent());
  }
  bool close()
  {
    if (!view)
      return true;
    const bool removed = s.plugin->removeView(view);
    s.plugin->releaseView(std::exchange(view, nullptr));
    return removed;
  }
  void closeView() override { close(); }
  void reopenView() override { open(); }

  bool pumpUntil(const std::function<bool()>& done)
  {
    return x11test::PumpUntil(s.host.runLoop(), done, {ConnectionNumber(parent.display())}, kPumpMs);
  }
  bool nothingRegistered() { return NothingRegistered(s.host.runLoop()); }
  double morph() { return s.controller().getParamNormalized(zarvo::par_morph_active); }
  // The editor's window, mapped at the height MORPH gives it (620 on, 200 off) in editor pixels.
  bool shownAtHeightOf(bool morphOn)
  {
    const auto children = parent.children();
    return children.size() == 1 && children[0].mapped && children[0].width > 0 &&
           std::abs(children[0].height * 940.0 / children[0].width - (morphOn ? 620.0 : 200.0)) < 2.0;
  }
  // Whether the editor's window shows a picture: more than one colour.
  bool drawn()
  {
    const auto children = parent.children();
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (children.size() != 1 || !Capture(parent.display(), children[0].id, rgb, w, h))
      return false;
    for (size_t i = 3; i < rgb.size(); i += 3)
      if (!std::equal(rgb.begin(), rgb.begin() + 3, rgb.begin() + static_cast<std::ptrdiff_t>(i)))
        return true;
    return false;
  }
  // Sets MORPH from the host and waits for the editor's relayout.
  bool switchMorph(bool on)
  {
    s.controller().setParamNormalized(zarvo::par_morph_active, on ? 1.0 : 0.0);
    return pumpUntil([&] { return (morph() > 0.5) == on && shownAtHeightOf(on); });
  }

  bool timersFire = std::get<1>(GetParam());
  ViewHabit viewHabit = std::get<2>(GetParam());
  testhost::HostWindow parent{1900, 700};
  testhost::HostSession s{VEMLOR_BUNDLE_PATH};
  Steinberg::IPlugView* view = nullptr;
};

TEST_P(ProductEditorClosedByHost, InsideTheResizeOfTheRelayoutAfterMorph)
{
  const struct
  {
    const char* name;
    bool on;
  } rows[] = {{"MORPH on", true}, {"MORPH off", false}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    testhost::ComponentHandler& handler = s.host.handler();
    handler.viewHabit = ViewHabit::kKeepsView;
    if (!view)
    {
      ASSERT_TRUE(open());
    }
    ASSERT_TRUE(switchMorph(!row.on)) << "morph " << morph();

    const int acts = handler.viewHabitActs();
    handler.viewHabit = viewHabit;
    handler.viewHabitCalls = {HandlerCall::Kind::ResizeView};
    s.controller().setParamNormalized(zarvo::par_morph_active, row.on ? 1.0 : 0.0);
    ASSERT_TRUE(pumpUntil([&] { return handler.viewHabitActs() > acts; }));
    handler.viewHabit = ViewHabit::kKeepsView;
    if (viewHabit == ViewHabit::kClosesView)
    {
      ASSERT_TRUE(pumpUntil([&] { return nothingRegistered(); })) << Registrations(s.host.runLoop());
      EXPECT_TRUE(parent.children().empty()) << "the closed editor's window is gone";
      continue;
    }
    // The new view shows the new layout, draws, and a click on its MORPH toggle lays it out again.
    ASSERT_TRUE(pumpUntil([&] { return shownAtHeightOf(row.on) && drawn(); }));
    const auto children = parent.children();
    ASSERT_EQ(children.size(), 1u) << "the closed editor's window is gone";
    ASSERT_EQ(x11test::RunXdotool({"mousemove", "--window", "%w", "104", "83", "click", "1"}, children[0].id), 0);
    ASSERT_TRUE(pumpUntil([&] { return (morph() > 0.5) != row.on && shownAtHeightOf(!row.on); }))
      << "morph " << morph();
    ASSERT_TRUE(close());
    EXPECT_TRUE(nothingRegistered()) << Registrations(s.host.runLoop());
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ProductEditorClosedByHost, kHosts, Name);
#endif

} // namespace
} // namespace vemlor::viewtest
