/*
 * Checks the prompts a control opens for its parameter: an enum parameter opens a menu of its
 * texts, and the stepped parameter here opens a text field. The fixture links menuCtrl to enum
 * parameter 3 and textCtrl to stepped parameter 4, with prompts enabled. Tests queue answers in
 * s.platform.popupAnswers or textEntryAnswers, trigger a prompt, and compare the platform's
 * requests, the control's value and the plugin and host logs. A popup answer is the chosen index
 * (-1 for dismissed) and whether it comes later through CompletePendingPopup.
 */
#include <gtest/gtest.h>

#include "IPlugin/IPluginParameter.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/gfx_harness/recording_control.h"

namespace plugkit::gfx::test {
namespace {

using Strings = std::vector<std::string>;

class PromptTest : public ::testing::Test
{
protected:
  PromptTest()
  {
    // An enum of three texts set to plain value 1, so HP is the checked item.
    s.dlg.GetParam(3)->InitEnum("mode", 1, {"LP", "HP", "BP"});
    s.dlg.GetParam(3)->Set(1.);
    // Range 0..10 in steps of 2, so a typed value is rounded to an even number before it is
    // normalised; set to 4.
    s.dlg.GetParam(4)->InitDouble("steps", 0., 0., 10., 2., "st", IParam::kFlagStepped);
    s.dlg.GetParam(4)->Set(4.);
    menuCtrl = s.Attach<RecordingControl>(IRECT(100, 50, 160, 80), 3);
    textCtrl = s.Attach<RecordingControl>(IRECT(200, 50, 260, 80), 4);
    menuCtrl->DisablePrompt(false);
    textCtrl->DisablePrompt(false);
    // Cleared so each test's log starts after setup.
    s.dlg.log.clear();
  }

  EditorSession s;
  RecordingControl* menuCtrl;
  RecordingControl* textCtrl;
};

TEST_F(PromptTest, EnumPromptShowsItsTextsWithTheCurrentOneChecked)
{
  s.platform.popupAnswers.push_back({2, false});
  menuCtrl->PromptUserInput(0);
  ASSERT_EQ(1u, s.platform.menusShown.size());
  const HeadlessPlatform::MenuRequest& m = s.platform.menusShown[0];
  EXPECT_EQ("mode", m.title);
  EXPECT_EQ((Strings{"LP", "HP", "BP"}), m.items);
  EXPECT_EQ((std::vector<int>{0, IPopupMenu::Item::kChecked, 0}), m.flags);
  EXPECT_EQ(IRECT(100, 50, 160, 80), m.bounds); // the whole control
  // The choice is a plain value: item 2 of 0..2. No press began an edit, so the choice is one.
  EXPECT_DOUBLE_EQ(1., menuCtrl->GetValue());
  // The plugin sees send and the host sees perform for the same change, each between its own begin
  // and end.
  EXPECT_EQ((Strings{"begin 3", "send 3 1", "end 3"}), s.dlg.log);
  EXPECT_EQ((Strings{"begin 3", "perform 3 1", "end 3"}), s.handler->Log());
}

// A control on parameters 3 and 5 whose press opens its prompt. Dismissing the menu, at once or
// later, must end exactly the edits the press began and give the control a null choice.
TEST_F(PromptTest, DismissedMenuStillEndsEveryEditItsPressBegan)
{
  struct Case
  {
    const char* name;
    bool async;
    bool fromPress;
    Strings log;
  };
  const Case cases[] = {
    {"pressed, at once", false, true, {"begin 3", "begin 5", "end 3", "end 5"}},
    {"pressed, later", true, true, {"begin 3", "begin 5", "end 3", "end 5"}},
    {"no press: nothing begun, nothing ended", false, false, {}},
    {"no press, later", true, false, {}},
  };
  for (const Case& c : cases)
  {
    // A new control for each case, removed at the end so the next case's click at 330,60 finds
    // only its own.
    auto* both = new RecordingControl(IRECT(300, 50, 360, 80), std::vector<int>{3, 5}, "both");
    s.G().AttachControl(both);
    both->DisablePrompt(false);
    both->onPress = [](RecordingControl& self) { self.PromptUserInput(0); };
    s.dlg.log.clear();
    s.platform.popupAnswers.push_back({-1, c.async});
    if (c.fromPress)
      s.Input().Click(330, 60);
    else
      s.G().PromptUserInput(*both, both->GetRECT(), 0);
    if (c.async)
    {
      EXPECT_TRUE(s.G().CompletePendingPopup()) << c.name;
    }
    EXPECT_EQ(1, both->Count("popup null")) << c.name;
    EXPECT_EQ(c.log, s.dlg.log) << c.name;
    // No control is left as the owner of a popup.
    EXPECT_EQ(nullptr, s.G().GetControlInPopupMenu()) << c.name;
    s.G().RemoveControl(both);
  }
}

// The press opens a menu for the control, either the platform's or the editor's own. Either way
// the choice reaches the control and the press's one edit is ended once.
TEST_F(PromptTest, ContextMenuEndsOnlyTheEditItsPressBegan)
{
  struct Case
  {
    const char* name;
    bool inEditor; // the editor's own menu, else the platform's
    bool async;
    int chosen;
  };
  const Case cases[] = {
    {"platform, at once, chosen", false, false, 1},
    {"platform, at once, dismissed", false, false, -1},
    {"platform, later", false, true, 0},
    {"in-editor, chosen", true, false, 1},
    {"in-editor, dismissed", true, false, -1},
  };
  IPopupMenu menu("", 0, false, {"a", "b"});
  for (const Case& c : cases)
  {
    EditorSession e;
    e.dlg.GetParam(3)->InitEnum("mode", 1, {"LP", "HP", "BP"});
    auto* ctrl = e.Attach<RecordingControl>(IRECT(100, 50, 160, 80), 3);
    ctrl->onPress = [&menu](RecordingControl& self) {
      self.GetUI()->DoCreatePopupMenu(self, menu, self.GetRECT(), 0, true);
    };
    if (c.inEditor)
      e.G().AttachPopupMenuControl();
    else
      e.platform.popupAnswers.push_back({c.chosen, c.async});
    e.dlg.log.clear();
    e.Input().Click(130, 60);
    if (c.async)
    {
      EXPECT_TRUE(e.G().CompletePendingPopup()) << c.name;
    }
    if (c.inEditor)
    {
      // The editor's own menu is answered through the session, not through the platform queue.
      ASSERT_TRUE(e.AnswerEditorMenu(c.chosen)) << c.name;
    }
    EXPECT_EQ(1, ctrl->Count("context " + std::to_string(c.chosen))) << c.name;
    EXPECT_EQ((Strings{"begin 3", "end 3"}), e.dlg.log) << c.name;
    EXPECT_EQ((Strings{"begin 3", "end 3"}), e.handler->Log()) << c.name;
  }

  // A right click on a parameter opens the menu without an edit, so its completion ends none.
  s.handler->offersMenus = false;
  menuCtrl->contextItems = {{"A", 0}, {"B", 0}};
  s.platform.popupAnswers.push_back({1, false});
  // 130,60 lies inside menuCtrl's 100..160 by 50..80.
  s.Input().Click(130, 60, InputDriver::Right());
  EXPECT_EQ(1, menuCtrl->Count("context 1"));
  EXPECT_TRUE(s.dlg.log.empty());
}

// The control receives the platform's answer as it is, -1 for a dismissal.
TEST_F(PromptTest, ContextMenuCompletionPassesTheChosenIndex)
{
  IPopupMenu menu("", 0, false, {"a", "b"});
  for (int chosen : {1, -1})
  {
    menuCtrl->events.clear();
    s.platform.popupAnswers.push_back({chosen, false});
    s.G().DoCreatePopupMenu(*menuCtrl, menu, menuCtrl->GetRECT(), 0, true);
    EXPECT_EQ(1, menuCtrl->Count("context " + std::to_string(chosen))) << chosen;
  }
}

// With 0..10 in steps of 2: 5 rounds to 6, giving 0.6; 7 st to 8, giving 0.8; 3 to 4, giving 0.4.
// 25 clamps to 10, giving 1, -3 clamps to 0, and text that does not parse gives 0.
TEST_F(PromptTest, TextResultIsParsedSteppedClampedAndNormalised)
{
  struct Case
  {
    const char* typed;
    double expected;
  };
  const Case cases[] = {{"5", 0.6}, {"7 st", 0.8}, {"25", 1.}, {"-3", 0.}, {"abc", 0.}, {"3", 0.4}};
  for (const Case& c : cases)
  {
    // Reset to 0.5 before each case, so each expected value comes only from the typed text.
    textCtrl->SetValue(0.5);
    s.platform.textEntryAnswers.push_back(c.typed);
    textCtrl->PromptUserInput(0);
    EXPECT_DOUBLE_EQ(c.expected, textCtrl->GetValue()) << c.typed;
    EXPECT_EQ(nullptr, s.G().GetControlInTextEntry()) << c.typed;
  }
}

// The field is centred in the control: 200..260 by 50..80 gives 210..250 by 57..73, a 40 by 16
// field, showing the value 4 with no label.
TEST_F(PromptTest, TextEntryOpensOverACentredFieldWithTheValue)
{
  textCtrl->PromptUserInput(0);
  ASSERT_EQ(1u, s.platform.textEntries.size());
  const HeadlessPlatform::TextEntryRequest& t = s.platform.textEntries[0];
  EXPECT_EQ(4, t.paramIdx);
  EXPECT_EQ(IRECT(210, 57, 250, 73), t.bounds);
  EXPECT_EQ(7, t.length);
  EXPECT_EQ("4", t.text);
  EXPECT_EQ(textCtrl, s.G().GetControlInTextEntry());

  // The open entry is completed with its own text before the second prompt, which now shows the
  // label.
  textCtrl->SetPromptShowsParamLabel(true);
  s.G().SetControlValueAfterTextEdit("4");
  textCtrl->PromptUserInput(0);
  EXPECT_EQ("4 st", s.platform.textEntries[1].text);
}

// For a control without a parameter, the typed text goes to the control once. The entry then has
// no owner, so a second result is dropped.
TEST_F(PromptTest, TextResultWithoutParameterGoesToTheControl)
{
  auto* plain = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30));
  s.G().CreateTextEntry(*plain, DEFAULT_TEXT, plain->GetRECT(), "old", 0);
  s.G().SetControlValueAfterTextEdit("hello");
  EXPECT_EQ(1, plain->Count("text hello"));
  s.G().SetControlValueAfterTextEdit("again"); // no owner any more: nothing
  EXPECT_EQ(0, plain->Count("text again"));
}

// A control without a parameter prompts nothing by either call, and neither does menuCtrl once its
// prompts are disabled.
TEST_F(PromptTest, NothingIsPromptedWithoutParameterOrWhilePromptsAreDisabled)
{
  auto* plain = s.Attach<RecordingControl>(IRECT(10, 10, 30, 30));
  plain->DisablePrompt(false);
  plain->PromptUserInput(0);
  s.G().PromptUserInput(*plain, plain->GetRECT(), 0);
  menuCtrl->DisablePrompt(true);
  menuCtrl->PromptUserInput(0);
  // The base right click prompts, which a disabled prompt stops.
  menuCtrl->IControl::OnMouseDown(110, 60, InputDriver::Right());
  EXPECT_TRUE(s.platform.menusShown.empty());
  EXPECT_TRUE(s.platform.textEntries.empty());
}

} // namespace
} // namespace plugkit::gfx::test
