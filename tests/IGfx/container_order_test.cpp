// Where a container's children go in the context's list when the container adds them after the
// editor is built: in the container's place, under everything attached after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "IGfx/IContainerBase.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/gfx_harness/recording_control.h"

namespace plugkit::gfx::test {
namespace {

using Strings = std::vector<std::string>;

// A container that throws its children away and makes new ones, as a layout edit does.
class RebuildingBox : public IContainerBase
{
public:
  // The layout function copies the starting names, so it does not depend on the constructor's
  // argument whenever IContainerBase calls it; it adds one RecordingControl per name over the
  // bounds it is given.
  RebuildingBox(const IRECT& r, std::string name, Strings first = {})
    : IContainerBase(r,
                     [first](IContainerBase* c, const IRECT& b) {
                       for (const std::string& n : first)
                         c->AddChildControl(new RecordingControl(b, -1, n.c_str()));
                     })
    , mName(std::move(name))
  {}

  // Removes every descendant from the context, then adds a RecordingControl per name over the
  // container's own rectangle; the tests expect the new ones where the old ones were, still under
  // anything attached after the container.
  void Rebuild(const Strings& names)
  {
    // The descendants are gathered into a vector before any removal, so nothing is removed while
    // the children are being walked.
    for (IControl* c : Descendants())
      GetUI()->RemoveControl(c);
    for (const std::string& n : names)
      AddChildControl(new RecordingControl(GetRECT(), -1, n.c_str()));
  }

  const std::string& Name() const { return mName; }

private:
  // Children's children before them.
  std::vector<IControl*> Descendants()
  {
    std::vector<IControl*> out;
    // A nested box's own descendants go in just before the box itself: children d, e and a box
    // holding i1, i2 give d, e, i1, i2, then the box.
    ForAllChildrenFunc([&out](int, IControl* c) {
      if (auto* inner = dynamic_cast<RebuildingBox*>(c))
        for (IControl* d : inner->Descendants())
          out.push_back(d);
      out.push_back(c);
    });
    return out;
  }

  std::string mName;
};

// Boxes are named through Name(); every other control is cast to RecordingControl, so the list
// must hold nothing else.
Strings ListNames(IGfx& g)
{
  Strings out;
  for (int i = 0; i < g.NControls(); ++i)
  {
    IControl* c = g.GetControl(i);
    if (auto* box = dynamic_cast<RebuildingBox*>(c))
      out.push_back(box->Name());
    else
      out.emplace_back(static_cast<RecordingControl*>(c)->Name());
  }
  return out;
}

TEST(ContainerOrder, ChildrenAddedLaterTakeTheContainersPlaceUnderWhatCameAfterIt)
{
  EditorSession s;
  const IRECT area(100, 50, 300, 150);
  s.Attach<RecordingControl>(IRECT(0, 0, 940, 200), -1, "bg");
  auto* box = new RebuildingBox(area, "box", {"a", "b"});
  s.G().AttachControl(box);
  s.Attach<RecordingControl>(area, -1, "menu");
  ASSERT_EQ((Strings{"bg", "box", "a", "b", "menu"}), ListNames(s.G()));

  struct Step
  {
    const char* name;
    std::function<void()> act;
    Strings order;
  };
  // Set by the third step and rebuilt by the fifth; the steps run in order, so it is no longer
  // null by then.
  RebuildingBox* inner = nullptr;
  // Each expected order builds on what the earlier steps left; the last rebuild removes d, e, j1,
  // inner and f before adding g.
  const Step steps[] = {
    {"a child added later follows the others",
     [&] { box->AddChildControl(new RecordingControl(area, -1, "c")); },
     {"bg", "box", "a", "b", "c", "menu"}},
    {"children made anew take the old ones' place",
     [&] {
       box->Rebuild({"d", "e"});
     },
     {"bg", "box", "d", "e", "menu"}},
    {"an inner container keeps its own children next to it",
     [&] {
       // AddChildControl hands back the added control as an IControl, cast back to reach Rebuild.
       inner = static_cast<RebuildingBox*>(box->AddChildControl(new RebuildingBox(area, "inner", {"i1", "i2"})));
     },
     {"bg", "box", "d", "e", "inner", "i1", "i2", "menu"}},
    {"the next child of the outer one follows the inner one's children",
     [&] { box->AddChildControl(new RecordingControl(area, -1, "f")); },
     {"bg", "box", "d", "e", "inner", "i1", "i2", "f", "menu"}},
    {"the inner one's new children stay inside its family",
     [&] { inner->Rebuild({"j1"}); },
     {"bg", "box", "d", "e", "inner", "j1", "f", "menu"}},
    {"emptied and refilled, all of it under the menu", [&] { box->Rebuild({"g"}); }, {"bg", "box", "g", "menu"}},
  };
  for (const Step& step : steps)
  {
    step.act();
    EXPECT_EQ(step.order, ListNames(s.G())) << step.name;
  }
}

// What lies over a rebuilt child is still drawn over it and still takes the click and the hover.
TEST(ContainerOrder, TheControlAttachedAfterTheContainerStaysOnTopOfRebuiltChildren)
{
  EditorSession s;
  s.G().EnableMouseOver(true);
  const IRECT area(100, 50, 300, 150);
  // Encloses the box's rectangle by 10 on each side, so (200, 100) lies in the background, the
  // cell and the menu.
  const IRECT over(90, 40, 310, 160);
  s.Attach<RecordingControl>(IRECT(0, 0, 940, 200), -1, "bg");
  auto* box = new RebuildingBox(area, "box", {"cell"});
  s.G().AttachControl(box);
  auto* menu = s.Attach<RecordingControl>(over, -1, "menu");
  s.Input().Hover(200, 100);
  ASSERT_EQ(menu, s.G().GetMouseOver());

  box->Rebuild({"new cell"});
  auto* cell = static_cast<RecordingControl*>(box->GetChild(0));
  ASSERT_NE(cell, nullptr);
  // The new cell goes in before the menu, so the menu's index changes; the stored mouse-over index
  // must follow it.
  EXPECT_EQ(s.G().GetControlIdx(menu), s.G().GetMouseOverIdx());

  s.recorder.Clear();
  ASSERT_TRUE(s.G().Tick());
  ASSERT_EQ(1, cell->Count("draw"));
  ASSERT_EQ(1, menu->Count("draw"));
  // Each control's fill starts at its left edge: the menu's is the last one drawn.
  const std::vector<DrawCall> moves = s.recorder.Only("PathMoveTo");
  ASSERT_FALSE(moves.empty());
  // over.L is 90, left of the cell's 100, so a last move at 90 belongs to the menu.
  EXPECT_EQ(over.L, moves.back().args[0]);

  s.Input().Click(200, 100);
  EXPECT_EQ(1, menu->Count("down"));
  EXPECT_EQ(0, cell->Count("down"));
}

} // namespace
} // namespace plugkit::gfx::test
