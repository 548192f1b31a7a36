/*
 * Tests the vector menu button bound to a three-value enum parameter. Its inner button shows the
 * parameter's text and label, and a click opens a menu once the button's flash has ended. The
 * chosen item then becomes both the shown text and the parameter value. The fixture builds one
 * editor session with parameter 3 on index 1, so each test starts on "HP". The table test instead
 * builds a fresh session per case and compares the host's begin, perform and end log for platform
 * menus answered at once or later, and for the editor's own menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IGfx/Controls/IVMenuButtonControl.h"
#include "IPlugin/IPluginParameter.h"
#include "tests/IGfx/Controls/extras_test_util.h"
#include "tests/gfx_harness/editor_session.h"

namespace plugkit::gfx::test {
namespace {

class MenuButton : public ::testing::Test
{
protected:
  MenuButton()
  {
    // Index 1 of LP/HP/BP, so the button starts on "HP"; the dismissal tests rely on the value
    // staying 1.
    s.dlg.GetParam(3)->InitEnum("mode", 1, {"LP", "HP", "BP"});
    menu = s.Attach<IVMenuButtonControl>(IRECT(10, 10, 110, 40), 3, "Type", PlainStyle());
  }

  // Clicks the button and lets its flash finish, which opens the menu.
  void ClickAndWait()
  {
    s.Input().Click(60, 25);
    // The 1000 ms jump only has to exceed the flash; the tick that follows is what notices the
    // flash has ended.
    s.platform.nowMs += 1000.;
    s.G().Tick();
  }

  EditorSession s;
  IVMenuButtonControl* menu;
};

TEST_F(MenuButton, ButtonShowsTheParameterText)
{
  ASSERT_NE(nullptr, menu->GetButton());
  EXPECT_STREQ("HP", menu->GetButton()->GetValueStr());
  EXPECT_STREQ("Type", menu->GetButton()->GetLabelStr());
  EXPECT_EQ(menu->GetRECT(), menu->GetButton()->GetRECT());
}

TEST_F(MenuButton, ChosenItemBecomesTheTextAndTheValue)
{
  // A queued platform answer of {item, async}: item 2 chosen synchronously gives "BP" and an enum
  // value of 2.
  s.platform.popupAnswers.push_back({2, false});
  ClickAndWait();
  ASSERT_EQ(1u, s.platform.menusShown.size());
  EXPECT_STREQ("BP", menu->GetButton()->GetValueStr());
  EXPECT_DOUBLE_EQ(2., s.dlg.GetParam(3)->Value());
}

TEST_F(MenuButton, DismissedMenuKeepsTextAndValue)
{
  // An item of -1 is a dismissed menu; the parameter must keep its starting index 1.
  s.platform.popupAnswers.push_back({-1, false});
  ClickAndWait();
  ASSERT_EQ(1u, s.platform.menusShown.size());
  EXPECT_STREQ("HP", menu->GetButton()->GetValueStr());
  EXPECT_DOUBLE_EQ(1., s.dlg.GetParam(3)->Value());
}

TEST_F(MenuButton, AChoiceIsOneHostGestureAndADismissalSendsNothing)
{
  using Strings = std::vector<std::string>;
  struct Case
  {
    const char* name;
    int chosen;
    bool async;
    bool inEditor; // the editor's own menu, else the platform's
    // The host log expected after the click; it is empty for dismissals because no edit was begun.
    Strings host;
  };
  const Case cases[] = {
    {"chosen at once", 2, false, false, {"begin 3", "perform 3 1", "end 3"}},
    {"chosen later", 0, true, false, {"begin 3", "perform 3 0", "end 3"}},
    {"dismissed", -1, false, false, {}},
    {"dismissed later", -1, true, false, {}},
    {"chosen in the editor's menu", 2, false, true, {"begin 3", "perform 3 1", "end 3"}},
    {"dismissed in the editor's menu", -1, false, true, {}},
  };
  for (const Case& c : cases)
  {
    // A new session per case, so one case's queued answers and attached popup control do not carry
    // into the next.
    EditorSession e;
    e.dlg.GetParam(3)->InitEnum("mode", 1, {"LP", "HP", "BP"});
    // Normalized 0.5 on a three-value enum is index 1, matching the parameter's initial "HP".
    e.Attach<IVMenuButtonControl>(IRECT(10, 10, 110, 40), 3, "Type", PlainStyle())->SetValueFromDelegate(0.5);
    if (c.inEditor)
      e.G().AttachPopupMenuControl();
    else
      e.platform.popupAnswers.push_back({c.chosen, c.async});
    // Drops setup messages so only the click's gesture is compared.
    e.handler->ClearLog();
    e.Input().Click(60, 25);
    e.platform.nowMs += 1000.; // the flash ends and the menu opens
    e.G().Tick();
    if (c.async)
    {
      // The held-back answer is delivered here, after the menu has opened.
      ASSERT_TRUE(e.G().CompletePendingPopup()) << c.name;
    }
    if (c.inEditor)
    {
      ASSERT_TRUE(e.AnswerEditorMenu(c.chosen)) << c.name;
    }
    EXPECT_EQ(c.host, e.handler->Log()) << c.name;
    // A choice makes the value its index (chosen 0 gives 0); a dismissal leaves index 1.
    EXPECT_DOUBLE_EQ(c.chosen >= 0 ? c.chosen : 1., e.dlg.GetParam(3)->Value()) << c.name;
  }
}

TEST_F(MenuButton, FollowsTheHostAndResizes)
{
  s.dlg.GetParam(3)->Set(0.);
  // The button's text follows SetValueFromDelegate; normalized 0 is index 0, "LP".
  menu->SetValueFromDelegate(0.);
  EXPECT_STREQ("LP", menu->GetButton()->GetValueStr());
  menu->SetTargetAndDrawRECTs(IRECT(0, 0, 50, 20));
  // OnResize passes the new rectangle down to the inner button checked next.
  menu->OnResize();
  EXPECT_EQ(IRECT(0, 0, 50, 20), menu->GetButton()->GetRECT());
}

} // namespace
} // namespace plugkit::gfx::test
