// A knob drag in the product's editor that ends without a release, because a message box, a resize or
// a file prompt takes the pointer or the editor closes: the host still sees one end for each begin,
// and the gesture is still one undo step, whatever the host does with the edits.
#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "IGfx/IGfx.h"
#include "product/editor/layout.h"
#include "tests/gfx_harness/draw_recorder.h"
#include "tests/gfx_harness/headless_gfx.h"
#include "tests/gfx_harness/headless_platform.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/plugin_it/own_instance.h"

namespace vemlor::plugin_it {
namespace {

using namespace zarvo;
using plugkit::gfx::EFileAction;
using plugkit::gfx::EMsgBoxType;
using plugkit::gfx::IControl;
using plugkit::gfx::IRECT;
using plugkit::gfx::test::HeadlessGfx;
using plugkit::gfx::test::InputDriver;
using testhost::HandlerCall;
using testhost::HostHabit;

// The product's editor on the headless backend, morphing off and a factory preset loaded, so that a
// gesture ends an undo step.
struct EditorInstance : OwnInstance
{
  bool prepare(HostHabit habit)
  {
    plug->SetMakeGraphicsFunc([this] {
      return std::make_unique<HeadlessGfx>(*plug, platform, recorder, ui::kEditorWidth, plug->currentUIHeight(), 60,
                                           plug->takeEditorScale());
    });
    if (!startOnAFactoryPresetWithMorphOff(habit))
      return false;
    plug->editorUI().currentTab = 0;
    plug->OpenWindow(nullptr);
    return plug->GetUI() != nullptr;
  }

  HeadlessGfx& G() { return *static_cast<HeadlessGfx*>(plug->GetUI()); }
  int calls(HandlerCall::Kind kind)
  {
    int count = 0;
    for (const HandlerCall& call : host.handler().calls())
      count += call.kind == kind && call.id == par_main_drive ? 1 : 0;
    return count;
  }
  size_t undoDepth() { return presets().undoStack().size(); }

  plugkit::gfx::test::HeadlessPlatform platform;
  plugkit::gfx::test::DrawRecorder recorder;
};

struct LosingCase
{
  const char* name;
  std::function<void(EditorInstance&)> takeCapture;
  bool editorStays;
};

TEST(LostCapture, ADragThatNeverSeesItsReleaseIsStillOneEndedGestureAndOneUndoStep)
{
  const LosingCase cases[] = {
    {"a message box", [](EditorInstance& s) { s.G().ShowMessageBox("text", "caption", EMsgBoxType::OK, nullptr); },
     true},
    {"a resize", [](EditorInstance& s) { s.G().Resize(s.G().Width(), s.G().Height(), 1.25f); }, true},
    {"a file prompt",
     [](EditorInstance& s) {
       TextString file, folder;
       s.G().PromptForFile(file, folder, EFileAction::Save, "txt", nullptr);
     },
     true},
    {"the editor closed", [](EditorInstance& s) { s.plug->CloseWindow(); }, false},
  };
  const std::pair<HostHabit, const char*> habits[] = {
    {HostHabit::kPolite, "polite"},
    {HostHabit::kEchoEdits, "echoing"},
    {HostHabit::kAnswerEdits, "answering"},
    {HostHabit::kAnswerThenEchoEdits, "answering then echoing"},
    {HostHabit::kReloadOnRestart, "reloading"},
    {HostHabit::kRestoreWithoutBypass, "restoring without bypass"},
  };
  for (const auto& [habit, habitName] : habits)
  {
    for (const LosingCase& c : cases)
    {
      SCOPED_TRACE(testing::Message() << c.name << ", a host " << habitName);
      EditorInstance s;
      ASSERT_TRUE(s.plugin) << s.error;
      ASSERT_TRUE(s.prepare(habit));
      IControl* knob = s.G().GetControlWithParamIdx(par_main_drive);
      ASSERT_NE(knob, nullptr);
      const IRECT r = knob->GetRECT();
      const double before = s.plug->GetParam(par_main_drive)->GetNormalized();
      const size_t depth = s.undoDepth();
      InputDriver input(s.G());

      input.Press(r.MW(), r.MH());
      input.DragTo(r.MW(), r.MH() - 40.f);
      ASSERT_NE(s.plug->GetParam(par_main_drive)->GetNormalized(), before) << "the drag moved the knob";
      ASSERT_EQ(s.calls(HandlerCall::Kind::BeginEdit), 1);
      c.takeCapture(s);
      s.host.pump(20);
      EXPECT_EQ(s.calls(HandlerCall::Kind::EndEdit), 1) << "the host's touch ended";
      EXPECT_EQ(s.undoDepth(), depth + 1) << "the drag is one undo step";
      if (c.editorStays)
      {
        // The release that still comes ends nothing twice and makes no second step.
        input.Release(r.MW(), r.MH() - 40.f);
        s.host.pump(20);
        EXPECT_EQ(s.calls(HandlerCall::Kind::BeginEdit), 1);
        EXPECT_EQ(s.calls(HandlerCall::Kind::EndEdit), 1);
        EXPECT_EQ(s.undoDepth(), depth + 1);
      }
      s.presets().undo();
      s.host.pump(20);
      EXPECT_EQ(s.plug->GetParam(par_main_drive)->GetNormalized(), before) << "undo takes the drag back";
    }
  }
}

} // namespace
} // namespace vemlor::plugin_it
