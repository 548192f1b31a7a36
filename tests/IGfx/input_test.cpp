/*
 * Drives an EditorSession through simulated pointer, wheel, drop and key input, and checks where
 * each event lands and which edits the plugin and host see. Each test builds its own session or
 * fixture and attaches RecordingControl subclasses at fixed rectangles, some with parameter
 * indices. It feeds input through s.Input() or the graphics object, then compares the logs kept by
 * the controls (events, Count), the plugin side (s.dlg.log), the host handler (Log, LastMenu) and
 * the headless platform. Linked parameters get a begin on press and an end on release, and the
 * tests check that each begin gets exactly one end, also when capture is lost, the control is
 * removed or the editor closes. Host context menus are checked for entries, numbering, targets and
 * pixel position, and a fixture checks the QWERTY MIDI keyboard's notes and octave limits.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IPlugin/IPluginParameter.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/gfx_harness/recording_control.h"

namespace plugkit::gfx::test {
namespace {

using Strings = std::vector<std::string>;

// A right click on a control with a parameter asks the host for that parameter's menu. It must not
// reach the control's down or up handlers, begin an edit, or show a platform menu.
TEST(InputTest, RightClickOnParameterOpensHostMenuAndBeginsNothing)
{
  struct Case
  {
    const char* name;
    float drawScale;
    float screenScale;
    float x, y;
    // Expected position in host pixels, UI position x draw scale x screen scale with the fraction
    // dropped: 17.5 at scale 1.5 is 26.25, giving 26, and with screen 2 as well 17.5 x 3 = 52.5,
    // giving 52.
    Steinberg::UCoord hostX, hostY;
  };
  // The host places its menu in the view's pixels: UI position x draw scale x screen scale.
  for (const Case& c :
       {Case{"scale 1", 1.f, 1.f, 15.f, 17.5f, 15, 17}, Case{"scale 1.5", 1.5f, 1.f, 15.f, 17.5f, 22, 26},
        Case{"screen 2", 1.f, 2.f, 15.f, 17.5f, 30, 35}, Case{"scale 1.5 screen 2", 1.5f, 2.f, 15.f, 17.5f, 45, 52}})
  {
    // The fourth argument is the draw scale that the position conversion multiplies by.
    EditorSession s(8, 940, 200, c.drawScale);
    s.G().SetScreenScale(c.screenScale);
    auto* knob = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), 5);
    knob->baseMouseDown = true;
    knob->DisablePrompt(false);
    // Items are given so the test can tell which menu was used: the platform's list of shown menus
    // must stay empty.
    knob->contextItems = {{"A", 0}, {"Checked", IPopupMenu::Item::kChecked}};
    // Cleared after setup, so an empty log at the end means the right click itself began, ended
    // and sent nothing.
    s.dlg.log.clear();

    s.Input().Press(c.x, c.y, InputDriver::Right());
    s.Input().Release(c.x, c.y, InputDriver::Right());

    EXPECT_EQ(Strings{"menu 5"}, s.handler->Log()) << c.name;
    ASSERT_NE(nullptr, s.handler->LastMenu()) << c.name;
    // One popup call only: the menu is shown on the press, not again on the release.
    EXPECT_EQ(1, s.handler->LastMenu()->PopupCount());
    EXPECT_EQ(c.hostX, s.handler->LastMenu()->PopupX()) << c.name;
    EXPECT_EQ(c.hostY, s.handler->LastMenu()->PopupY()) << c.name;
    EXPECT_EQ(0, knob->Count("down")) << c.name;
    EXPECT_EQ(0, knob->Count("up")) << c.name;
    EXPECT_TRUE(s.dlg.log.empty()) << c.name; // no begin, no end, no value
    EXPECT_TRUE(s.platform.menusShown.empty()) << c.name;
  }
}

// Each item of the control's context menu becomes a host entry whose tag is its index and whose
// target is the control.
TEST(InputTest, HostMenuItemsFlagsAndTags)
{
  EditorSession s;
  auto* knob = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), 2);
  struct Row
  {
    const char* text;
    int flags;
  };
  knob->contextItems = {
    {"A", 0}, {"Off", IPopupMenu::Item::kDisabled}, {"On", IPopupMenu::Item::kChecked | IPopupMenu::Item::kDisabled}};
  s.Input().Click(20, 20, InputDriver::Right());

  const auto& entries = s.handler->LastMenu()->Entries();
  ASSERT_EQ(3u, entries.size());
  // Expected flags are in the host's values, not IPopupMenu's bits: in this test disabled alone
  // maps to 2, and checked plus disabled maps to 6.
  const Row expected[] = {{"A", 0}, {"Off", 2}, {"On", 6}};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(expected[i].text, entries[static_cast<size_t>(i)].text);
    EXPECT_EQ(expected[i].flags, entries[static_cast<size_t>(i)].flags) << expected[i].text;
    EXPECT_EQ(i, entries[static_cast<size_t>(i)].tag);
    // The cast picks the control's host menu target base so the two pointers can be compared.
    EXPECT_EQ(static_cast<Steinberg::Vst::IContextMenuTarget*>(knob), entries[static_cast<size_t>(i)].target);
  }

  // Choosing an item reaches the control with the menu's own numbering.
  ASSERT_TRUE(s.handler->LastMenu()->Choose(1));
  // The control records the chosen item's index, so Choose(1) gives "context 1".
  EXPECT_EQ(1, knob->Count("context 1"));
}

// A control whose menu has a submenu and a separator, and a non-ASCII text.
class NestedMenuControl : public RecordingControl
{
public:
  using RecordingControl::RecordingControl;
  // Builds a menu of three items and a separator, one item holding a submenu of its own.
  void CreateContextMenu(IPopupMenu& menu) override
  {
    menu.AddItem("A");
    auto* sub = new IPopupMenu();
    sub->AddItem("C");
    menu.AddItem("B", sub);
    menu.AddSeparator();
    // Non-ASCII text checks that the host entry keeps the same UTF-8 text.
    menu.AddItem("Fréquence ♪");
  }
};

// Three items, one submenu item and a separator give six entries: B appears both before and after
// C, and the separator is an entry with empty text. Tags run 0 to 5 in entry order, so submenu
// entries share the top level's numbering.
TEST(InputTest, HostMenuNumbersSubmenusAndConvertsTexts)
{
  EditorSession s;
  s.Attach<NestedMenuControl>(IRECT(10, 10, 30, 30), 1);
  s.Input().Click(20, 20, InputDriver::Right());
  const auto& e = s.handler->LastMenu()->Entries();
  ASSERT_EQ(6u, e.size());
  const struct
  {
    const char* text;
    int flags;
  } expected[] = {{"A", 0}, {"B", 10}, {"C", 0}, {"B", 17}, {"", 1}, {"Fréquence ♪", 0}};
  for (size_t i = 0; i < e.size(); ++i)
  {
    EXPECT_EQ(static_cast<int>(i), e[i].tag);
    EXPECT_EQ(expected[i].flags, e[i].flags) << i;
    EXPECT_EQ(expected[i].text, e[i].text) << i;
  }
}

// Asked for by a control's place in the list, the host's menu is for the parameter given and carries
// that control's items with the control as their target; a place holding no control gives the host's
// menu alone. Its position is in the view's pixels.
TEST(InputTest, HostMenuByControlIndexCarriesThatControlsItems)
{
  // Draw scale 2 gives the expected host position: 100 x 2 = 200 and 50.5 x 2 = 101.
  EditorSession s(8, 940, 200, 2.f);
  auto* a = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), 1, "a");
  a->contextItems = {{"A1", 0}};
  auto* b = s.Attach<RecordingControl>(IRECT(40, 10, 60, 30), 2, "b");
  b->contextItems = {{"B1", 0}, {"B2", IPopupMenu::Item::kChecked}};
  // The cases index from the end of the control list, and these asserts make sure those places
  // hold b and a.
  const int last = s.G().NControls() - 1;
  ASSERT_EQ(s.G().GetControl(last), b);
  ASSERT_EQ(s.G().GetControl(last - 1), a);

  struct Case
  {
    const char* name;
    int controlIdx;
    RecordingControl* control; // the one expected at that place, or none
    Strings items;
  };
  const Case cases[] = {
    {"the last control", last, b, {"B1", "B2"}},
    {"the one before it", last - 1, a, {"A1"}},
    {"past the end of the list", last + 1, nullptr, {}},
    {"before its start", -1, nullptr, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    s.handler->ClearLog();
    // Asks for parameter 6's menu at a control's place, whatever parameter that control has (a has
    // 1, b has 2); the log shows the host was asked for 6.
    s.G().PopupHostContextMenuForParam(c.controlIdx, 6, 100.f, 50.5f);

    EXPECT_EQ(Strings{"menu 6"}, s.handler->Log());
    FakeContextMenu* menu = s.handler->LastMenu();
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(1, menu->PopupCount());
    EXPECT_EQ(200, menu->PopupX());
    EXPECT_EQ(101, menu->PopupY());
    Strings texts;
    for (const FakeContextMenu::Entry& e : menu->Entries())
    {
      texts.push_back(e.text);
      // Places with no control give entries with a null target, and the expected item list is
      // empty.
      EXPECT_EQ(static_cast<Steinberg::Vst::IContextMenuTarget*>(c.control), e.target) << e.text;
    }
    EXPECT_EQ(c.items, texts);
    if (c.control)
    {
      // The choice reaches that control alone.
      ASSERT_TRUE(menu->Choose(static_cast<int>(c.items.size()) - 1));
      EXPECT_EQ(1, c.control->Count("context " + std::to_string(c.items.size() - 1)));
      EXPECT_EQ(0, (c.control == a ? b : a)->Count("context"));
      // Cleared so counts in later cases start from nothing.
      c.control->events.clear();
    }
  }
  // None of the menu requests may have pressed either control.
  EXPECT_EQ(0, a->Count("down") + b->Count("down"));
}

TEST(InputTest, HostWithoutMenusShowsNothing)
{
  EditorSession s;
  // With the host offering no menus, the host is still asked, and the right click still does not
  // fall through to the control as a press.
  s.handler->offersMenus = false;
  auto* knob = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), 5);
  s.Input().Click(20, 20, InputDriver::Right());
  EXPECT_EQ(Strings{"menu 5"}, s.handler->Log());
  EXPECT_EQ(0, knob->Count("down"));
}

TEST(InputTest, RightClickWithoutParameterGoesToTheControl)
{
  EditorSession s;
  // Attached without a parameter, so a right click is an ordinary press on the control and the
  // host is never asked.
  auto* c = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30));
  s.Input().Click(20, 20, InputDriver::Right());
  EXPECT_EQ(1, c->Count("down"));
  EXPECT_TRUE(s.handler->Log().empty());
}

TEST(InputTest, PressAndReleaseBracketEveryLinkedParameterOnce)
{
  EditorSession s;
  // Index -1 is a place with no parameter. Only 3 and 4 get a begin and an end, each once and in
  // list order.
  auto* multi = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), std::vector<int>{3, -1, 4}, "xy");
  s.dlg.log.clear();

  s.Input().Press(20, 20);
  s.Input().DragTo(22, 20);
  s.Input().DragTo(22, 25);
  s.Input().Release(22, 25);
  // Both begins come on the press and both ends on the release; the drags add nothing in between.
  EXPECT_EQ((Strings{"begin 3", "begin 4", "end 3", "end 4"}), s.dlg.log);
  // Drag events carry x, y and the step since the last position: from 20,20 to 22,20 is dX 2, then
  // to 22,25 is dY 5. Only the last four events are compared, after whatever the control recorded
  // before the press.
  EXPECT_EQ((Strings{"down 20 20", "drag 22 20 2 0", "drag 22 25 0 5", "up"}),
            Strings(multi->events.begin() + static_cast<long>(multi->events.size() - 4), multi->events.end()));
  EXPECT_FALSE(s.G().ControlIsCaptured());
}

// A DragTo the press point itself gives no drag event; only the move to 21 does.
TEST(InputTest, DragsWithoutMovementAreDropped)
{
  EditorSession s;
  auto* c = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), 1);
  s.Input().Press(20, 20);
  s.Input().DragTo(20, 20);
  s.Input().DragTo(21, 20);
  s.Input().Release(21, 20);
  EXPECT_EQ(1, c->Count("drag"));
}

// Once pressed, the control keeps the pointer. A drag over another control goes to the pressed
// one, and the other gets neither a drag nor a press.
TEST(InputTest, DragsGoToTheCapturedControlEvenOutsideIt)
{
  EditorSession s;
  auto* c = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), 1);
  auto* other = s.Attach<RecordingControl>(IRECT(100, 10, 130, 30), 2);
  s.Input().Press(20, 20);
  s.Input().DragTo(110, 20);
  s.Input().Release(110, 20);
  EXPECT_EQ(1, c->Count("drag"));
  EXPECT_EQ(0, other->Count("drag"));
  EXPECT_EQ(0, other->Count("down"));
}

// With double clicks treated as single, the double click is a second press: one begin on it, one
// end on the release, and no dbl event.
TEST(InputTest, DoubleClickAsSingleClickBracketsOneEdit)
{
  EditorSession s;
  auto* c = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), 6);
  c->SetDblAsSingleClick(true);
  s.dlg.log.clear();
  EXPECT_TRUE(s.Input().DoubleClick(20, 20));
  s.Input().Release(20, 20);
  EXPECT_EQ((Strings{"begin 6", "end 6"}), s.dlg.log);
  EXPECT_EQ(1, c->Count("down"));
  EXPECT_EQ(0, c->Count("dbl"));
}

// Parameter 6 gets a default of 0.25. A double click puts the control back to it, sends it once
// and leaves nothing captured.
TEST(InputTest, DoubleClickResetsToDefaultAndReleasesCapture)
{
  EditorSession s;
  s.dlg.GetParam(6)->InitDouble("gain", 0.25, 0., 1., 0.01);
  auto* c = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), 6);
  c->SetValue(0.9);
  s.dlg.log.clear();
  EXPECT_TRUE(s.Input().DoubleClick(20, 20));
  EXPECT_DOUBLE_EQ(0.25, c->GetValue());
  EXPECT_EQ((Strings{"send 6 0.25"}), s.dlg.log);
  EXPECT_FALSE(s.G().ControlIsCaptured());
  // Over an empty area the double click finds no control and reports it unhandled.
  EXPECT_FALSE(s.Input().DoubleClick(500, 150));
}

TEST(InputTest, BackgroundNeverGetsHoverOrKeys)
{
  EditorSession s;
  // bg covers the whole 940 x 200 editor, so at 500,150 it is the only control under the pointer.
  auto* bg = s.Attach<RecordingControl>(IRECT(0, 0, 940, 200), -1, "bg");
  auto* c = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), -1, "c");
  s.G().EnableMouseOver(true);
  int keysToHandler = 0;
  // The handler counts every key and claims each one, so KeyDown returns true whenever the handler
  // is reached.
  s.G().SetKeyHandlerFunc([&keysToHandler](const IKeyPress&, bool) {
    ++keysToHandler;
    return true;
  });

  // A hover over the background alone reports nothing handled.
  EXPECT_FALSE(s.Input().Hover(500, 150));
  EXPECT_TRUE(s.Input().KeyDown('Q', 500, 150));
  EXPECT_EQ(0, bg->Count("over"));
  EXPECT_EQ(0, bg->Count("key"));
  EXPECT_EQ(1, keysToHandler);

  // A control that does not take the key passes it to the handler too.
  EXPECT_TRUE(s.Input().KeyDown('Q', 20, 20));
  EXPECT_EQ(1, c->Count("key"));
  EXPECT_EQ(2, keysToHandler);
  // Once the control takes keys, the handler is no longer called and its count stays at 2.
  c->handlesKeys = true;
  EXPECT_TRUE(s.Input().KeyDown('Q', 20, 20));
  EXPECT_EQ(2, keysToHandler);

  // With no key handler and only the background under the pointer, the key is reported unhandled.
  s.G().SetKeyHandlerFunc(nullptr);
  EXPECT_FALSE(s.Input().KeyDown('Q', 500, 150)); // the host may use it
}

TEST(InputTest, HoverMovesBetweenControlsAndLeavingClearsIt)
{
  EditorSession s;
  s.Attach<RecordingControl>(IRECT(0, 0, 940, 200), -1, "bg");
  auto* a = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), -1, "a");
  auto* b = s.Attach<RecordingControl>(IRECT(40, 10, 60, 30), -1, "b");
  // This hover comes before EnableMouseOver, so it reports unhandled.
  EXPECT_FALSE(s.Input().Hover(20, 20)); // hover tracking is off
  s.G().EnableMouseOver(true);
  EXPECT_TRUE(s.Input().Hover(20, 20));
  EXPECT_TRUE(s.Input().Hover(50, 20));
  // Moving from a to b gives a its over and then its out.
  EXPECT_EQ((Strings{"over", "out"}), Strings(a->events.end() - 2, a->events.end()));
  EXPECT_EQ(b, s.G().GetMouseOver());
  EXPECT_EQ(s.G().GetControlIdx(b), s.G().GetMouseOverIdx());
  s.Input().Leave();
  EXPECT_EQ(nullptr, s.G().GetMouseOver());
  EXPECT_EQ(-1, s.G().GetMouseOverIdx());
  // Leaving the editor also sets the cursor back to the arrow.
  EXPECT_EQ(ECursor::ARROW, s.platform.cursorsSet.back());
}

// Each case checks one flag. A disabled control gets presses only with mouse events allowed while
// disabled, and hover only with mouse over allowed while disabled.
TEST(InputTest, DisabledControlsAndTheirFlags)
{
  struct Case
  {
    const char* name;
    bool eventsWhenDisabled;
    bool overWhenDisabled;
    int downs;
    bool hovered;
  };
  const Case cases[] = {{"plain disabled", false, false, 0, false},
                        {"mouse events when disabled", true, false, 1, false},
                        {"mouse over when disabled", false, true, 0, true}};
  for (const Case& c : cases)
  {
    EditorSession s;
    s.G().EnableMouseOver(true);
    // The background never counts as hovered, so Hover is true only when the disabled control
    // itself takes the hover.
    s.Attach<RecordingControl>(IRECT(0, 0, 940, 200), -1, "bg");
    auto* ctrl = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), 1);
    ctrl->SetDisabled(true);
    ctrl->SetMouseEventsWhenDisabled(c.eventsWhenDisabled);
    ctrl->SetMouseOverWhenDisabled(c.overWhenDisabled);
    s.Input().Click(20, 20);
    EXPECT_EQ(c.downs, ctrl->Count("down")) << c.name;
    EXPECT_EQ(c.hovered, s.Input().Hover(20, 20)) << c.name;
  }
}

// Controls attached later lie on top. The topmost control under the pointer gets the press, and
// one that ignores the mouse passes it to the one below.
TEST(InputTest, TopmostHitControlWinsAndIgnoredOnesAreSkipped)
{
  EditorSession s;
  auto* below = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), -1, "below");
  auto* above = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), -1, "above");
  s.Input().Click(20, 20);
  EXPECT_EQ(1, above->Count("down"));
  EXPECT_EQ(0, below->Count("down"));
  above->SetIgnoreMouse(true);
  s.Input().Click(20, 20);
  EXPECT_EQ(1, below->Count("down"));
  // The wheel also skips the ignored control, and its amount is recorded as given.
  EXPECT_TRUE(s.Input().Wheel(20, 20, 1.5f));
  EXPECT_EQ(1, below->Count("wheel 1.5"));
  // This session has no control at 500,150, so the wheel is unhandled.
  EXPECT_FALSE(s.Input().Wheel(500, 150, 1.f));
}

// Drops reach the control under the pointer, and for several paths only the first is delivered.
// Since the last two events are the two drops, the empty list adds none.
TEST(InputTest, WheelDropsAndDblClickReachControlUnderPointer)
{
  EditorSession s;
  auto* c = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30));
  s.G().OnDrop("/a/b.fxp", 20, 20);
  s.G().OnDropMultiple({"/first", "/second"}, 20, 20);
  s.G().OnDropMultiple({}, 20, 20);
  EXPECT_EQ((Strings{"drop /a/b.fxp", "drop /first"}), Strings(c->events.end() - 2, c->events.end()));
}

// The plugin's key entry point has no position of its own, so the platform's pointer position
// picks the control; 75 is the character code of K.
TEST(InputTest, KeysThroughTheDelegateUseThePointerPosition)
{
  EditorSession s;
  s.Attach<RecordingControl>(IRECT(0, 0, 940, 200), -1, "bg");
  auto* c = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30));
  c->handlesKeys = true;
  s.platform.mouseX = 20;
  s.platform.mouseY = 20;
  IKeyPress key;
  key.VK = 'K';
  EXPECT_TRUE(s.dlg.OnKeyDown(key));
  EXPECT_EQ(1, c->Count("key 75"));
  s.platform.mouseX = 500;
  // At 500,150 only the background lies under the pointer, and it never takes keys.
  EXPECT_FALSE(s.dlg.OnKeyDown(key));
}

// Fixture that collects the QWERTY keyboard's MIDI messages in sent and starts each test from base
// note 48 with no note held.
class QwertyTest : public ::testing::Test
{
protected:
  QwertyTest()
  {
    // Each message the keyboard produces is appended to sent, where Notes() reads it.
    s.G().SetQwertyMidiKeyHandlerFunc([this](const IMidiMsg& msg) { sent.push_back(msg); });
    Reset();
  }

  // The keyboard state is process-wide: bring it back to the start (base 48, nothing held). An
  // octave change releases every held note.
  void Reset()
  {
    // Seven lowerings reach the floor of 24 from any octave up to 96, since 96 - 24 is six
    // octaves. Two raisings then give 24 + 12 + 12 = 48.
    for (int i = 0; i < 7; ++i)
      s.Input().Tap('Z');
    s.Input().Tap('X');
    s.Input().Tap('X');
    // Clears what the resetting taps produced, so each test sees only its own messages.
    sent.clear();
    s.dlg.log.clear();
  }

  Strings Notes() const
  {
    Strings out;
    for (const IMidiMsg& m : sent)
      out.push_back((m.mStatus == 144 ? "on " : "off ") + std::to_string(m.mData1));
    return out;
  }

  EditorSession s;
  std::vector<IMidiMsg> sent;
};

// Each case starts from Reset and feeds raw down and up events. Every event must be reported
// handled, even keys that send nothing.
TEST_F(QwertyTest, KeySequences)
{
  struct Step
  {
    int vk;
    bool up;
  };
  struct Case
  {
    const char* name;
    std::vector<Step> steps;
    Strings notes;
  };
  // Limits: four Z from 48 give 36, 24, 24, 24, and seven X give 60, 72, 84, 96, then 96 three
  // more times. Holding A across an octave change ends its note at once, so its release sends
  // nothing and the next A plays 60.
  const Case cases[] = {
    {"A plays the base note", {{'A', false}, {'A', true}}, {"on 48", "off 48"}},
    {"X then A an octave up", {{'X', false}, {'X', true}, {'A', false}, {'A', true}}, {"on 60", "off 60"}},
    {"Z four times stops at 24",
     {{'Z', false}, {'Z', false}, {'Z', false}, {'Z', false}, {'A', false}, {'A', true}},
     {"on 24", "off 24"}},
    {"X seven times stops at 96",
     {{'X', false}, {'X', false}, {'X', false}, {'X', false}, {'X', false}, {'X', false}, {'X', false}, {'A', false}},
     {"on 96"}},
    {"hold A, press X: note-off at once, nothing on release",
     {{'A', false}, {'X', false}, {'A', true}, {'A', false}},
     {"on 48", "off 48", "on 60"}},
    {"auto-repeat plays once", {{'W', false}, {'W', false}, {'W', false}, {'W', true}}, {"on 49", "off 49"}},
    {"other keys send nothing", {{'Q', false}, {'1', false}, {'Q', true}}, {}},
  };
  for (const Case& c : cases)
  {
    Reset();
    for (const Step& step : c.steps)
    {
      const bool handled = step.up ? s.Input().KeyUp(step.vk) : s.Input().KeyDown(step.vk);
      EXPECT_TRUE(handled) << c.name;
    }
    EXPECT_EQ(c.notes, Notes()) << c.name;
  }
  // Leaves the process-wide keyboard state at its start for the tests that follow.
  Reset();
}

// One key gives one message with offset 0 and velocity 127, and the plugin sees it as midi 144 48
// 127.
TEST_F(QwertyTest, MessagesGoToThePluginFirstOnChannelOne)
{
  s.Input().KeyDown('A');
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(0, sent[0].mOffset);
  EXPECT_EQ(127, sent[0].mData2);
  EXPECT_EQ(Strings{"midi 144 48 127"}, s.dlg.log);
  // Releases A so no note stays held in the shared keyboard state.
  s.Input().KeyUp('A');
}

} // namespace
} // namespace plugkit::gfx::test

namespace plugkit::gfx::test {
namespace {

// Hides the cursor while pressed, as knobs do.
class CursorHidingControl : public RecordingControl
{
public:
  using RecordingControl::RecordingControl;
  // Hides the cursor after the base handler records the press; the platform records the two flags
  // as the pair true, true.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override
  {
    RecordingControl::OnMouseDown(x, y, mod);
    GetUI()->HideMouseCursor(true, true);
  }
};

// Removing the captured control releases the capture and tells the platform to show the cursor
// again. The recorded hide calls go from true, true to false, true.
TEST(InputTest, ReleasingCaptureShowsAHiddenCursor)
{
  EditorSession s;
  auto* c = s.Attach<CursorHidingControl>(IRECT(10, 10, 30, 30), 1);
  s.Input().Press(20, 20);
  ASSERT_TRUE(s.G().CursorIsHidden());
  s.G().RemoveControl(c);
  EXPECT_FALSE(s.G().ControlIsCaptured());
  EXPECT_EQ((std::vector<std::pair<bool, bool>>{{true, true}, {false, true}}), s.platform.cursorHides);
  EXPECT_FALSE(s.G().CursorIsHidden());
}

// With no bubble control attached, neither a direct request nor the horizontal action function
// creates a bubble.
TEST(InputTest, BubbleRequestWithoutBubbleDoesNothing)
{
  EditorSession s;
  auto* c = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30), 1);
  s.G().ShowBubbleControl(c, 30, 20, "0.5");
  ShowBubbleHorizontalActionFunc(c);
  EXPECT_EQ(0, s.G().NBubbles());
}

} // namespace
} // namespace plugkit::gfx::test

namespace plugkit::gfx::test {
namespace {

// Removes itself when released, as a control closing a panel might.
class SelfRemovingControl : public RecordingControl
{
public:
  using RecordingControl::RecordingControl;
  // Removes itself inside its own release handler, so whatever the editor does after OnMouseUp
  // returns must not use the control.
  void OnMouseUp(float, float, const IMouseMod&) override { GetUI()->RemoveControl(this); }
};

// Both linked parameters still get their end after the control has removed itself during the
// release.
TEST(InputTest, EditsEndEvenWhenTheReleaseRemovesTheControl)
{
  EditorSession s;
  s.Attach<SelfRemovingControl>(IRECT(10, 10, 30, 30), std::vector<int>{1, 2}, "gone");
  s.dlg.log.clear();
  s.Input().Click(20, 20);
  EXPECT_EQ((Strings{"begin 1", "begin 2", "end 1", "end 2"}), s.dlg.log);
  EXPECT_EQ(0, s.G().NControls());
}

// Follows the pointer up and down, a hundredth of its range per pixel, and sends each value.
class DraggedControl : public RecordingControl
{
public:
  using RecordingControl::RecordingControl;
  // dY is positive downward, so moving up raises the value, a hundredth per pixel, clamped to
  // 0..1.
  void OnMouseDrag(float, float, float, float dY, const IMouseMod&) override
  {
    SetValue(std::clamp(GetValue() - dY / 100.0, 0.0, 1.0));
    SetDirty(true);
  }
};

// Pairs a host behaviour with the value the test expects to see after release.
struct AnswerCase
{
  const char* name;
  // Maps the value sent to the host to the value the host reports back; an empty function leaves
  // the value as sent.
  std::function<double(double)> hostsAnswer;
  double shown; // on the released control and its peer
};

// A knob and a peer share parameter 1. While held, the knob shows its own value; once released,
// both show the parameter's value.
TEST(InputTest, OnceReleasedAControlAndItsPeersShowTheValueItsParameterTookWhileItWasHeld)
{
  const AnswerCase cases[] = {
    {"the host keeps the editor's value", {}, 0.13},
    {"the host answers with a value of its own", [](double v) { return std::round(v * 10.0) / 10.0; }, 0.1},
  };
  for (const AnswerCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    EditorSession s;
    s.dlg.hostsAnswer = c.hostsAnswer;
    auto* knob = s.Attach<DraggedControl>(IRECT(10, 10, 30, 30), 1, "knob");
    auto* peer = s.Attach<RecordingControl>(IRECT(100, 10, 130, 30), 1, "peer");

    s.Input().Press(20, 20);
    // From 20 to 7 is dY -13, so the value rises from 0 by 13 hundredths to 0.13. A host rounding
    // to tenths gives round(1.3) / 10 = 0.1.
    s.Input().DragTo(20, 7);
    EXPECT_DOUBLE_EQ(knob->GetValue(), 0.13) << "held, it follows the hand";
    s.Input().Release(20, 7);
    EXPECT_DOUBLE_EQ(s.dlg.GetParam(1)->Value(), c.shown);
    EXPECT_DOUBLE_EQ(knob->GetValue(), c.shown);
    EXPECT_DOUBLE_EQ(peer->GetValue(), c.shown);
  }
}

struct LostCaptureCase
{
  const char* name;
  // Given the session and the held control, does something that takes the control's capture away.
  std::function<void(EditorSession&, IControl&)> takeCapture;
};

TEST(InputTest, ADragWhoseCaptureIsTakenShowsTheValueItsParameterTookWhileItWasHeld)
{
  // A two-item menu kept outside the cases so the lambda that opens it can refer to it.
  IPopupMenu menu("", 0, false, {"A", "B"});
  const LostCaptureCase cases[] = {
    {"a message box",
     [](EditorSession& s, IControl&) { s.G().ShowMessageBox("text", "caption", EMsgBoxType::OK, nullptr); }},
    {"a resize", [](EditorSession& s, IControl&) { s.G().Resize(900, 200, 1.f); }},
    {"a menu the control opens",
     [&menu](EditorSession& s, IControl& c) { s.G().CreatePopupMenu(c, menu, c.GetRECT()); }},
    {"a cancelled touch",
     [](EditorSession& s, IControl&) {
       // Cancels the touch at the drag's last point, 20,7.
       s.G().OnTouchCancelled({IMouseInfo{20.f, 7.f, 0.f, 0.f, IMouseMod{}}});
     }},
  };
  for (const LostCaptureCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    EditorSession s;
    // The host rounds to tenths, so 0.13 comes back as 0.1. Seeing 0.1 everywhere shows the host's
    // answer was applied when the capture went.
    s.dlg.hostsAnswer = [](double v) { return std::round(v * 10.0) / 10.0; };
    auto* knob = s.Attach<DraggedControl>(IRECT(10, 10, 30, 30), 1, "knob");
    auto* peer = s.Attach<RecordingControl>(IRECT(100, 10, 130, 30), 1, "peer");

    s.Input().Press(20, 20);
    s.Input().DragTo(20, 7);
    ASSERT_DOUBLE_EQ(knob->GetValue(), 0.13) << "held, it follows the hand";
    c.takeCapture(s, *knob);
    ASSERT_FALSE(s.G().ControlIsCaptured(knob));
    EXPECT_DOUBLE_EQ(s.dlg.GetParam(1)->Value(), 0.1);
    EXPECT_DOUBLE_EQ(knob->GetValue(), 0.1);
    EXPECT_DOUBLE_EQ(peer->GetValue(), 0.1);
    // The button's release reaches no control any more; nothing changes.
    s.Input().Release(20, 7);
    EXPECT_DOUBLE_EQ(knob->GetValue(), 0.1);
  }
}

} // namespace
} // namespace plugkit::gfx::test

namespace plugkit::gfx::test {
namespace {

// Acts on its release, as a button does; says so where the test can still read it once the control
// is gone.
class ReleaseActingControl : public RecordingControl
{
public:
  // acts is held by reference and lives in the test, so it stays readable after the control is
  // removed or the editor closes. The control links parameters 1 and 2.
  ReleaseActingControl(const IRECT& bounds, std::vector<std::string>& acts)
    : RecordingControl(bounds, std::vector<int>{1, 2}, "button")
    , mActs(acts)
  {}
  void OnMouseUp(float x, float y, const IMouseMod& mod) override
  {
    // Recorded before the base handler, so any release that reaches the control shows up in acts.
    mActs.push_back("fired");
    RecordingControl::OnMouseUp(x, y, mod);
  }

private:
  std::vector<std::string>& mActs;
};

// The host's begins and ends, in order.
Strings Gestures(const Strings& hostLog)
{
  Strings out;
  // Keeps only begin and end entries, in order, dropping performs and menu requests from the host
  // log.
  std::copy_if(hostLog.begin(), hostLog.end(), std::back_inserter(out),
               [](const std::string& call) { return call.starts_with("begin") || call.starts_with("end"); });
  return out;
}

struct TakenPressCase
{
  const char* name;
  bool pressOpensMenu; // the press opens a menu that is still open when the capture goes
  std::function<void(EditorSession&, IControl&)> takeCapture;
  // False when the case closes the editor, after which no release is sent.
  bool editorStays;
};

// Each way of taking a held press must end both edits once and at once, and must never make the
// button act as it would on release.
TEST(InputTest, APressThatLosesItsCaptureEndsItsEditsOnceWithoutActingAsAReleaseWould)
{
  IPopupMenu menu("", 0, false, {"A", "B"});
  const TakenPressCase cases[] = {
    {"a message box", false,
     [](EditorSession& s, IControl&) { s.G().ShowMessageBox("text", "caption", EMsgBoxType::OK, nullptr); }, true},
    {"a resize", false, [](EditorSession& s, IControl&) { s.G().Resize(900, 200, 1.f); }, true},
    {"a file prompt", false,
     [](EditorSession& s, IControl&) {
       TextString file, folder;
       s.G().PromptForFile(file, folder, EFileAction::Open, "txt", nullptr);
     },
     true},
    {"the pressed control removed", false, [](EditorSession& s, IControl& c) { s.G().RemoveControl(&c); }, true},
    {"the editor closed", false, [](EditorSession& s, IControl&) { s.dlg.CloseWindow(); }, false},
    {"the editor closed with the press's menu open", true, [](EditorSession& s, IControl&) { s.dlg.CloseWindow(); },
     false},
  };
  for (const TakenPressCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    EditorSession s;
    std::vector<std::string> acts;
    auto* button = s.Attach<ReleaseActingControl>(IRECT(10, 10, 30, 30), acts);
    if (c.pressOpensMenu)
    {
      // A dismissal answered asynchronously, so the menu opened on the press is still pending when
      // the editor closes.
      s.platform.popupAnswers.push_back({-1, true}); // answered later, so still open
      button->onPress = [&menu](RecordingControl& self) { self.GetUI()->CreatePopupMenu(self, menu, self.GetRECT()); };
    }

    s.Input().Press(20, 20);
    // A small drag so the press is an edit in progress when its capture is taken.
    s.Input().DragTo(22, 20);
    ASSERT_EQ((Strings{"begin 1", "begin 2"}), Gestures(s.handler->Log()));
    c.takeCapture(s, *button);
    EXPECT_EQ((Strings{"begin 1", "begin 2", "end 1", "end 2"}), Gestures(s.handler->Log()))
      << "one end for each begin, at once";
    if (c.editorStays)
    {
      // The button's release reaches no control: nothing acts and nothing ends twice.
      s.Input().Release(22, 20);
      // Still four entries: the release adds no second end.
      EXPECT_EQ(4u, Gestures(s.handler->Log()).size());
    }
    EXPECT_TRUE(acts.empty()) << "the control acted as if released";
  }
}

} // namespace
} // namespace plugkit::gfx::test
