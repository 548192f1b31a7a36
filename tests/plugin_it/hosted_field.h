// A new instance of the plug-in on its starter preset with MORPH on, hosted the way the tests of MORPH
// switched off elsewhere than the window need: in Ardour (its own copy of the values, with or without
// its run loop), an ordinary host, qtractor's reload or a host echoing edits, with a MIDI controller
// mapped to MORPH and the product's editor on the headless backend.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "IPlugin/VST3/IPluginVST3_ProcessorBase.h"
#include "product/editor/layout.h"
#include "product/params/morph_param_table.h"
#include "tests/gfx_harness/draw_recorder.h"
#include "tests/gfx_harness/headless_gfx.h"
#include "tests/gfx_harness/headless_platform.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/host/ardour_values.h"
#include "tests/plugin_it/own_instance.h"
#include "tests/plugin_it/pad_cursor_drag.h"

namespace vemlor::plugin_it {

namespace hosted_field {
using namespace zarvo;
using plugkit::IPluginVST3ProcessorBase;
using plugkit::gfx::IRECT;
using plugkit::gfx::test::InputDriver;
using Steinberg::int32;
using Steinberg::Vst::ParamID;
using testhost::HandlerCall;
using testhost::HostApplication;
using testhost::HostHabit;

inline constexpr int32 kValuesFlag = Steinberg::Vst::kParamValuesChanged;
inline constexpr int32 kOffBlock = 64;
inline constexpr uint64_t kOffIdleMs = plugkit::IPluginAPIBase::kIdleTimerIntervalMs;
// The controller number mapped to MORPH in the rows that switch it with one.
inline constexpr int kMorphCC = 20;

inline ParamID paramId(int param) { return static_cast<ParamID>(param); }

enum class OffHost
{
  kArdour,           // its own copy of the values, no run loop while the plug-in's window is closed
  kArdourWindowOpen, // the same with the plug-in's window open: its run loop ticks
  kOrdinary,         // reads the controller's values when told to
  kReloading,        // as qtractor: answers every restart by writing back the state it reads
  kEchoing,          // as JUCE-based hosts (DawDreamer): writes each edit back while it handles it
};

// How the host turns MORPH off (and, for a row that needs it, on again).
enum class OffWay
{
  kControllerWrite, // the host's own control: Ardour's copy and next block, then its read of the value
  kAutomation,      // only the process data of a block
  kMidiController,  // a controller mapped to MORPH, in the process data
};

inline bool isArdour(OffHost kind) { return kind == OffHost::kArdour || kind == OffHost::kArdourWindowOpen; }

// A new instance, on its starter preset with MORPH on, in a host of that kind, a controller mapped to
// MORPH; its editor opens on the headless backend when a test asks.
struct HostedField : OwnInstance
{
  explicit HostedField(OffHost kind)
    : OwnInstance(kind != OffHost::kArdour, isArdour(kind) ? HostApplication::kArdour : HostApplication::kName)
  {
    if (!plugin)
      return;
    if (isArdour(kind))
      ardour = std::make_unique<testhost::ArdourValues>(host, *plugin, IPluginVST3ProcessorBase::kBypassParamId);
    if (kind == OffHost::kReloading)
      plugin->setHabit(HostHabit::kReloadOnRestart);
    if (kind == OffHost::kEchoing)
      plugin->setHabit(HostHabit::kEchoEdits);
    plug->SetMakeGraphicsFunc([this] {
      return std::make_unique<plugkit::gfx::test::HeadlessGfx>(*plug, platform, recorder, ui::kEditorWidth,
                                                               plug->currentUIHeight(), 60, plug->takeEditorScale());
    });
    plug->ccMediator().mapper().addMapping(kMorphCC, par_morph_active);
  }

  // Blocks and idle ticks, as time passes with the engine running; idle ticks only while the host's
  // engine has not started yet.
  void pass(int ticks = 3)
  {
    for (int i = 0; i < ticks; ++i)
    {
      if (plugin->isProcessing())
      {
        EXPECT_TRUE((ardour ? ardour->block(kOffBlock) : plugin->process(kOffBlock)).clean());
      }
      idle(kOffIdleMs);
    }
  }

  // The editor opens, the field drives the parameters for a while, and the editor closes.
  void openAndCloseTheEditor()
  {
    plug->editorUI().currentTab = 0;
    plug->OpenWindow(nullptr);
    ASSERT_NE(plug->GetUI(), nullptr);
    pass(5);
    plug->CloseWindow();
    pass();
  }

  // The editor open on the frequencies tab, where the main filter's note switch is.
  void openTheEditor()
  {
    plug->editorUI().currentTab = 1;
    plug->OpenWindow(nullptr);
    ASSERT_NE(plug->GetUI(), nullptr);
    pass();
  }
  plugkit::gfx::test::HeadlessGfx& G() { return *static_cast<plugkit::gfx::test::HeadlessGfx*>(plug->GetUI()); }
  void settle()
  {
    platform.nowMs += 500.0;
    pass();
    G().Tick();
  }
  void clickNoteSwitch()
  {
    const IRECT r = G().GetControlWithParamIdx(par_main_midi_note_on)->GetRECT();
    InputDriver(G()).Click(r.MW(), r.MH());
    settle();
  }
  // The blend cursor dragged across the field.
  void dragBlendCursor()
  {
    const double x = plug->GetParam(par_morph_x)->Value();
    ASSERT_TRUE(dragPadCursor(G())) << "the editor shows the morph pad";
    settle();
    ASSERT_NE(plug->GetParam(par_morph_x)->Value(), x) << "the cursor moved";
  }
  // The host writes a parameter through its control and sends it in its next block, without time
  // passing.
  void hostWrites(int param, double value)
  {
    if (ardour)
    {
      ardour->write(paramId(param), value);
      ardour->read(paramId(param));
      return;
    }
    plugin->controller()->setParamNormalized(paramId(param), value);
    plugin->addParameterChange(paramId(param), 0, value);
  }
  void writeMorph(double value) { hostWrites(par_morph_active, value); }
  // The host sends a note on, and its engine runs until the main stage's glide (and the cutoff's ramp of
  // 10 ms) has ended.
  void playNote(Steinberg::int16 pitch)
  {
    constexpr int32 kNoteBlock = 512;
    const double glideMs = plug->GetParam(par_main_glide_ms)->Value() + 20.0;
    const int blocks = static_cast<int>(std::ceil(glideMs * 1e-3 * plugin->config().sampleRate / kNoteBlock)) + 2;
    plugin->addEvent(testhost::noteOnEvent(0, pitch, 1.0f));
    for (int block = 0; block < blocks; ++block)
    {
      EXPECT_TRUE((ardour ? ardour->block(kNoteBlock) : plugin->process(kNoteBlock)).clean());
    }
    pass();
  }
  // The window's MORPH switch clicked.
  void clickMorphSwitch()
  {
    const IRECT r = G().GetControlWithParamIdx(par_morph_active)->GetRECT();
    InputDriver(G()).Click(r.MW(), r.MH());
    settle();
  }
  // With the window open, MORPH off and on again from the window on a patch whose filter shapes are
  // plain pass types (the host writes them so): the cursor sits on the teleport point, which holds that
  // patch, so the window's next off goes at once, baking nothing.
  void openASessionTheWindowEndsAtOnce()
  {
    if (plug->morphController().morphOn())
      clickMorphSwitch();
    ASSERT_FALSE(plug->morphController().morphOn());
    for (int blendSwitch : {par_main_ub_on, par_preFlt_A_ub_on, par_preFlt_B_ub_on})
      hostWrites(blendSwitch, 0.0);
    pass();
    clickMorphSwitch();
    ASSERT_TRUE(plug->morphController().morphOn()) << "a session the window opened";
    const morph::MorphController& field = plug->morphController();
    constexpr double tolerance = morph::MorphController::kShapeTolerance;
    ASSERT_FALSE(field.resolveBlendShapeView(tolerance).userBlend);
    ASSERT_FALSE(field.resolvePreFltBlendShapeView(morph::kPreFltAShape, tolerance, nullptr).userBlend);
    ASSERT_FALSE(field.resolvePreFltBlendShapeView(morph::kPreFltBShape, tolerance, nullptr).userBlend);
  }

  void setMorph(OffWay way, double value)
  {
    switch (way)
    {
    case OffWay::kControllerWrite:
      if (ardour)
      {
        ardour->write(paramId(par_morph_active), value);
        ardour->read(paramId(par_morph_active));
      }
      else
      {
        plugin->controller()->setParamNormalized(paramId(par_morph_active), value);
        plugin->addParameterChange(paramId(par_morph_active), 0, value);
      }
      break;
    case OffWay::kAutomation:
      if (ardour)
        ardour->write(paramId(par_morph_active), value);
      else
        plugin->addParameterChange(paramId(par_morph_active), 0, value);
      break;
    case OffWay::kMidiController:
      plugin->addParameterChange(IPluginVST3ProcessorBase::kMidiCCParamStartId + kMorphCC, 0, value);
      break;
    }
    pass();
  }

  // The value the host shows for a parameter: Ardour's copy, else what the controller answers.
  float shown(int param)
  {
    if (ardour)
      return ardour->shown(paramId(param));
    return static_cast<float>(plugin->controller()->getParamNormalized(paramId(param)));
  }
  // The names of the parameters the host shows otherwise than the blocks play them. Another host than
  // Ardour shows the MORPH switch it wrote itself, whatever its controller holds.
  std::string shownOtherwise()
  {
    return plugin_it::shownOtherwise(
      *plug, [this](int param) { return shown(param); }, ardour ? -1 : zarvo::par_morph_active);
  }

  // From here on restarts are counted.
  void mark()
  {
    host.handler().clearCalls();
    host.handler().clearOffMainThreadRestartFlags();
  }
  // The values restarts since the mark: each on the main thread, and one for any off it (Ardour's
  // engine thread, where it takes them unrecorded).
  int valuesRestarts()
  {
    int count = 0;
    for (const HandlerCall& call : host.handler().calls())
      count += call.kind == HandlerCall::Kind::RestartComponent && (call.flags & kValuesFlag) ? 1 : 0;
    return count + ((host.handler().offMainThreadRestartFlags() & kValuesFlag) ? 1 : 0);
  }
  int mainThreadRestarts()
  {
    int count = 0;
    for (const HandlerCall& call : host.handler().calls())
      count += call.kind == HandlerCall::Kind::RestartComponent ? 1 : 0;
    return count;
  }

  std::unique_ptr<testhost::ArdourValues> ardour;
  plugkit::gfx::test::HeadlessPlatform platform;
  plugkit::gfx::test::DrawRecorder recorder;
};

} // namespace hosted_field

using hosted_field::HostedField;
using hosted_field::OffHost;
using hosted_field::OffWay;

} // namespace vemlor::plugin_it
