// The control a file prompt's notice points at: the owner of the menu whose choice opened it, and
// nothing once the controls were rebuilt while the prompt was open (the chooser answers later, from
// the loop, when there is none to run).
#include <gtest/gtest.h>

#include <string>

#include "IGfx/Controls/IBubbleControl.h"
#include "IGfx/IPopupMenu.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/gfx_harness/recording_control.h"

namespace plugkit::gfx::test {
namespace {

const IRECT kOwner(300, 80, 340, 120);

void OpenFilePrompt(IControl& opener)
{
  TextString name, folder;
  opener.GetUI()->PromptForFile(name, folder, EFileAction::Open, "fxp", [](const TextString&, const TextString&) {});
}

// Opens its menu when pressed; choosing "Load..." opens a file prompt.
class MenuOwner : public RecordingControl
{
public:
  MenuOwner()
    : RecordingControl(kOwner)
    , mMenu("", 0, false, {"Load...", "Other"})
  {
    onPress = [this](RecordingControl&) { GetUI()->CreatePopupMenu(*this, mMenu, GetRECT()); };
  }

  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override
  {
    RecordingControl::OnPopupMenuSelection(menu, valIdx);
    if (menu && menu->GetChosenItemIdx() == 0)
      OpenFilePrompt(*this);
  }

private:
  IPopupMenu mMenu;
};

// An editor with a bubble where no chooser can run: a prompt completes as cancelled from the loop,
// with a notice.
void NoChooser(EditorSession& e)
{
  e.G().AttachBubbleControl();
  e.platform.dialogNotice = "No chooser";
  e.platform.deferDialogs = true;
}

TEST(PromptOpener, ANoticeOfAPromptChosenFromAMenuPointsAtTheMenusOwner)
{
  struct Case
  {
    const char* name;
    bool inEditor; // the editor's own menu, else the platform's
    bool async;
  };
  const Case cases[] = {
    {"in-editor menu", true, false},
    {"platform menu, answered at once", false, false},
    {"platform menu, answered later", false, true},
  };
  for (const Case& c : cases)
  {
    EditorSession e;
    NoChooser(e);
    auto* owner = e.Attach<MenuOwner>();
    if (c.inEditor)
      e.G().AttachPopupMenuControl();
    else
      e.platform.popupAnswers.push_back({0, c.async});
    e.Input().Click(320, 100);
    if (c.async)
    {
      ASSERT_TRUE(e.G().CompletePendingPopup()) << c.name;
    }
    if (c.inEditor)
    {
      ASSERT_TRUE(e.AnswerEditorMenu(0)) << c.name;
    }
    ASSERT_EQ(1, owner->Count("popup 0")) << c.name;
    ASSERT_EQ(1, e.platform.tasks.Drain()) << c.name << ": the prompt never completed";

    auto* bubble = static_cast<IBubbleControl*>(e.G().GetBubbleControl());
    EXPECT_STREQ("No chooser", bubble->GetStr()) << c.name;
    EXPECT_EQ(owner, bubble->GetCaller()) << c.name;
    EXPECT_FALSE(e.G().GetPromptOpener().pressed) << c.name << ": the owner as a whole, not a spot pressed";
    EXPECT_FLOAT_EQ(kOwner.R, bubble->GetBubbleBounds().L) << c.name << ": beside the owner";
    EXPECT_FLOAT_EQ(kOwner.MH(), bubble->GetArrowPosition()) << c.name;
  }
}

TEST(PromptOpener, ControlsRebuiltWhileThePromptIsOpenLeaveItsNoticeNothingToPointAt)
{
  struct Case
  {
    const char* name;
    bool fromMenu;
  };
  for (const Case c : {Case{"opened by a press", false}, Case{"opened by a menu choice", true}})
  {
    EditorSession e;
    NoChooser(e);
    if (c.fromMenu)
    {
      e.Attach<MenuOwner>();
      e.platform.popupAnswers.push_back({0, false});
    }
    else
    {
      e.Attach<RecordingControl>(kOwner)->onPress = [](RecordingControl& self) { OpenFilePrompt(self); };
    }
    e.Input().Click(320, 100);
    ASSERT_NE(nullptr, e.G().GetPromptOpener().control) << c.name;

    // What a rebuild of the editor does (the morph page switched on or off): every control goes,
    // the bubble comes back.
    e.G().RemoveAllControls();
    e.G().AttachBubbleControl();
    EXPECT_EQ(nullptr, e.G().GetPromptOpener().control) << c.name;
    ASSERT_EQ(1, e.platform.tasks.Drain()) << c.name;

    auto* bubble = static_cast<IBubbleControl*>(e.G().GetBubbleControl());
    EXPECT_STREQ("No chooser", bubble->GetStr()) << c.name;
    EXPECT_EQ(nullptr, bubble->GetCaller()) << c.name;
    EXPECT_FLOAT_EQ(10.f, bubble->GetBubbleBounds().L) << c.name << ": at the editor's left edge";
  }
}

} // namespace
} // namespace plugkit::gfx::test
