/*
 * Tests the drawing loop: IsDirty gathers the padded rectangles of dirty controls, and Draw turns
 * them into pixel-aligned regions, clipping each control drawn to the region and its own padded
 * rectangle and, for a child, to its parent. Most tests first call Settle so the opening full
 * redraw is out of the way and only what a test dirties is recorded. Strict drawing, hidden
 * controls, animation and the display tick callback are checked against the same recorded calls.
 */
#include <gtest/gtest.h>

#include "tests/gfx_harness/editor_session.h"
#include "tests/gfx_harness/recording_control.h"

namespace plugkit::gfx::test {
namespace {

// The clip rectangles the frame set, in order.
std::vector<IRECT> Clips(const DrawRecorder& rec)
{
  std::vector<IRECT> out;
  for (const DrawCall& c : rec.Only("SetClipRegion"))
    out.push_back(c.rect);
  return out;
}

class FrameLoopTest : public ::testing::Test
{
protected:
  // Draws the frame after opening, so that only what a test dirties is drawn next.
  void Settle()
  {
    // Tick draws the first full frame; clearing the recorder and every control's events then
    // leaves only what comes next. Each control in the list must be a RecordingControl.
    s.G().Tick();
    s.recorder.Clear();
    for (int i = 0; i < s.G().NControls(); ++i)
      static_cast<RecordingControl*>(s.G().GetControl(i))->events.clear();
  }

  EditorSession s;
};

TEST_F(FrameLoopTest, NothingDirtyBeginsNoFrame)
{
  s.Attach<RecordingControl>(IRECT(10, 10, 20, 20));
  Settle();
  IRECTList rects;
  EXPECT_FALSE(s.G().IsDirty(rects));
  EXPECT_EQ(0, rects.Size());
  s.G().Draw(rects);
  EXPECT_TRUE(s.recorder.Calls().empty()) << s.recorder.Dump();
}

TEST_F(FrameLoopTest, DirtyControlIsPaddedAndDrawnInAlignedRegion)
{
  // Set before reopening so the new editor picks up the screen scale.
  s.platform.screenScale = 2.f;
  s.Reopen();
  auto* c = s.Attach<RecordingControl>(IRECT(10, 10, 20, 20));
  Settle();

  c->SetDirty(false);
  IRECTList rects;
  ASSERT_TRUE(s.G().IsDirty(rects));
  ASSERT_EQ(1, rects.Size());
  // The control's 10..20 square grows by 0.75 on each side: 9.25..20.75.
  EXPECT_EQ(IRECT(9.25f, 9.25f, 20.75f, 20.75f), rects.Get(0));

  s.G().SetAllControlsClean();
  s.G().Draw(rects);
  // The region is aligned outward to whole pixels: 9.25 becomes 9 and 20.75 becomes 21.
  EXPECT_EQ(std::vector<IRECT>{IRECT(9, 9, 21, 21)}, Clips(s.recorder));
  // Region preparation, the control's drawing, then the region's completion, inside one frame.
  const std::vector<std::string> ops{
    "BeginFrame", "PathTransformSetMatrix", "PathClear", "SetClipRegion", "PathMoveTo", "PathLineTo",
    "PathFill",   "CompleteRegion",         "EndFrame"};
  std::vector<std::string> seen;
  for (const DrawCall& call : s.recorder.Calls())
    seen.push_back(call.op);
  EXPECT_EQ(ops, seen);
  // The identity transform.
  EXPECT_EQ((std::vector<float>{1, 0, 0, 1, 0, 0}), s.recorder.Only("PathTransformSetMatrix")[0].args);
}

TEST_F(FrameLoopTest, EachControlIsClippedToRegionAndItsPaddedRect)
{
  auto* bg = s.Attach<RecordingControl>(IRECT(0, 0, 940, 200), -1, "bg");
  auto* dirty = s.Attach<RecordingControl>(IRECT(10, 10, 20, 20), -1, "dirty");
  auto* overlapping = s.Attach<RecordingControl>(IRECT(15, 15, 100, 100), -1, "overlapping");
  auto* elsewhere = s.Attach<RecordingControl>(IRECT(300, 100, 310, 110), -1, "elsewhere");
  Settle();

  dirty->SetDirty(false);
  ASSERT_TRUE(s.G().Tick());
  // bg and dirty are clipped to the whole 9..21 region; overlapping's padded 14.25..100.75 is cut
  // to the region and aligned to 14..21. elsewhere lies outside the region and is not drawn.
  EXPECT_EQ((std::vector<IRECT>{IRECT(9, 9, 21, 21), IRECT(9, 9, 21, 21), IRECT(14, 14, 21, 21)}), Clips(s.recorder));
  EXPECT_EQ(1, bg->Count("draw"));
  EXPECT_EQ(1, dirty->Count("draw"));
  EXPECT_EQ(1, overlapping->Count("draw"));
  EXPECT_EQ(0, elsewhere->Count("draw"));
}

TEST_F(FrameLoopTest, StrictDrawingDrawsOneAlignedUnion)
{
  struct Case
  {
    const char* name;
    bool strict;
    int frames;
    int regionsDrawnOfBetween;
  };
  // Strict merges both dirty controls into one region, which also takes in between at 30..40; the
  // optimised loop keeps a and b in separate regions and skips between. Both draw in a single
  // frame.
  for (const Case& c : {Case{"strict", true, 1, 1}, Case{"optimised", false, 1, 0}})
  {
    EditorSession session;
    auto* a = session.Attach<RecordingControl>(IRECT(0.5f, 0.5f, 10, 10), -1, "a");
    auto* b = session.Attach<RecordingControl>(IRECT(50, 50, 60, 60), -1, "b");
    auto* between = session.Attach<RecordingControl>(IRECT(30, 30, 40, 40), -1, "between");
    auto* outside = session.Attach<RecordingControl>(IRECT(200, 100, 210, 110), -1, "outside");
    // Turning strict drawing on marks every control dirty, so the Tick below draws everything
    // before the recorder is cleared.
    session.G().SetStrictDrawing(c.strict);
    session.G().Tick();
    session.recorder.Clear();
    for (RecordingControl* rc : {a, b, between, outside})
      rc->events.clear();

    a->SetDirty(false);
    b->SetDirty(false);
    ASSERT_TRUE(session.G().Tick()) << c.name;
    EXPECT_EQ(c.frames, session.recorder.Count("BeginFrame")) << c.name;
    EXPECT_EQ(1, a->Count("draw")) << c.name;
    EXPECT_EQ(1, b->Count("draw")) << c.name;
    EXPECT_EQ(c.regionsDrawnOfBetween, between->Count("draw")) << c.name;
    EXPECT_EQ(0, outside->Count("draw")) << c.name;
    // a's 0.5..10 pads to -0.25..10.75 and aligns to -1..11; b's padded 49.25..60.75 aligns to
    // 49..61.
    if (c.strict)
    {
      // One region: the union of both padded rectangles, aligned outward; a's clip is cut from it.
      EXPECT_EQ(IRECT(-1, -1, 61, 61).Intersect(IRECT(-1, -1, 11, 11)), Clips(session.recorder).front());
    }
  }
}

TEST_F(FrameLoopTest, HiddenControlsAreSkippedExceptTheBackground)
{
  auto* bg = s.Attach<RecordingControl>(IRECT(0, 0, 940, 200), -1, "bg");
  auto* hidden = s.Attach<RecordingControl>(IRECT(10, 10, 20, 20), -1, "hidden");
  // Both are hidden, yet the first control attached is drawn anyway.
  bg->Hide(true);
  hidden->Hide(true);
  ASSERT_TRUE(s.G().Tick());
  EXPECT_EQ(1, bg->Count("draw"));
  EXPECT_EQ(0, hidden->Count("draw"));
}

TEST_F(FrameLoopTest, ChildRectangleIsShiftedIntoItsParent)
{
  auto* parent = s.Attach<RecordingControl>(IRECT(100, 100, 200, 150), -1, "parent");
  // The child, 95..115 across, reaches 5 past the parent's left edge of 100.
  auto* child = s.Attach<RecordingControl>(IRECT(95, 110, 115, 120), -1, "child");
  child->SetParent(parent);
  Settle();

  child->SetDirty(false);
  IRECTList rects;
  ASSERT_TRUE(s.G().IsDirty(rects));
  // Padded, the child spans 94.25..115.75; shifted by 5 it becomes 99.25..120.75, starting at the
  // parent's padded left edge.
  ASSERT_EQ(1, rects.Size());
  // 5 pixels left of the padded parent: moved right by 5 with its width kept.
  EXPECT_EQ(IRECT(99.25f, 109.25f, 120.75f, 120.75f), rects.Get(0));
}

TEST_F(FrameLoopTest, AChildIsClippedToItsParentWithinTheRegionNeverMovedOutOfIt)
{
  auto* parent = s.Attach<RecordingControl>(IRECT(100, 100, 200, 150), -1, "parent");
  struct Case
  {
    const char* name;
    IRECT child;
    IRECT clip; // the child's clip when it alone is redrawn
  };
  // Unlike the dirty rectangle above, the clip is cut rather than shifted: the third child's
  // padded 89.25..115.75 aligns to 89..116, then its left is cut at the parent's padded 99.25,
  // aligned out to 99.
  const Case cases[] = {
    {"flush with the parent's right and bottom edges", IRECT(150, 130, 200, 150), IRECT(149, 129, 201, 151)},
    {"inside the parent", IRECT(120, 110, 140, 120), IRECT(119, 109, 141, 121)},
    {"sticking out left: cut at the parent's padded edge", IRECT(90, 110, 115, 120), IRECT(99, 109, 116, 121)},
  };
  for (const Case& c : cases)
  {
    auto* child = s.Attach<RecordingControl>(c.child, -1, "child");
    child->SetParent(parent);
    Settle();
    child->SetDirty(false);
    IRECTList rects;
    ASSERT_TRUE(s.G().IsDirty(rects)) << c.name;
    // The region is the bounds of the dirty rectangles aligned outward at scale 1; every clip must
    // fall inside it.
    const IRECT region = rects.Bounds().GetPixelAligned(1.f);
    s.G().SetAllControlsClean();
    s.G().Draw(rects);
    const std::vector<IRECT> clips = Clips(s.recorder);
    // The background, the parent and the child, each cut from the one region.
    ASSERT_EQ(2u, clips.size()) << c.name << ": " << s.recorder.Dump();
    EXPECT_EQ(c.clip, clips.back()) << c.name;
    EXPECT_TRUE(region.Contains(clips.back())) << c.name;
    // Removed so the next case starts with the parent alone.
    s.G().RemoveControl(child);
  }
}

TEST_F(FrameLoopTest, AnimationKeepsAControlDirtyUntilItsProgressPassesOne)
{
  auto* c = s.Attach<RecordingControl>(IRECT(10, 10, 20, 20));
  Settle();
  DefaultClickActionFunc(c);
  // Ticks after 0, 50 and another 50 ms; each one redraws while the animation runs.
  for (double advanceMs : {0., 50., 50.})
  {
    s.platform.nowMs += advanceMs;
    EXPECT_TRUE(s.G().Tick()) << "progress " << c->GetAnimationProgress();
  }
  EXPECT_DOUBLE_EQ(1., c->GetAnimationProgress()); // exactly 1 does not end it yet
  EXPECT_TRUE(c->GetAnimationFunction() != nullptr);
  s.platform.nowMs += 1.;
  EXPECT_TRUE(s.G().Tick()); // ends here, and the end marks it dirty once more
  EXPECT_TRUE(c->GetAnimationFunction() == nullptr);
  // Nothing is dirty any more, so Tick reports no drawing.
  EXPECT_FALSE(s.G().Tick());
}

TEST_F(FrameLoopTest, DisplayTickRunsAtEveryCheck)
{
  int ticks = 0;
  s.G().SetDisplayTickFunc([&ticks] { ++ticks; });
  IRECTList rects;
  s.G().IsDirty(rects);
  s.G().SetAllControlsClean();
  s.G().IsDirty(rects);
  // The callback runs at each IsDirty call, whether or not anything was dirty.
  EXPECT_EQ(2, ticks);
}

TEST_F(FrameLoopTest, SetStrictDrawingRedrawsEverything)
{
  auto* a = s.Attach<RecordingControl>(IRECT(10, 10, 20, 20));
  auto* b = s.Attach<RecordingControl>(IRECT(500, 100, 520, 120));
  Settle();
  // The two controls are far apart and neither was dirtied, yet enabling strict drawing redraws
  // both.
  s.G().SetStrictDrawing(true);
  ASSERT_TRUE(s.G().Tick());
  EXPECT_EQ(1, a->Count("draw"));
  EXPECT_EQ(1, b->Count("draw"));
}

} // namespace
} // namespace plugkit::gfx::test
