/*
 * Tests how the context keeps its list of controls: attaching with a tag and group, refusing a tag
 * already in use, removing from the end, forgetting a removed control in every reference,
 * reordering with bring-to-front, finding controls by parameter and group, and releasing
 * everything on close. Each test opens an EditorSession, attaches RecordingControls and reads the
 * list back through Names. MortalControl writes its name into a vector the test owns when it is
 * destroyed, which shows both when and in what order the context lets controls go.
 */
#include <gtest/gtest.h>

#include "IGfx/IContainerBase.h"
#include "IPlugin/IPluginParameter.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/gfx_harness/recording_control.h"

namespace plugkit::gfx::test {
namespace {

using Strings = std::vector<std::string>;

// Notes its own destruction, to see when the context lets a control go.
class MortalControl : public RecordingControl
{
public:
  // Keeps a reference to the test's vector, which must outlive the control; the tests declare that
  // vector before the session for this reason.
  MortalControl(const IRECT& r, Strings& deaths, const char* name)
    : RecordingControl(r, -1, name)
    , mDeaths(deaths)
  {}
  ~MortalControl() override { mDeaths.push_back(Name()); }

private:
  Strings& mDeaths;
};

// Every control in the list is cast to RecordingControl, so the list must hold nothing else.
Strings Names(IGfx& g)
{
  Strings out;
  for (int i = 0; i < g.NControls(); ++i)
    out.emplace_back(static_cast<RecordingControl*>(g.GetControl(i))->Name());
  return out;
}

TEST(ContextTest, AttachConnectsAndDuplicateTagsAreRefused)
{
  EditorSession s;
  auto* first = new RecordingControl(IRECT(10, 10, 30, 30), -1, "first");
  EXPECT_EQ(first, s.G().AttachControl(first, 1040, "grp"));
  EXPECT_EQ((Strings{"resize", "rescale"}), first->events); // OnInit, OnResize, OnRescale, OnAttached
  EXPECT_EQ(&s.G(), first->GetUI());
  EXPECT_EQ(&s.dlg, first->GetDelegate());
  EXPECT_STREQ("grp", first->GetGroup());

  auto* second = new RecordingControl(IRECT(10, 10, 30, 30), -1, "second");
  // Tag 1040 is already taken, so the attach returns nullptr and the list stays at one control.
  EXPECT_EQ(nullptr, s.G().AttachControl(second, 1040));
  EXPECT_EQ(first, s.G().GetControlWithTag(1040));
  EXPECT_EQ(1, s.G().NControls());
  second->release(); // still the caller's
}

TEST(ContextTest, RemovalOrderAndReferences)
{
  Strings deaths; // outlives the session, whose close releases the controls
  EditorSession s;
  for (const char* name : {"c0", "c1", "c2", "c3", "c4"})
    s.G().AttachControl(new MortalControl(IRECT(10, 10, 30, 30), deaths, name));
  // With five controls, RemoveControls(3) keeps the first three: c4 and then c3 are destroyed, the
  // last one first.
  s.G().RemoveControls(3);
  EXPECT_EQ((Strings{"c4", "c3"}), deaths);
  EXPECT_EQ((Strings{"c0", "c1", "c2"}), Names(s.G()));
}

TEST(ContextTest, RemovingAControlForgetsItEverywhere)
{
  EditorSession s;
  s.G().EnableMouseOver(true);
  s.Attach<RecordingControl>(IRECT(0, 0, 940, 200), -1, "bg");
  auto* container = new RecordingControl(IRECT(100, 100, 200, 150), -1, "container");
  s.G().AttachControl(container, 9);
  auto* child = s.Attach<RecordingControl>(IRECT(110, 110, 120, 120), -1, "child");
  child->SetParent(container);
  // (150, 140) is inside the container but outside the child's 110..120 square, so the container
  // becomes both the hovered and the captured control.
  s.Input().Hover(150, 140);
  s.Input().Press(150, 140);
  ASSERT_EQ(container, s.G().GetMouseOver());
  ASSERT_TRUE(s.G().ControlIsCaptured(container));

  s.G().RemoveControlWithTag(9);
  EXPECT_FALSE(s.G().ControlIsCaptured());
  EXPECT_EQ(nullptr, s.G().GetMouseOver());
  EXPECT_EQ(-1, s.G().GetMouseOverIdx());
  EXPECT_EQ(nullptr, s.G().GetControlWithTag(9));
  // The child only had its parent set by hand, yet removing the parent still clears it.
  EXPECT_EQ(nullptr, child->GetParent());
  EXPECT_TRUE(s.G().Tick()); // everything is redrawn, and the child draws without its old parent
  s.Input().Release(150, 140);
}

TEST(ContextTest, HostHeldControlOutlivesItsRemoval)
{
  Strings deaths; // outlives the session, whose close releases the controls
  EditorSession s;
  auto* c = new MortalControl(IRECT(10, 10, 30, 30), deaths, "held");
  s.G().AttachControl(c);
  c->addRef(); // a host context menu keeps its target
  // The extra reference keeps the control alive after removal; it still handles a menu item and is
  // destroyed only at the matching release.
  s.G().RemoveControl(c);
  EXPECT_TRUE(deaths.empty());
  EXPECT_EQ(Steinberg::kResultOk, c->executeMenuItem(2));
  EXPECT_EQ(1, c->Count("context 2"));
  c->release();
  EXPECT_EQ(Strings{"held"}, deaths);
}

TEST(ContextTest, BringToFrontMovesContainerChildrenInOrder)
{
  EditorSession s;
  auto* a = s.Attach<RecordingControl>(IRECT(0, 0, 10, 10), -1, "a");
  auto* box = s.Attach<RecordingControl>(IRECT(0, 0, 100, 100), -1, "box");
  auto* k1 = s.Attach<RecordingControl>(IRECT(0, 0, 10, 10), -1, "k1");
  s.Attach<RecordingControl>(IRECT(0, 0, 10, 10), -1, "z");
  auto* k2 = s.Attach<RecordingControl>(IRECT(0, 0, 10, 10), -1, "k2");
  // Both are children of box, but z sits between them in the list.
  k1->SetParent(box);
  k2->SetParent(box);

  s.G().BringControlToFront(k2); // already last
  EXPECT_EQ((Strings{"a", "box", "k1", "z", "k2"}), Names(s.G()));
  s.G().BringControlToFront(box);
  // Box moves to the end with its children after it, so z is passed over.
  EXPECT_EQ((Strings{"a", "z", "box", "k1", "k2"}), Names(s.G()));
  s.G().BringControlToFront(a);
  EXPECT_EQ((Strings{"z", "box", "k1", "k2", "a"}), Names(s.G()));
  // A null control is accepted.
  s.G().BringControlToFront(nullptr);
}

// The list may have reordered a container's children since they were added: bringing the container
// to the front puts them back in the container's own order above it.
TEST(ContextTest, BringToFrontKeepsAContainersChildOrder)
{
  EditorSession s;
  IControl* a = nullptr;
  IControl* b = nullptr;
  // The layout runs when the box is attached and fills in a and b through the captured references,
  // which the assertions below check.
  auto* box = new IContainerBase(IRECT(0, 0, 100, 100), [&](IContainerBase* c, const IRECT&) {
    a = c->AddChildControl(new RecordingControl(IRECT(0, 0, 10, 10), -1, "a"));
    b = c->AddChildControl(new RecordingControl(IRECT(0, 0, 10, 10), -1, "b"));
  });
  s.G().AttachControl(box);
  auto* x = s.Attach<RecordingControl>(IRECT(0, 0, 10, 10), -1, "x");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const auto list = [&] {
    std::vector<IControl*> out;
    for (int i = 0; i < s.G().NControls(); ++i)
      out.push_back(s.G().GetControl(i));
    return out;
  };
  EXPECT_EQ(list(), (std::vector<IControl*>{box, a, b, x}));
  s.G().BringControlToFront(a);
  EXPECT_EQ(list(), (std::vector<IControl*>{box, b, x, a}));
  s.G().BringControlToFront(box);
  // a had gone to the end, past x; bringing box forward puts a before b again, both just above
  // box.
  EXPECT_EQ(list(), (std::vector<IControl*>{x, box, a, b}));
}

TEST(ContextTest, FindingAndIterating)
{
  EditorSession s;
  auto* a = s.Attach<RecordingControl>(IRECT(0, 0, 10, 10), std::vector<int>{1, 2}, "a");
  auto* b = s.Attach<RecordingControl>(IRECT(0, 0, 10, 10), 2, "b");
  s.G().AttachControl(new RecordingControl(IRECT(0, 0, 10, 10), 3, "c"), -1, "tabs");
  // Both a and b link parameter 2; a, earlier in the list, is returned.
  EXPECT_EQ(a, s.G().GetControlWithParamIdx(2));
  EXPECT_EQ(nullptr, s.G().GetControlWithParamIdx(7));
  // Only indices 0 to 2 exist.
  EXPECT_EQ(nullptr, s.G().GetControl(3));

  Strings visits;
  s.G().ForControlWithParam(std::vector<int>{2, 1},
                            [&visits](IControl* c) { visits.emplace_back(static_cast<RecordingControl*>(c)->Name()); });
  // a is linked to both given indices and is visited once for each; b matches only 2.
  EXPECT_EQ((Strings{"a", "a", "b"}), visits);
  visits.clear();
  s.G().ForControlInGroup("tabs",
                          [&visits](IControl* c) { visits.emplace_back(static_cast<RecordingControl*>(c)->Name()); });
  s.G().ForControlInGroup("", [&visits](IControl*) { visits.emplace_back("empty group matched"); });
  // The empty group name matched none of the three controls.
  EXPECT_EQ(Strings{"c"}, visits);

  // Hides every control linked to parameter 2, which covers both a and b.
  s.G().HideControl(2, true);
  EXPECT_TRUE(a->IsHidden() && b->IsHidden());
  s.G().DisableControl(3, true);
  // Parameter 3 belongs to c, the third control, at index 2.
  EXPECT_TRUE(s.G().GetControl(2)->IsDisabled());

  s.dlg.GetParam(1)->InitDouble("cutoff", 0.5, 0., 1., 0.01);
  s.G().AssignParamNameToolTips();
  // a takes the name given to parameter 1.
  EXPECT_STREQ("cutoff", a->GetTooltip());
}

TEST(ContextTest, TooltipsTurnHoverOnButNotOff)
{
  EditorSession s;
  s.G().EnableMouseOver(true);
  s.G().EnableTooltips(false);
  EXPECT_TRUE(s.G().MouseOverEnabled());
  s.G().EnableMouseOver(false);
  s.G().EnableTooltips(true);
  // Enabling tooltips switched mouse-over back on, while disabling them earlier had left it on.
  EXPECT_TRUE(s.G().MouseOverEnabled());
}

TEST(ContextTest, ClosingTheEditorReleasesEveryControl)
{
  Strings deaths;
  {
    EditorSession s;
    s.G().AttachControl(new MortalControl(IRECT(0, 0, 10, 10), deaths, "list"));
    s.G().AttachCornerResizer(new MortalControl(IRECT(900, 180, 940, 200), deaths, "resizer"));
    s.dlg.CloseWindow();
    // The corner resizer is released before the controls in the list.
    EXPECT_EQ((Strings{"resizer", "list"}), deaths);
  }
}

} // namespace
} // namespace plugkit::gfx::test
