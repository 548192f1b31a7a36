// A framework plug-in built into this program, talking to the test host: what it tells the host from
// the main thread (edits, latency, changed details), where its idle timer runs, what it learns of the
// track, and its answers to the host's small queries.
#include "IPlugin/VST3/IPluginVST3.h"
#include "IPlugin/VST3/IPluginVST3View.h"
#include "tests/IPlugin/VST3/host_session.h"
#include "tests/gfx_harness/headless_gfx.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace vemlor::testhost {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Kind = HandlerCall::Kind;

// Two parameters, stereo in and out, and an editor of 300x200 units that may range from 100 to
// 1000 in each direction.
constexpr plugkit::Config kConfig = {
  .nParams = 2,
  .channelIOStr = "2-2",
  .pluginName = "In Process",
  .makerName = "ZarvoAudio",
  .version = plugkit::MakeVersion(1, 0, 0),
  .uniqueId = plugkit::MakeFourCC("InPr"),
  .makerId = plugkit::MakeFourCC("ZrvA"),
  .hasEditor = true,
  .editorWidth = 300,
  .editorHeight = 200,
  .minWidth = 100,
  .maxWidth = 1000,
  .minHeight = 100,
  .maxHeight = 1000,
};

// The same plug-in, whose editor the host may size.
constexpr plugkit::Config kHostSizedConfig = [] {
  // Copies kConfig and changes only hostMayResize, so both configs share every other setting.
  plugkit::Config config = kConfig;
  config.hostMayResize = true;
  return config;
}();

class InProcessPlug final : public plugkit::IPluginVST3
{
public:
  explicit InProcessPlug(const plugkit::Config& config = kConfig)
    : plugkit::IPluginVST3(plugkit::InstanceInfo{}, config)
  {
    // Parameter 0 runs from 0 to 1 in steps of 0.01, starting at 0.5. Parameter 1 has three
    // choices, so its normalized values are 0, 0.5 and 1.
    GetParam(0)->InitDouble("level", 0.5, 0.0, 1.0, 0.01);
    GetParam(1)->InitEnum("mode", 0, {"a", "b", "c"});
  }

  // Counted so the idle-timer tests can see when and how often idle work ran.
  void OnIdle() override { ++idleCalls; }
  // The configured limits unless a test gives a size policy of the plug-in's own.
  bool ConstrainEditorResize(int& width, int& height) const override
  {
    ++constrainCalls;
    return sizePolicy ? sizePolicy(width, height) : plugkit::IPluginVST3::ConstrainEditorResize(width, height);
  }

  int idleCalls = 0;
  std::function<bool(int&, int&)> sizePolicy;
  // mutable because ConstrainEditorResize is const but must still count its calls.
  mutable int constrainCalls = 0;
};

// Creates, initialises and hands over the component handler; gives everything back at the end.
struct InProcessSession
{
  // The handler is set after initialize and the recorded calls are then cleared, so each test sees
  // only the calls its own actions cause.
  explicit InProcessSession(bool offerRunLoop, const plugkit::Config& config = kConfig)
    : host(offerRunLoop)
    , plug(new InProcessPlug(config))
  {
    initialized = plug->initialize(&host.application()) == kResultOk;
    plug->setComponentHandler(&host.handler());
    host.handler().clearCalls();
  }
  // Tears down in reverse order: handler first, then terminate, then the last release, which must
  // bring the count to zero. Afterwards the host must hold no references.
  ~InProcessSession()
  {
    plug->setComponentHandler(nullptr);
    plug->terminate();
    EXPECT_EQ(plug->release(), 0u);
    EXPECT_TRUE(host.heldReferences().empty());
  }

  Host host;
  // Created with new and owned through its reference count; the destructor's release ends it.
  InProcessPlug* plug;
  bool initialized = false;
};

// One expected handler call. Fields the call kind does not use stay 0.
struct Expected
{
  Kind kind;
  ParamID id = 0;
  ParamValue value = 0;
  int32 flags = 0;
};

struct NotificationCase
{
  const char* name;
  std::function<void(InProcessPlug&)> act;
  std::vector<Expected> calls;
};

TEST(VST3Notifications, MainThreadChangesReachTheComponentHandler)
{
  // Parameter 1 is an enum of three choices, so 2.0 is its last and goes out as 1.0. Setting
  // latency 0 on a fresh plug-in is expected to send nothing. Moving parameter 0 from 0.5 to 0.75
  // gives one changed value to report; with no change the count is zero and nothing is sent.
  const NotificationCase cases[] = {
    {"an editor gesture",
     [](InProcessPlug& p) {
       p.BeginInformHostOfParamChangeFromUI(1);
       p.SendParameterValueFromUI(1, 0.5);
       p.EndInformHostOfParamChangeFromUI(1);
     },
     {{Kind::BeginEdit, 1}, {Kind::PerformEdit, 1, 0.5}, {Kind::EndEdit, 1}}},
    {"an editor value also moves the host's object",
     [](InProcessPlug& p) { p.SendParameterValueFromUI(0, 0.25); },
     {{Kind::PerformEdit, 0, 0.25}}},
    {"every parameter in one group edit",
     [](InProcessPlug& p) {
       p.GetParam(0)->Set(0.75);
       p.GetParam(1)->Set(2.0);
       p.DirtyParametersFromUI();
     },
     {{Kind::StartGroupEdit}, {Kind::PerformEdit, 0, 0.75}, {Kind::PerformEdit, 1, 1.0}, {Kind::FinishGroupEdit}}},
    {"a new latency", [](InProcessPlug& p) { p.SetLatency(64); }, {{Kind::RestartComponent, 0, 0, kLatencyChanged}}},
    {"the same latency again", [](InProcessPlug& p) { p.SetLatency(0); }, {}},
    {"changed parameter details",
     [](InProcessPlug& p) { p.InformHostOfParameterDetailsChange(); },
     {{Kind::RestartComponent, 0, 0, kParamTitlesChanged}}},
    {"values the plug-in changed itself",
     [](InProcessPlug& p) {
       p.GetParam(0)->Set(0.75);
       EXPECT_EQ(p.InformHostOfParameterValuesChange(), 1);
     },
     {{Kind::RestartComponent, 0, 0, kParamValuesChanged}}},
    {"values the host already holds",
     [](InProcessPlug& p) { EXPECT_EQ(p.InformHostOfParameterValuesChange(), 0); },
     {}},
    {"an editor resize asks no host without a view",
     [](InProcessPlug& p) { EXPECT_TRUE(p.EditorResize(400, 300)); },
     {}},
  };
  for (const NotificationCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    InProcessSession s(false);
    ASSERT_TRUE(s.initialized);
    c.act(*s.plug);
    const auto& calls = s.host.handler().calls();
    // The call counts must match before the calls are compared one by one.
    ASSERT_EQ(calls.size(), c.calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
    {
      EXPECT_EQ(calls[i].kind, c.calls[i].kind);
      EXPECT_EQ(calls[i].id, c.calls[i].id);
      EXPECT_EQ(calls[i].value, c.calls[i].value);
      EXPECT_EQ(calls[i].flags, c.calls[i].flags);
      // Every call must have been made on the main thread.
      EXPECT_TRUE(calls[i].onMainThread);
    }
    // What the host reads back agrees with what it was told.
    for (const Expected& e : c.calls)
    {
      // Only performed edits carry a value the controller can be asked for.
      if (e.kind == Kind::PerformEdit)
      {
        EXPECT_EQ(s.plug->getParamNormalized(e.id), e.value);
      }
    }
  }
}

TEST(VST3Notifications, AResizeKeepsTheRequestedEditorSize)
{
  InProcessSession s(false);
  ASSERT_TRUE(s.initialized);
  // Without an open view there is no host to ask, so the requested size is kept as it is.
  EXPECT_TRUE(s.plug->EditorResize(400, 300));
  EXPECT_EQ(s.plug->GetEditorWidth(), 400);
  EXPECT_EQ(s.plug->GetEditorHeight(), 300);
}

// The host asks in window pixels; the plug-in's size policy (the configured limits, or its own when it
// overrides the hook) answers in editor units at the window's scale, and nothing else limits the size.
// A size the policy keeps comes back as asked, one it moves lands exactly on the scaled units.
TEST(VST3EditorView, SizeConstraintsGoThroughThePlugInsPolicyAtTheScreenScale)
{
  // Widths in whole hundreds of units from 100, any height: the limits of 100..1000 are not its own.
  const auto hundreds = [](int& width, int&) {
    // Rounds the width down to a whole hundred, with 100 as the lowest: 1234 gives 1200 and 75
    // gives 100. It returns true only when nothing changed.
    const int stepped = std::max(100, width / 100 * 100);
    const bool kept = stepped == width;
    width = stepped;
    return kept;
  };
  struct Case
  {
    const char* name;
    bool ownPolicy;
    float screenScale;
    int width, height;
    int wantWidth, wantHeight;
  };
  // At 1.5x the limits are 150..1500 pixels, so 149 rises to 150, 1501 falls to 1500, and 151 and
  // 1499 stay. The plug-in's own policy never limits height. 1600 pixels at 1.5x fall between the
  // 1000- and 1100-unit steps and come back as 1500 pixels. 150 pixels at 2x are 75 units, raised
  // to 100, which is 200 pixels.
  const Case cases[] = {
    {"limits at 1x, inside", false, 1.f, 500, 300, 500, 300},
    {"limits at 1x, outside", false, 1.f, 50, 2000, 100, 1000},
    {"limits at 1.5x, inside by a pixel", false, 1.5f, 151, 1499, 151, 1499},
    {"limits at 1.5x, outside by a pixel", false, 1.5f, 149, 1501, 150, 1500},
    {"limits at 1.5x, on them", false, 1.5f, 150, 1500, 150, 1500},
    {"limits at 2x, inside by a pixel", false, 2.f, 201, 1999, 201, 1999},
    {"limits at 2x, outside by a pixel", false, 2.f, 199, 2001, 200, 2000},
    {"own policy at 1x, beyond the limits", true, 1.f, 5000, 3000, 5000, 3000},
    {"own policy at 1x, between steps", true, 1.f, 1234, 50, 1200, 50},
    {"own policy at 1.5x, on a step", true, 1.5f, 1500, 7, 1500, 7},
    {"own policy at 1.5x, between steps", true, 1.5f, 1600, 7, 1500, 7},
    {"own policy at 2x, beyond the limits", true, 2.f, 3000, 5000, 3000, 5000},
    {"own policy at 2x, below the first step", true, 2.f, 150, 5000, 200, 5000},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    InProcessSession s(false);
    ASSERT_TRUE(s.initialized);
    if (c.ownPolicy)
      s.plug->sizePolicy = hundreds;
    IPlugView* view = s.plug->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
    ASSERT_TRUE(scaling);
    // The scale is set before the check, so the policy receives the size in units at that scale.
    EXPECT_EQ(scaling->setContentScaleFactor(c.screenScale), kResultOk);
    ViewRect rect(10, 20, 10 + c.width, 20 + c.height);
    EXPECT_EQ(view->checkSizeConstraint(&rect), kResultOk);
    // Confirms the answer came through the plug-in's hook.
    EXPECT_GT(s.plug->constrainCalls, 0) << "the plug-in's hook decides";
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.getWidth(), c.wantWidth);
    EXPECT_EQ(rect.getHeight(), c.wantHeight);
    view->release();
  }
}

// A host asks before it offers the user a resizable frame, and a size it then sets is taken only when
// the answer was yes: the open editor takes it at its draw scale, and getSize reports it from then on.
TEST(VST3EditorView, CanResizeSaysWhetherTheHostMaySizeTheEditorAndOnSizeKeepsToIt)
{
  struct Case
  {
    const char* name;
    const plugkit::Config& config;
    float drawScale;
    int width, height; // what the host sets, in window pixels
    tresult canResize, onSize;
    int viewWidth, viewHeight;     // what getSize reports then
    int editorWidth, editorHeight; // and the editor's size in its own units
  };
  // Without hostMayResize, canResize and a differing onSize are both refused. The editor keeps
  // 300x200 units, which draw scale 2 reports as 600x400, and onSize succeeds when asked for
  // exactly that. With hostMayResize, 800x500 pixels at draw scale 2 become 400x250 units.
  const Case cases[] = {
    {"the plug-in sizes its editor itself", kConfig, 1.f, 400, 300, kResultFalse, kResultFalse, 300, 200, 300, 200},
    {"the plug-in sizes it, at draw scale 2", kConfig, 2.f, 800, 500, kResultFalse, kResultFalse, 600, 400, 300, 200},
    {"the plug-in sizes it, and the host confirms its size", kConfig, 2.f, 600, 400, kResultFalse, kResultOk, 600, 400,
     300, 200},
    {"the host may size it", kHostSizedConfig, 1.f, 400, 300, kResultTrue, kResultOk, 400, 300, 400, 300},
    {"the host may size it, at draw scale 2", kHostSizedConfig, 2.f, 800, 500, kResultTrue, kResultOk, 800, 500, 400,
     250},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    InProcessSession s(false, c.config);
    ASSERT_TRUE(s.initialized);
    plugkit::gfx::test::HeadlessPlatform platform;
    plugkit::gfx::test::DrawRecorder recorder;
    // Editor graphics come from the headless harness, sized from the config and drawing at the
    // case's draw scale.
    s.plug->SetMakeGraphicsFunc([&] {
      return std::make_unique<plugkit::gfx::test::HeadlessGfx>(*s.plug, platform, recorder, c.config.editorWidth,
                                                               c.config.editorHeight, 60, c.drawScale);
    });
    IPlugView* view = s.plug->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    // The headless editor has no window of its own; any parent will do.
    int parent = 0;
    // Attaching with the framework's own platform type creates the UI. GetUI() is non-null only
    // after that.
    ASSERT_EQ(view->attached(&parent, plugkit::IPluginVST3View::kPlatformType), kResultOk);
    ASSERT_NE(s.plug->GetUI(), nullptr);

    EXPECT_EQ(view->canResize(), c.canResize);
    ViewRect asked(0, 0, c.width, c.height);
    EXPECT_EQ(view->onSize(&asked), c.onSize);
    ViewRect reported;
    EXPECT_EQ(view->getSize(&reported), kResultOk);
    EXPECT_EQ(reported.getWidth(), c.viewWidth);
    EXPECT_EQ(reported.getHeight(), c.viewHeight);
    EXPECT_EQ(s.plug->GetUI()->Width(), c.editorWidth);
    EXPECT_EQ(s.plug->GetUI()->Height(), c.editorHeight);

    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
  }
}

TEST(VST3IdleTimer, RunsOnTheHostRunLoopWhenOfferedElseFromHostCalls)
{
  {
    SCOPED_TRACE("run loop offered on the host context");
    InProcessSession s(true);
    ASSERT_TRUE(s.initialized);
    // Offering a run loop makes the plug-in register exactly one timer on it.
    EXPECT_EQ(s.host.runLoop().timerCount(), 1);
    s.plug->getParamNormalized(0);
    EXPECT_EQ(s.plug->idleCalls, 0) << "host calls do not run a timer the run loop drives";
    // A pump of 20 gives one idle call, 19 more give none, and 1 more gives the second, so a timer
    // period of 20 is expected.
    s.host.pump(20);
    EXPECT_EQ(s.plug->idleCalls, 1);
    s.host.pump(19);
    EXPECT_EQ(s.plug->idleCalls, 1);
    s.host.pump(1);
    EXPECT_EQ(s.plug->idleCalls, 2);
    // Terminating takes the timer off the loop.
    s.plug->terminate();
    EXPECT_EQ(s.host.runLoop().timerCount(), 0);
    // Initializing again registers the timer anew.
    ASSERT_EQ(s.plug->initialize(&s.host.application()), kResultOk);
    EXPECT_EQ(s.host.runLoop().timerCount(), 1);
  }
  {
    SCOPED_TRACE("a run loop that takes timers but never calls them, and serves descriptors");
    InProcessSession s(true);
    ASSERT_TRUE(s.initialized);
    // Since timers are never called, idle work can only arrive through the descriptors the plug-in
    // registers on the run loop.
    s.host.runLoop().callsTimers = false;
    // Up to 100 rounds: each polls every registered descriptor for input for up to 1000 ms, then
    // pumps, until two idle calls have happened.
    for (int waits = 0; waits < 100 && s.plug->idleCalls < 2; ++waits)
    {
      std::vector<pollfd> fds;
      for (int fd : s.host.runLoop().descriptors())
        fds.push_back({fd, POLLIN, 0});
      ASSERT_FALSE(fds.empty()) << "nothing stands in for the timer";
      poll(fds.data(), fds.size(), 1000);
      s.host.pump(20);
    }
    EXPECT_GE(s.plug->idleCalls, 2);
  }
  {
    SCOPED_TRACE("no run loop");
    InProcessSession s(false);
    ASSERT_TRUE(s.initialized);
    // Without a run loop, no timer is registered.
    EXPECT_EQ(s.host.runLoop().timerCount(), 0);
    s.plug->getParamNormalized(0);
    EXPECT_GE(s.plug->idleCalls, 1) << "the first main-thread host call runs the idle work";
  }
}

// One entry of an attribute list: an integer key, or a UTF-16 text key when text is set.
struct ContextKey
{
  const char* key;
  int64 integer;
  const char16_t* text; // a text key when set
};

struct ContextCase
{
  const char* name;
  std::vector<std::vector<ContextKey>> lists; // handed over in order
  const char* trackName;
  int trackIndex;
  const char* trackNamespace;
  int namespaceIndex;
  int rgb[3];
};

TEST(VST3ChannelContext, KeysTheListHoldsUpdateTheirFieldsOnly)
{
  using namespace ChannelContext;
  // Colour 0xFF102030 reads as red 0x10, green 0x20, blue 0x30, and 0x00FF0000 as pure red, so the
  // top byte does not affect the colour. Fields no list mentions keep their defaults: empty names,
  // index 0, black. The UTF-8 literal is split after \x84 because a hex escape would otherwise
  // swallow the b that follows.
  const ContextCase cases[] = {
    {"only the colour",
     {{{kChannelColorKey, static_cast<int64>(0xFF102030u), nullptr}}},
     "",
     0,
     "",
     0,
     {0x10, 0x20, 0x30}},
    {"name, then colour alone keeps the name",
     {{{kChannelNameLengthKey, 5, nullptr}, {kChannelNameKey, 0, u"Drums"}},
      {{kChannelColorKey, static_cast<int64>(0x00FF0000u), nullptr}}},
     "Drums",
     0,
     "",
     0,
     {0xFF, 0, 0}},
    {"index and namespace",
     {{{kChannelIndexKey, 3, nullptr},
       {kChannelIndexNamespaceOrderKey, 2, nullptr},
       {kChannelIndexNamespaceLengthKey, 6, nullptr},
       {kChannelIndexNamespaceKey, 0, u"Bus \u00c4b"}}},
     "",
     3,
     "Bus \xc3\x84"
     "b",
     2,
     {0, 0, 0}},
  };
  for (const ContextCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    InProcessSession s(false);
    ASSERT_TRUE(s.initialized);
    FUnknownPtr<ChannelContext::IInfoListener> listener(static_cast<IAudioProcessor*>(s.plug));
    ASSERT_TRUE(listener);
    for (const auto& keys : c.lists)
    {
      // owned() takes over the list's initial reference, so the list is freed when the IPtr goes.
      IPtr<HostAttributeList> list = owned(new HostAttributeList);
      for (const ContextKey& k : keys)
      {
        if (k.text)
          list->setString(k.key, reinterpret_cast<const TChar*>(k.text));
        else
          list->setInt(k.key, k.integer);
      }
      EXPECT_EQ(listener->setChannelContextInfos(list), kResultOk);
    }
    TextString name;
    TextString space;
    s.plug->GetTrackName(name);
    s.plug->GetTrackNamespace(space);
    EXPECT_STREQ(name.Get(), c.trackName);
    EXPECT_STREQ(space.Get(), c.trackNamespace);
    EXPECT_EQ(s.plug->GetTrackIndex(), c.trackIndex);
    EXPECT_EQ(s.plug->GetTrackNamespaceIndex(), c.namespaceIndex);
    // Starting at -1 means any channel GetTrackColor left unset would fail.
    int rgb[3] = {-1, -1, -1};
    s.plug->GetTrackColor(rgb[0], rgb[1], rgb[2]);
    EXPECT_EQ(rgb[0], c.rgb[0]);
    EXPECT_EQ(rgb[1], c.rgb[1]);
    EXPECT_EQ(rgb[2], c.rgb[2]);
    // A null list is refused.
    EXPECT_EQ(listener->setChannelContextInfos(nullptr), kResultFalse);
  }
}

struct QueryCase
{
  const char* name;
  std::function<bool(InProcessPlug&)> holds;
};

TEST(VST3HostQueries, TailLatencySetupProgramViewAndTypeQueriesAnswerForThisPlugIn)
{
  // Each case runs on a fresh plug-in, so a tail or latency set in one case cannot reach another.
  const QueryCase cases[] = {
    {"no tail", [](InProcessPlug& p) { return p.getTailSamples() == kNoTail; }},
    {"a tail of 100 samples",
     [](InProcessPlug& p) {
       p.SetTailSize(100);
       return p.getTailSamples() == 100u;
     }},
    {"the largest tail is infinite",
     [](InProcessPlug& p) {
       // INT_MAX, the largest tail, must be reported as kInfiniteTail.
       p.SetTailSize(INT_MAX);
       return p.getTailSamples() == kInfiniteTail;
     }},
    {"latency follows SetLatency",
     [](InProcessPlug& p) {
       p.SetLatency(7);
       return p.getLatencySamples() == 7u;
     }},
    {"32- and 64-bit samples only",
     [](InProcessPlug& p) {
       // Only the 32- and 64-bit sample sizes are accepted; any other value, such as 2, is
       // refused.
       return p.canProcessSampleSize(kSample32) == kResultTrue && p.canProcessSampleSize(kSample64) == kResultTrue &&
              p.canProcessSampleSize(2) != kResultTrue;
     }},
    {"set-ups the plug-in cannot process are refused",
     [](InProcessPlug& p) {
       ProcessSetup badSize{kRealtime, 2, 512, 48000.0};
       ProcessSetup noBlock{kRealtime, kSample32, 0, 48000.0};
       ProcessSetup noRate{kRealtime, kSample32, 512, 0.0};
       ProcessSetup good{kRealtime, kSample64, 512, 48000.0};
       // An unknown sample size, a zero block size and a zero rate are each refused. A 64-bit
       // set-up at 48 kHz with 512-sample blocks is accepted.
       return p.setupProcessing(badSize) != kResultOk && p.setupProcessing(noBlock) != kResultOk &&
              p.setupProcessing(noRate) != kResultOk && p.setupProcessing(good) == kResultOk;
     }},
    {"no program lists",
     [](InProcessPlug& p) {
       ProgramListInfo info{};
       String128 name{};
       return p.getProgramListCount() == 0 && p.getProgramListInfo(0, info) != kResultOk &&
              p.getProgramName(0x10001, 0, name) != kResultOk;
     }},
    {"an editor view for the name \"editor\" only",
     [](InProcessPlug& p) {
       IPlugView* view = p.createView(ViewType::kEditor);
       const bool made = view != nullptr;
       if (view)
         view->release();
       // A view is made only for ViewType::kEditor. Any other name, and nullptr, give no view.
       return made && p.createView("other") == nullptr && p.createView(nullptr) == nullptr;
     }},
    {"known by its class name and its bases",
     [](InProcessPlug& p) {
       // With the second argument false, only the class's own name matches, so
       // SingleComponentEffect counts only as a base class.
       return p.isTypeOf("IPluginVST3", false) && p.isTypeOf("SingleComponentEffect") && p.isTypeOf("EditController") &&
              p.isTypeOf("FObject") && !p.isTypeOf("SingleComponentEffect", false);
     }},
  };
  for (const QueryCase& c : cases)
  {
    InProcessSession s(false);
    ASSERT_TRUE(s.initialized);
    // The case name labels any failure.
    EXPECT_TRUE(c.holds(*s.plug)) << c.name;
  }
}

} // namespace
} // namespace vemlor::testhost
