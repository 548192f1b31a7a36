// Keeping points apart: coincident pairs, edges, random layouts, spreads and the cost of a drag step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/utils/morph/pad_session.h"
#include "tests/support/field_edit.h"

#ifdef VEMLOR_COUNT_ALLOCATIONS
#include "tests/host/allocation_counter.h"
#include "tests/support/morph_pad_probe.h"
#endif

namespace zarvo::morph::test {
namespace {

// Returns a point's radius in pixels: 18 when active and 9 when inactive, times the point scale.
// An active point at scale 1.5 gives 27.
float footprint(const PadSession& p, int i)
{
  return (p.engine.editState().points[static_cast<size_t>(i)].active ? 18.f : 9.f) *
         static_cast<float>(p.engine.pointScale());
}

// The worst overlap of any two user points and whether every point lies inside its inset.
float worstOverlap(const PadSession& p)
{
  // Overlap is the two radii minus the centre distance, so two active points at scale 1 that are
  // 30 px apart overlap by 36 - 30 = 6. Starting at 0 keeps well-separated pairs from counting as
  // negative. Point 0 is left out.
  float worst = 0.f;
  for (int i = 1; i < 17; ++i)
    for (int j = i + 1; j < 17; ++j)
    {
      float ax = 0.f;
      float ay = 0.f;
      float bx = 0.f;
      float by = 0.f;
      p.centre(i, ax, ay);
      p.centre(j, bx, by);
      worst = std::max(worst, footprint(p, i) + footprint(p, j) - std::hypot(ax - bx, ay - by));
    }
  return worst;
}

// Maps each user point from field units to pixels (x from the left, y up from the bottom) and
// requires it to lie 18 × scale px inside every edge, with 0.01 px of tolerance.
bool allInside(const PadSession& p)
{
  const IRECT& r = p.pad->GetRECT();
  const float m = 18.f * static_cast<float>(p.engine.pointScale());
  for (size_t i = 1; i < 17; ++i)
  {
    const float px = r.L + static_cast<float>(p.engine.editState().points[i].x) * r.W();
    const float py = r.B - static_cast<float>(p.engine.editState().points[i].y) * r.H();
    if (px < r.L + m - 0.01f || px > r.R - m + 0.01f || py < r.T + m - 0.01f || py > r.B - m + 0.01f)
      return false;
  }
  return true;
}

// Two points stacked at (470, 400) are relaxed. The mover ends 36 px away (two radii at scale 1)
// along the golden angle taken from the pair.
TEST(PadArrangement, CoincidentPairLeavesAlongTheGoldenAngle)
{
  struct Case
  {
    const char* name;
    uint32_t first;
    int mover;
    int other;
  };
  // The point treated first leaves; the sign follows whether the other index is larger.
  const Case cases[] = {{"lower index first", 0, 3, 7}, {"higher index first", 1u << 7, 7, 3}};
  for (const Case& c : cases)
  {
    PadSession p;
    p.place(3, 470.f, 400.f);
    p.place(7, 470.f, 400.f);
    padProbe(*p.pad).relaxAllPoints(c.first);
    // The angle comes from 17 × 3 + 7 = 58 in both cases, so it depends on the pair and not on
    // which point is treated first.
    const float theta = 2.3999631f * static_cast<float>(17 * 3 + 7);
    // The mover's direction flips when the other point has the lower index.
    const float s = c.other > c.mover ? 1.f : -1.f;
    float x = 0.f;
    float y = 0.f;
    p.centre(c.mover, x, y);
    EXPECT_NEAR(470.f + s * 36.f * std::cos(theta), x, 1e-3) << c.name;
    EXPECT_NEAR(400.f + s * 36.f * std::sin(theta), y, 1e-3) << c.name;
    p.centre(c.other, x, y);
    EXPECT_NEAR(470.f, x, 1e-3) << c.name;
    EXPECT_NEAR(400.f, y, 1e-3) << c.name;
  }
}

// Dragging a point past the pad clamps it to its inset. A user point keeps 18 × scale px from the
// edges, and the teleport point stops 15 px below the top.
TEST(PadArrangement, EdgesClampAndPinnedPointsSlideInwards)
{
  struct Case
  {
    const char* name;
    double scale;
    int point;
    float toX, toY;
    float wantX, wantY;
  };
  // With the pad spanning 16 to 924 by 200 to 604, scale 2 gives an inset of 36, so the
  // bottom-right limit is (924 - 36, 604 - 36) = (888, 568).
  const Case cases[] = {
    {"user point, left", 1.0, 4, -50.f, 400.f, 34.f, 400.f},
    {"user point at scale 2, bottom right", 2.0, 4, 2000.f, 900.f, 888.f, 568.f},
    {"teleport point, top", 1.0, 0, 470.f, 0.f, 470.f, 215.f},
  };
  for (const Case& c : cases)
  {
    PadSession p(kPadRect, c.scale);
    p.place(4, 470.f, 400.f);
    p.place(0, 470.f, 400.f);
    // Moves point 4 to x 0.3 so it does not interact with the teleport point, which was placed on
    // the same spot.
    vemlor_test::editPoint(p.engine, 4, [&](auto& point) { point.x = 0.3; }); // apart from the teleport point
    // Drag targets are taken relative to the positions captured here, so the capture has to come
    // before the move.
    padProbe(*p.pad).capturePreDragPositions();
    float gx = 0.f;
    float gy = 0.f;
    p.centre(c.point, gx, gy);
    padProbe(*p.pad).moveDraggedPoints(c.point, c.toX, c.toY);
    float x = 0.f;
    float y = 0.f;
    p.centre(c.point, x, y);
    const IRECT& r = p.pad->GetRECT();
    const float px = r.L + static_cast<float>(p.engine.editState().points[static_cast<size_t>(c.point)].x) * r.W();
    const float py = r.B - static_cast<float>(p.engine.editState().points[static_cast<size_t>(c.point)].y) * r.H();
    EXPECT_NEAR(c.wantX, px, 1e-3) << c.name;
    EXPECT_NEAR(c.wantY, py, 1e-3) << c.name;
  }

  // Pinned against the left wall with a neighbour 20 px in: the pinned point slides off the wall.
  PadSession p;
  p.place(2, 16.f + 38.f, 400.f);
  p.place(3, 16.f + 18.f, 400.f);
  padProbe(*p.pad).relaxAllPoints(1u << 3);
  float x3 = 0.f;
  float y3 = 0.f;
  p.centre(3, x3, y3);
  EXPECT_GT(x3, 16.f + 18.f + 1.f);
  EXPECT_LE(worstOverlap(p), 1.f);
}

TEST(PadArrangement, RandomLayoutsRelaxApartAndStayInside)
{
  // A fixed seed makes the 1000 layouts repeatable, so a failing layout number can be rerun.
  std::mt19937 rng(20261210);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double scales[] = {1.0, 1.5, 2.0};
  for (int layout = 0; layout < 1000; ++layout)
  {
    const double scale = scales[layout % 3];
    PadSession p(kPadRect, scale);
    // The number of active points cycles from 1 to 16 with the layout.
    const int n = 1 + layout % 16;
    for (size_t i = 1; i < 17; ++i)
    {
      const double x = unit(rng);
      p.engine.edit({.point = i, .x = x, .y = unit(rng)});
      p.engine.edit({.point = i, .active = static_cast<int>(i) <= n});
    }
    // Some clumps of three on one spot.
    if (layout % 5 == 0)
      for (size_t i = 2; i < 4; ++i)
        p.engine.edit({.point = i, .x = p.engine.editState().points[1].x, .y = p.engine.editState().points[1].y});
    // Odd layouts treat one point first through the mask, and even layouts pass an empty mask.
    padProbe(*p.pad).relaxAllPoints(layout % 2 ? (1u << (1 + layout % 16)) : 0u);
    ASSERT_LE(worstOverlap(p), 1.f) << "layout " << layout;
    ASSERT_TRUE(allInside(p)) << "layout " << layout;
  }
}

TEST(PadArrangement, DraggingASelectedPointMovesTheSelectionRigidly)
{
  PadSession p;
  // Points 2 and 5 are selected and point 9 is not, so a drag on 2 must move 5 by the same offset
  // and leave 9 alone.
  p.place(2, 300.f, 300.f);
  p.place(5, 360.f, 340.f);
  p.place(9, 600.f, 450.f); // a neighbour outside the selection
  p.engine.edit({.selection = (1u << 2) | (1u << 5)});
  padProbe(*p.pad).capturePreDragPositions();
  padProbe(*p.pad).moveDraggedPoints(2, 400.f, 330.f);
  float x2, y2, x5, y5;
  p.centre(2, x2, y2);
  p.centre(5, x5, y5);
  EXPECT_NEAR(400.f, x2, 1e-3);
  EXPECT_NEAR(330.f, y2, 1e-3);
  // Point 5 moves by point 2's offset of (100, 30): from (360, 340) to (460, 370).
  EXPECT_NEAR(460.f, x5, 1e-3);
  EXPECT_NEAR(370.f, y5, 1e-3);

  // An unselected point moves alone.
  padProbe(*p.pad).capturePreDragPositions();
  padProbe(*p.pad).moveDraggedPoints(9, 700.f, 450.f);
  p.centre(2, x2, y2);
  EXPECT_NEAR(400.f, x2, 1e-3);
  float x9, y9;
  p.centre(9, x9, y9);
  EXPECT_NEAR(700.f, x9, 1e-3);
}

// A neighbour pushed aside by a dragged point goes back to its captured position once the mover
// has passed.
TEST(PadArrangement, NeighboursYieldAndReturnWhenTheMoverPasses)
{
  PadSession p;
  p.place(2, 300.f, 400.f);
  p.place(6, 400.f, 400.f);
  padProbe(*p.pad).capturePreDragPositions();
  padProbe(*p.pad).moveDraggedPoints(2, 400.f, 400.f); // onto the neighbour
  float x6, y6;
  p.centre(6, x6, y6);
  // The mover arrives from the left, so the neighbour is pushed 36 px further right, to 436.
  EXPECT_NEAR(436.f, x6, 1e-3); // pushed aside along (1, 0)
  EXPECT_LE(worstOverlap(p), 1.f);
  padProbe(*p.pad).moveDraggedPoints(2, 200.f, 300.f); // gone again
  p.centre(6, x6, y6);
  // Both coordinates come back to the captured (400, 400).
  EXPECT_NEAR(400.f, x6, 1e-3);
  EXPECT_NEAR(400.f, y6, 1e-3);
}

TEST(PadArrangement, SpreadScalesTheGroupAboutItsCentre)
{
  PadSession p;
  p.logCallbacks();
  p.place(2, 400.f, 400.f);
  p.place(3, 500.f, 400.f);
  p.engine.edit({.selection = (1u << 2) | (1u << 3)});
  // Starting a spread takes the group's centre, 450 for points at 400 and 500, and records a
  // starting factor of 1.
  padProbe(*p.pad).beginSpread();
  EXPECT_FLOAT_EQ(450.f, padProbe(*p.pad).spreadCentre[0]);
  EXPECT_FLOAT_EQ(1.f, padProbe(*p.pad).spreadAtStart);

  // A factor of 1 moves nothing, so no points edit is opened; the first real change opens one.
  padProbe(*p.pad).scaleSpreadGroup(1.f); // no change: no edit opened
  EXPECT_FALSE(padProbe(*p.pad).pointsEditOpen);
  padProbe(*p.pad).scaleSpreadGroup(2.f);
  EXPECT_TRUE(padProbe(*p.pad).pointsEditOpen);
  float x2, y2, x3, y3;
  p.centre(2, x2, y2);
  p.centre(3, x3, y3);
  EXPECT_NEAR(350.f, x2, 1e-3);
  EXPECT_NEAR(550.f, x3, 1e-3);
  // The group's extent of 200 px is divided by the width left inside the insets, 908 - 36 = 872,
  // giving about 0.229.
  EXPECT_NEAR(200.f / (908.f - 36.f), padProbe(*p.pad).spreadFill, 1e-5);

  // Below 0.01 acts as 0.01: the pair collapses and is separated again.
  padProbe(*p.pad).scaleSpreadGroup(0.f);
  p.centre(2, x2, y2);
  p.centre(3, x3, y3);
  EXPECT_NEAR(36.f, std::hypot(x3 - x2, y3 - y2), 1.f);

  // An empty group changes nothing but the results.
  padProbe(*p.pad).capturePreDragPositions();
  const auto before = p.engine.editState().points;
  // With an empty group, the fill reads 0 and no point's x changes.
  padProbe(*p.pad).spreadGroup = 0;
  padProbe(*p.pad).scaleSpreadGroup(3.f);
  EXPECT_EQ(0.f, padProbe(*p.pad).spreadFill);
  for (size_t i = 0; i < 17; ++i)
    EXPECT_EQ(before[i].x, p.engine.editState().points[i].x);
}

TEST(PadArrangement, SpreadSliderDragIsOneEditAndReportsItsValue)
{
  PadSession p;
  p.logCallbacks();
  float reported = -1.f;
  // Collects the value the slider reports when the drag ends.
  padProbe(*p.pad).callbacks.onDragEndValue = [&reported](float v) { reported = v; };
  p.place(2, 400.f, 400.f);
  p.place(3, 500.f, 400.f);
  padProbe(*p.pad).applySelection((1u << 2) | (1u << 3));
  // The stored value is 0.5, so a press at the track's middle gives factor 1 and moves nothing.
  padProbe(*p.pad).spreadValue = 0.5f; // where the last spread left the slider
  ASSERT_TRUE(padProbe(*p.pad).spreadSliderShown());
  const IRECT r = padProbe(*p.pad).spreadSliderRect();
  p.s.Input().Press(r.L + 84.f, r.MH()); // the middle: factor 1
  float x2, y2;
  p.centre(2, x2, y2);
  EXPECT_NEAR(400.f, x2, 1e-3);
  p.s.Input().DragTo(r.L + 126.f, r.MH());
  // The right end of the 168 px track doubles the group's extent, moving point 2 from 400 to 350,
  // and the reported slider value is 1.
  p.s.Input().DragTo(r.L + 168.f, r.MH()); // factor 2
  p.s.Input().Release(r.L + 168.f, r.MH());
  p.centre(2, x2, y2);
  EXPECT_NEAR(350.f, x2, 1e-3);
  EXPECT_FLOAT_EQ(1.f, reported);
  const auto log = p.padLog();
  EXPECT_EQ(1, std::count(log.begin(), log.end(), "edit begin"));
  EXPECT_EQ(1, std::count(log.begin(), log.end(), "edit end"));
  // In the settings mode the contrast slider has that place.
  p.engine.edit({.editing = true});
  EXPECT_FALSE(padProbe(*p.pad).spreadSliderShown());
}

// A press on the spread slider only sets a starting value, and the factor is the value after the
// drag divided by that start. In the first case the press gives 0.5 and a 42 px drag (a quarter of
// the track) gives 0.75, so the factor is 1.5.
TEST(PadArrangement, APressOnTheSpreadSliderMovesNoPointWhereverTheSliderStood)
{
  struct Case
  {
    const char* what;
    float stored; // where the last spread left the slider
    bool fine;    // shift held: the slider stays where it stood
    float dragTo; // pointer travel from the middle, in pixels of the 168 px track
    float factor; // the drag's scale of the group's extent
  };
  const Case cases[] = {
    {"stored 0, plain", 0.f, false, 42.f, 1.5f},  // 0.5 at the press, 0.75 after the drag
    {"stored 1, plain", 1.f, false, -42.f, 0.5f}, // 0.5, then 0.25
    {"stored 0.3, fine", 0.3f, true, 84.f, 1.3f}, // 0.3, then 0.3 + 0.5 x 0.18
    {"stored 0, fine", 0.f, true, 0.f, 1.f},      // a start at 0 is a start at 0.01, never a collapse
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    PadSession p;
    p.logCallbacks();
    p.place(2, 400.f, 400.f);
    p.place(3, 500.f, 400.f);
    p.engine.edit({.selection = (1u << 2) | (1u << 3)});
    padProbe(*p.pad).spreadValue = c.stored;
    ASSERT_TRUE(padProbe(*p.pad).spreadSliderShown());
    const IRECT r = padProbe(*p.pad).spreadSliderRect();
    const auto before = p.engine.editState().points;
    plugkit::gfx::IMouseMod mod = shiftLeft();
    // With shift, the press keeps the stored value, and the full 84 px to the right adds half of
    // 0.18. From 0.3 that gives 0.39, a factor of 1.3.
    mod.S = c.fine;
    p.s.Input().Press(r.MW(), r.MH(), mod);
    for (size_t i = 0; i < 17; ++i)
    {
      EXPECT_EQ(before[i].x, p.engine.editState().points[i].x) << i;
      EXPECT_EQ(before[i].y, p.engine.editState().points[i].y) << i;
    }
    // An empty log means the press opened no points edit.
    EXPECT_TRUE(p.padLog().empty()) << "nothing changed, so no edit was opened";

    p.s.Input().DragTo(r.MW() + c.dragTo, r.MH(), mod);
    float x2, y2, x3, y3;
    p.centre(2, x2, y2);
    p.centre(3, x3, y3);
    // The pair started 100 px apart, so their distance is 100 times the factor, and their midpoint
    // stays at 450.
    EXPECT_NEAR(100.f * c.factor, x3 - x2, 1e-2);
    EXPECT_NEAR(450.f, (x2 + x3) / 2.f, 1e-2);
    p.s.Input().Release(r.MW() + c.dragTo, r.MH(), mod);
  }
}

#ifdef VEMLOR_COUNT_ALLOCATIONS
// Once a drag is under way, 50 further drag steps on a three-point selection must not allocate.
TEST(PadArrangement, DragStepsAllocateNothing)
{
  PadSession p;
  for (size_t i = 1; i < 17; ++i)
    p.place(i, 100.f + 50.f * static_cast<float>(i), 300.f + 10.f * static_cast<float>(i % 3));
  p.engine.edit({.selection = (1u << 2) | (1u << 3) | (1u << 4)});
  // A no-op callback is installed so the edit notifications run during the counted steps.
  padProbe(*p.pad).callbacks.onPointsEdit = [](bool) {};
  float x = 0.f;
  float y = 0.f;
  p.centre(3, x, y);
  p.s.Input().Press(x, y);
  // The press and the first drag step come before counting starts, so the drag's one-time setup is
  // not counted.
  p.s.Input().DragTo(x + 10.f, y); // the drag has started
  plugkit::gfx::IMouseMod mod;
  mod.L = true;
  vemlor::testhost::beginCountingAllocations();
  // The drag events go straight to the pad with the left button flag set, so only the pad's
  // handling falls inside the counted window.
  for (int step = 0; step < 50; ++step)
    p.pad->OnMouseDrag(x + 10.f + 7.f * static_cast<float>(step), y + 2.f * static_cast<float>(step % 9), 7.f, 0.f,
                       mod);
  EXPECT_EQ(0u, vemlor::testhost::endCountingAllocations());
  p.s.Input().Release(x, y);
}
#endif

} // namespace
} // namespace zarvo::morph::test
