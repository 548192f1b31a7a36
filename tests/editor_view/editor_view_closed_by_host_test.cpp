// A host that closes the editor's view, or closes it and opens a new one, inside a call the editor
// makes to it: beginEdit, performEdit and endEdit of a knob drag, and the restartComponent of a preset
// a chooser's answer loads. The editor's objects outlive the call (AddressSanitizer sees no read of a
// freed one), every handler it had on the host's loop is gone once the view is, and a view opened in
// the call draws and takes a drag. In host loops of each habit, with timers that fire and without, and
// in hosts that give each view a loop of its own.
#include "tests/editor_view/view_session.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace vemlor::viewtest {
namespace {

using testhost::HandlerCall;
using testhost::RunLoopHabit;
using testhost::ViewHabit;

using Param = std::tuple<RunLoopHabit, bool /* timers fire */, ViewHabit, bool /* a loop per view */>;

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
    s.plug->extraLayout = [](plugkit::gfx::IGfx* g) { g->AttachControl(new KeyStepControl); };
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
    EXPECT_NEAR(s.plug->GetParam(0)->GetNormalized(), 0.8, 1e-6) << "the new view takes a drag";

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

const auto kLoopHabits =
  ::testing::Values(RunLoopHabit::kTolerant, RunLoopHabit::kWalksHandlersLive, RunLoopHabit::kDropsHungUpWatches);

INSTANTIATE_TEST_SUITE_P(Hosts, EditorViewClosedByHost,
                         ::testing::Combine(kLoopHabits, ::testing::Values(true, false),
                                            ::testing::Values(ViewHabit::kClosesView, ViewHabit::kClosesAndReopensView),
                                            ::testing::Values(false)),
                         Name);

// The new view is opened on a loop where nothing of the plug-in runs yet.
INSTANTIATE_TEST_SUITE_P(HostsGivingEachViewALoop, EditorViewClosedByHost,
                         ::testing::Combine(kLoopHabits, ::testing::Values(true, false),
                                            ::testing::Values(ViewHabit::kClosesAndReopensView),
                                            ::testing::Values(true)),
                         Name);

} // namespace
} // namespace vemlor::viewtest
