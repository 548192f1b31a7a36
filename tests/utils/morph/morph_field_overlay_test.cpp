// The overlay's cache: what rebuilds it and what does not, its sampling grid, and that a repeated
// rebuild reuses its buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "tests/utils/morph/overlay_fixture.h"
#include "tests/support/field_edit.h"
#ifdef VEMLOR_COUNT_ALLOCATIONS
#include "tests/host/allocation_counter.h"
#endif

using namespace morph_overlay_test;
using plugkit::gfx::IRECT;
using vemlor_test::editField;
using vemlor_test::editPoint;

#ifdef VEMLOR_COUNT_ALLOCATIONS
// The test host's counter owns operator new in this program: it counts on the calling thread.
namespace {
void beginCounting() { vemlor::testhost::beginCountingAllocations(); }
long endCounting() { return static_cast<long>(vemlor::testhost::endCountingAllocations()); }
} // namespace
#else
namespace {
// Running total of every operator new below, from any thread, since the atomic variant does not
// track threads; counts are read as differences from a saved baseline.
std::atomic<long> gAllocations{0};
long gCountedFrom = 0;
// Saves the current total so that endCounting reports only the allocations made after this call.
void beginCounting() { gCountedFrom = gAllocations.load(); }
long endCounting() { return gAllocations.load() - gCountedFrom; }
} // namespace

// Counts each throwing allocation and then takes the block from malloc; a zero-byte request asks
// malloc for one byte so the call still yields a distinct, usable pointer.
void* operator new(std::size_t n)
{
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1))
    return p;
  // Throwing form of new must not return null, so a failed malloc turns into std::bad_alloc.
  throw std::bad_alloc();
}
// The non-throwing form too: left to the sanitizer's own, its blocks would be freed here (a standard
// sort's temporary buffer is one).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
  // Counted like the throwing form, but on failure this form hands back null instead of throwing.
  ++gAllocations;
  return std::malloc(n ? n : 1);
}
// All three deletes go to free, matching the malloc in both forms of new, so no block crosses
// allocators.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

namespace {

// One input change and whether the overlay is expected to treat it as a reason to rebuild its
// geometry.
struct RebuildCase
{
  const char* name;
  // Mutates the engine, the overlay's own settings, or the drawing rectangle; each lambda touches
  // only one of them.
  std::function<void(MorphEngine&, MorphFieldOverlay&, IRECT&)> change;
  bool rebuilds;
};

TEST(MorphFieldOverlay, RebuildsOnlyWhenWhatTheLinesShowChanges)
{
  // Cases marked true change what the lines would show; cases marked false change only how they
  // are drawn or state the field ignores, such as selection, focus or a point that is inactive.
  const RebuildCase cases[] = {
    {"point moved", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { editPoint(e, 2, [](auto& p) { p.x += 0.01; }); },
     true},
    {"point activated", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { e.edit({.point = 5, .active = true}); }, true},
    {"teleport point activated",
     [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { e.edit({.point = 0, .active = true}); }, true},
    {"point deactivated", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { e.edit({.point = 3, .active = false}); },
     true},
    {"sigma", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { e.edit({.sigma = 0.5}); }, true},
    {"model", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { e.edit({.model = 3}); }, true},
    {"kernel tail",
     [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { editField(e, [](auto& s) { s.kernelTail = 0.2; }); }, true},
    {"tail power", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { editField(e, [](auto& s) { s.tailPower = 3.0; }); },
     true},
    {"neighbour index of the model",
     [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { editField(e, [](auto& s) { s.neighborIndex[1] = 3.0; }); }, true},
    {"nn samples", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { editField(e, [](auto& s) { s.nnSamples = 7; }); },
     true},
    {"nn radius", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { editField(e, [](auto& s) { s.nnRadius = 1.5; }); },
     true},
    {"snap ramp width",
     [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { editField(e, [](auto& s) { s.snapFeather = 1.0; }); }, true},
    {"snap ramp exponent",
     [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { editField(e, [](auto& s) { s.snapCurve = 1.0; }); }, true},
    {"point scale", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { e.edit({.pointScale = 1.5}); }, true},
    {"iso setting", [](MorphEngine&, MorphFieldOverlay& o, IRECT&) { o.setIsoLevels(9); }, true},
    {"aspect changed", [](MorphEngine&, MorphFieldOverlay&, IRECT& r) { r = IRECT(0, 0, 908, 309); }, true},
    // Opposite moves that the weighted sum cannot tell apart.
    {"equal-sum moves",
     [](MorphEngine& e, MorphFieldOverlay&, IRECT&) {
       editPoint(e, 1, [](auto& p) { p.x += 0.02; });
       editPoint(e, 3, [](auto& p) { p.x -= 0.01; });
     },
     true},
    {"selection", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { e.edit({.selection = 0b110}); }, false},
    {"focus", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { e.edit({.focus = 2}); }, false},
    {"brightness", [](MorphEngine&, MorphFieldOverlay& o, IRECT&) { o.lineBrightness = 0.9f; }, false},
    {"grid step", [](MorphEngine&, MorphFieldOverlay& o, IRECT&) { o.gridStep = 0.2f; }, false},
    {"aspect-keeping resize", [](MorphEngine&, MorphFieldOverlay&, IRECT& r) { r = IRECT(10, 20, 464, 222); }, false},
    {"inactive point moved",
     [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { editPoint(e, 9, [](auto& p) { p.x = 0.9; }); }, false},
    {"shape contrast", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { e.edit({.shapeContrast = 0.7}); }, false},
    {"editing mode", [](MorphEngine& e, MorphFieldOverlay&, IRECT&) { e.edit({.editing = true}); }, false},
  };
  // Each case builds its own engine and overlay so that no edit carries over into the next case.
  for (const RebuildCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphEngine engine;
    placePoints(engine, {{0.2, 0.3}, {0.7, 0.6}, {0.5, 0.2}});
    MorphFieldOverlay overlay;
    IRECT rect = kPad;
    // A new overlay has built nothing yet, so its first call has to rebuild; everything after that
    // is measured against this state.
    ASSERT_TRUE(overlay.rebuildIfNeeded(engine, rect));
    ASSERT_FALSE(overlay.needsRebuild(engine, rect));
    // Kept so that a case without a rebuild can show the geometry stayed exactly as it was.
    const auto isoBefore = overlay.isoSegments;

    c.change(engine, overlay, rect);
    // needsRebuild and rebuildIfNeeded must agree, or a caller that checks first would skip or
    // repeat work.
    EXPECT_EQ(overlay.needsRebuild(engine, rect), c.rebuilds);
    EXPECT_EQ(overlay.rebuildIfNeeded(engine, rect), c.rebuilds);
    // One for the initial build plus one only when the change forced another.
    EXPECT_EQ(overlay.rebuildCount(), c.rebuilds ? 2u : 1u);
    // After rebuildIfNeeded the cached state matches the inputs, so a second query finds nothing
    // to do.
    EXPECT_FALSE(overlay.needsRebuild(engine, rect));
    if (!c.rebuilds)
    {
      EXPECT_EQ(overlay.isoSegments, isoBefore);
    }
    // Bounds follow the rectangle even without a rebuild: the aspect-keeping case moves to
    // 10,20..464,222 (454 x 202, half of 908 x 404) and still expects the new bounds.
    EXPECT_EQ(overlay.bounds, rect);
  }
}

// Shows the "equal-sum moves" case above really leaves the signature unchanged, so its expected
// rebuild cannot be coming from the signature value.
TEST(MorphFieldOverlay, EqualSumMovesReallyCollideInTheSignature)
{
  MorphEngine engine;
  placePoints(engine, {{0.2, 0.3}, {0.7, 0.6}, {0.5, 0.2}});
  MorphFieldOverlay overlay;
  const double before = overlay.computeSignature(engine, kPad);
  editPoint(engine, 1, [](auto& p) { p.x += 0.02; });
  editPoint(engine, 3, [](auto& p) { p.x -= 0.01; });
  // The two moves cancel in the signature to within 1e-12, yet the earlier case still expects a
  // rebuild.
  EXPECT_NEAR(overlay.computeSignature(engine, kPad), before, 1e-12);
}

// Cell counts are whatever the overlay derives from the rectangle's width and height; the offset
// rectangle 100,50..400,250 is 300 x 200 and matches the first 300 x 200 of a pad at the origin,
// so position plays no part.
TEST(MorphFieldOverlay, SamplingGridFollowsThePadSize)
{
  const struct
  {
    const char* name;
    IRECT rect;
    int cellsX, cellsY;
  } cases[] = {
    {"default pad", IRECT(0, 0, 908, 404), 280, 202},
    {"small pad", IRECT(0, 0, 100, 50), 50, 25},
    {"10 px wide", IRECT(0, 0, 10, 10), 8, 6},
    {"1000 px wide", IRECT(0, 0, 1000, 600), 280, 240},
    {"offset rectangle", IRECT(100, 50, 400, 250), 150, 100},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphEngine engine;
    placePoints(engine, {{0.3, 0.4}, {0.6, 0.5}});
    MorphFieldOverlay overlay;
    overlay.rebuildIfNeeded(engine, c.rect);
    EXPECT_EQ(overlay.cellsX, c.cellsX);
    EXPECT_EQ(overlay.cellsY, c.cellsY);
    // Values sit on cell corners, one more than the cells in each direction: 281 x 203 = 57043
    // nodes for the default pad.
    EXPECT_EQ(overlay.nodeValues.size(), static_cast<size_t>((c.cellsX + 1) * (c.cellsY + 1)));
  }
}

// Row j of nodeValues lies at v = 1 - j / cellsY, so row 0 is the top edge (v = 1) and the last
// node, (280, 202), is u = 1, v = 0.
TEST(MorphFieldOverlay, NodesHoldTheDominanceRowByRowFromTheTop)
{
  MorphEngine engine;
  placePoints(engine, {{0.2, 0.8}, {0.8, 0.3}});
  MorphFieldOverlay overlay;
  overlay.rebuildIfNeeded(engine, kPad);
  const Scales scales = scalesOf(engine);
  const int stride = overlay.cellsX + 1;
  // The corners plus two interior nodes; the indices assume the 280 x 202 grid of the default pad.
  for (const auto& [i, j] : {std::pair{0, 0}, std::pair{56, 40}, std::pair{224, 141}, std::pair{280, 202}})
  {
    const double u = static_cast<double>(i) / overlay.cellsX;
    const double v = 1.0 - static_cast<double>(j) / overlay.cellsY;
    // The stored value must equal a direct dominanceAt query at that node's u, v with the engine's
    // current scales.
    EXPECT_DOUBLE_EQ(overlay.nodeValues[static_cast<size_t>(j * stride + i)], engine.dominanceAt(u, v, scales));
  }
  // With two points at the default sigma the field is not in cell mode, so no owner per node is
  // kept.
  EXPECT_TRUE(overlay.nodeOwners.empty()) << "no owners outside cell mode";
}

TEST(MorphFieldOverlay, IsoLevelCountsFallOnHalvesThirdsQuartersOrFifths)
{
  const int expected[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 13, 14, 15, 17, 19};
  // Settings 0 through 14 map to level counts through the table; negative settings give no levels.
  for (int n = 0; n <= 14; ++n)
    EXPECT_EQ(MorphFieldOverlay::isoLevelCountFor(n), expected[n]) << "iso setting " << n;
  EXPECT_EQ(MorphFieldOverlay::isoLevelCountFor(-3), 0);

  MorphFieldOverlay overlay;
  EXPECT_EQ(overlay.isoLevelCount, MorphFieldOverlay::isoLevelCountFor(overlay.isoLevels));
  // A non-NaN signature set by hand, so the reset to NaN that setIsoLevels performs can be seen.
  overlay.signature = 1.0;
  // 20 is above the range, so the setting is held at 14, which gives 19 levels.
  overlay.setIsoLevels(20);
  EXPECT_EQ(overlay.isoLevels, 14);
  EXPECT_EQ(overlay.isoLevelCount, 19);
  EXPECT_TRUE(std::isnan(overlay.signature));
}

// Cell-border strength per model and sigma; wherever it is above zero the overlay also keeps an
// owner for each node.
TEST(MorphFieldOverlay, CellModeFollowsModelAndSigma)
{
  const struct
  {
    const char* name;
    uint32_t model;
    double sigma;
    float strength;
  } cases[] = {
    {"gaussian, default sigma", 1, 1.0, 0.f},
    {"gaussian, sigma where cells start", 0, 2.0 - 0.86 * 1.98, (0.86f - 0.85f) / 0.07f},
    {"gaussian, sharp", 1, 0.1, 1.f},
    {"compact tail, default sigma", 2, 1.0, 1.f},
    {"compact tail with tail, wide", 3, 2.0, 1.f},
    {"natural neighbour, sharp", 4, 0.02, 1.f},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphEngine engine;
    placePoints(engine, {{0.25, 0.5}, {0.75, 0.5}});
    engine.edit({.model = c.model});
    engine.edit({.sigma = c.sigma});
    MorphFieldOverlay overlay;
    overlay.rebuildIfNeeded(engine, IRECT(0, 0, 200, 100));
    EXPECT_NEAR(overlay.cellBorderStrength, c.strength, 1e-4);
    // Owners exist only in cell mode and then cover every node, one per value.
    EXPECT_EQ(overlay.nodeOwners.size(), c.strength > 0.f ? overlay.nodeValues.size() : 0u);
  }
}

// Geometry is cleared rather than left stale when the rectangle has no area or the iso setting is
// zero.
TEST(MorphFieldOverlay, EmptyBoundsAndIsoSettingZeroLeaveNoGeometry)
{
  MorphEngine engine;
  spreadSixteen(engine);
  // Sharp sigma switches cell mode on so that cell borders exist and can be seen to be cleared.
  engine.edit({.sigma = 0.1}); // cells on as well
  MorphFieldOverlay overlay;
  overlay.rebuildIfNeeded(engine, kPad);
  ASSERT_FALSE(overlay.isoSegments.empty());
  ASSERT_FALSE(overlay.linkSegments.empty());
  ASSERT_FALSE(overlay.cellBorderSegments.empty());

  const auto expectEmpty = [&] {
    EXPECT_TRUE(overlay.isoSegments.empty());
    EXPECT_TRUE(overlay.linkSegments.empty());
    EXPECT_TRUE(overlay.ridgeSegments.empty());
    EXPECT_TRUE(overlay.cellBorderSegments.empty());
    EXPECT_TRUE(overlay.contourLabels.empty());
  };
  // Zero height (top 0, bottom 0) gives no area.
  overlay.rebuildIfNeeded(engine, IRECT(0, 0, 908, 0));
  expectEmpty();
  // Zero width (left 5, right 5) gives no area.
  overlay.rebuildIfNeeded(engine, IRECT(5, 5, 5, 300));
  expectEmpty();

  overlay.setIsoLevels(0);
  overlay.rebuildIfNeeded(engine, kPad);
  expectEmpty();
}

// Once a first rebuild has sized the buffers, rebuilding the same field again must not allocate at
// all.
TEST(MorphFieldOverlay, RepeatedRebuildReusesItsBuffers)
{
  for (uint32_t model = 0; model < 5; ++model)
  {
    SCOPED_TRACE("model " + std::to_string(model));
    MorphEngine engine;
    spreadSixteen(engine);
    engine.edit({.model = model});
    // Model 1 at sigma 0.1 is in cell mode, so the owner buffers are covered too; the other models
    // use 0.6.
    engine.edit({.sigma = model == 1 ? 0.1 : 0.6}); // one gaussian in cell mode
    MorphFieldOverlay overlay;
    overlay.rebuildIfNeeded(engine, kPad);
    // NaN signature forces the next call to rebuild without any input changing, as setIsoLevels
    // did above.
    overlay.signature = std::nan("");
    beginCounting();
    const bool rebuilt = overlay.rebuildIfNeeded(engine, kPad);
    const long allocations = endCounting();
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(allocations, 0);
  }
}

// A pad's overlay left for the next pad (an editor closed and opened again): the next one takes the
// geometry instead of rebuilding only when it would rebuild exactly that geometry, and what it takes
// equals its own rebuild's.
TEST(MorphFieldOverlay, TakesAKeptGeometryOnlyForTheSameField)
{
  // Whether the new overlay should take the kept overlay's geometry after the given change.
  struct TakeCase
  {
    const char* name;
    // Between the kept overlay's rebuild and the new overlay's first frame.
    std::function<void(MorphEngine&, MorphFieldOverlay& kept, MorphFieldOverlay& fresh, IRECT&)> change;
    bool takes;
  };
  using O = MorphFieldOverlay;
  // The kept overlay's own later draws at a different size do not stop a take; a change to the
  // field, the new overlay's settings, its exact rectangle, or a coarse last rebuild of the kept
  // one all do.
  const TakeCase cases[] = {
    {"nothing changed", [](MorphEngine&, O&, O&, IRECT&) {}, true},
    {"natural neighbour, nothing changed",
     [](MorphEngine& e, O& k, O&, IRECT& r) {
       e.edit({.model = 4});
       k.rebuildIfNeeded(e, r);
     },
     true},
    {"cells shown, nothing changed",
     [](MorphEngine& e, O& k, O&, IRECT& r) {
       e.edit({.sigma = 0.1});
       k.rebuildIfNeeded(e, r);
     },
     true},
    {"brightness and grid of the new one",
     [](MorphEngine&, O&, O& f, IRECT&) {
       f.lineBrightness = 0.9f;
       f.gridStep = 0.2f;
     },
     true},
    {"kept drawn smaller since, same aspect",
     [](MorphEngine& e, O& k, O&, IRECT&) { EXPECT_FALSE(k.rebuildIfNeeded(e, IRECT(0, 0, 454, 202))); }, true},
    {"point moved", [](MorphEngine& e, O&, O&, IRECT&) { editPoint(e, 2, [](auto& p) { p.x += 0.01; }); }, false},
    {"model", [](MorphEngine& e, O&, O&, IRECT&) { e.edit({.model = 3}); }, false},
    {"iso setting of the new one", [](MorphEngine&, O&, O& f, IRECT&) { f.setIsoLevels(9); }, false},
    {"cells hidden in the new one",
     [](MorphEngine& e, O& k, O& f, IRECT& r) {
       e.edit({.sigma = 0.1});
       k.rebuildIfNeeded(e, r);
       // The kept geometry was built with cells, so an overlay that hides them cannot use it.
       f.showCells = false;
     },
     false},
    {"aspect-keeping resize", [](MorphEngine&, O&, O&, IRECT& r) { r = IRECT(0, 0, 454, 202); }, false},
    {"moved on the editor", [](MorphEngine&, O&, O&, IRECT& r) { r = IRECT(16, 0, 924, 404); }, false},
    {"kept's last rebuild coarse",
     [](MorphEngine& e, O& k, O&, IRECT& r) {
       editPoint(e, 2, [](auto& p) { p.x += 0.01; });
       // The third argument asks for a coarse rebuild; geometry built that way is not offered for
       // taking.
       k.rebuildIfNeeded(e, r, true);
     },
     false},
    {"kept's settings changed since", [](MorphEngine&, O& k, O&, IRECT&) { k.setIsoLevels(k.isoLevels); }, false},
  };
  for (const TakeCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphEngine engine;
    spreadSixteen(engine);
    IRECT rect = kPad;
    MorphFieldOverlay kept;
    ASSERT_TRUE(kept.rebuildIfNeeded(engine, rect));
    MorphFieldOverlay fresh;
    c.change(engine, kept, fresh, rect);

    beginCounting();
    // Checked with the counter running: a take, or a refused one, must not allocate.
    const bool took = fresh.takeGeometryIfSame(kept, engine, rect);
    const long allocations = endCounting();
    EXPECT_EQ(took, c.takes);
    EXPECT_EQ(allocations, 0);
    // After a take the new overlay is already current; after a refusal its first call rebuilds.
    EXPECT_EQ(fresh.rebuildIfNeeded(engine, rect), !c.takes);
    EXPECT_EQ(fresh.rebuildCount(), c.takes ? 0u : 1u);
    // A take and a rebuild each count as one geometry change, so the result is 1 in every case.
    EXPECT_EQ(fresh.geometryChanges(), 1u);
    // Taken once: the kept overlay holds nothing usable afterwards.
    if (took)
    {
      MorphFieldOverlay third;
      // After one take the kept overlay has nothing usable left, so no second overlay can take
      // from it.
      EXPECT_FALSE(third.takeGeometryIfSame(kept, engine, rect));
    }

    // A from-scratch overlay with the same drawing settings, against which the new overlay's
    // geometry must match exactly, taken or rebuilt.
    MorphFieldOverlay rebuilt;
    rebuilt.lineBrightness = fresh.lineBrightness;
    rebuilt.gridStep = fresh.gridStep;
    // Copied because one case turns cells off in the new overlay.
    rebuilt.showCells = fresh.showCells;
    rebuilt.setIsoLevels(fresh.isoLevels);
    ASSERT_TRUE(rebuilt.rebuildIfNeeded(engine, rect));
    EXPECT_EQ(fresh.isoSegments, rebuilt.isoSegments);
    EXPECT_EQ(fresh.ridgeSegments, rebuilt.ridgeSegments);
    EXPECT_EQ(fresh.linkSegments, rebuilt.linkSegments);
    EXPECT_EQ(fresh.cellBorderSegments, rebuilt.cellBorderSegments);
    EXPECT_EQ(fresh.contourLabels, rebuilt.contourLabels);
    EXPECT_EQ(fresh.nodeValues, rebuilt.nodeValues);
    EXPECT_EQ(fresh.nodeOwners, rebuilt.nodeOwners);
    EXPECT_EQ(fresh.cellBorderStrength, rebuilt.cellBorderStrength);
    EXPECT_EQ(fresh.bounds, rect);
  }
}

} // namespace
