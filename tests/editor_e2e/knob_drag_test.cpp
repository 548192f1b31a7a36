// A knob dragged with the real pointer, moving the way a mouse reports motion: the knob holds the
// pointer where it was pressed and turns with each movement, the host and the saved state get the
// new value, and the drag is one undo step. While the morph field drives the parameters the knob is
// greyed: the same drag leaves its parameter alone and the pointer free.
#include "tests/editor_e2e/e2e_fixture.h"

#include <X11/Xlib.h>

#include <cmath>

namespace vemlor::e2e {
namespace {

using zarvo::par_main_cutoff_hz;

// The pointer in editor pixels of the editor's window.
bool pointerInEditor(const EditorSession& s, float& x, float& y)
{
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  if (!XQueryPointer(s.parent.display(), s.window(), &root, &child, &rootX, &rootY, &winX, &winY, &mask))
    return false;
  x = static_cast<float>(winX) / s.scale();
  y = static_cast<float>(winY) / s.scale();
  return true;
}

// The cutoff as the plug-in saves it, normalised.
double savedCutoff(EditorSession& s)
{
  return plugin_it::paramTable().normalized(par_main_cutoff_hz, s.chunk().param(par_main_cutoff_hz));
}

struct DragCase
{
  const char* name;
  bool morph;
  bool turns;
};

class KnobDragE2E : public EditorE2E, public ::testing::WithParamInterface<DragCase>
{};

TEST_P(KnobDragE2E, AVerticalDragTurnsTheKnobUnlessTheMorphFieldDrivesIt)
{
  const DragCase& c = GetParam();
  setMorphOf(s, c.morph);
  selectTab(0);
  expandStrip();
  const Rect knob = mainCutoffKnob();
  const double before = s.normalized(par_main_cutoff_hz);
  const double savedBefore = savedCutoff(s);
  // Up turns it up: from the upper half it is turned down instead, so it never stops at an end.
  const float step = before < 0.5 ? -4.f : 4.f;
  ASSERT_TRUE(s.input().dragBy(knob.cx(), knob.cy(), 0.f, step, 10));
  const auto turned = [&] { return (s.normalized(par_main_cutoff_hz) - before) * -step > 0.; };
  if (!c.turns)
  {
    s.settle();
    EXPECT_EQ(s.normalized(par_main_cutoff_hz), before) << "a driven knob turned";
    EXPECT_EQ(savedCutoff(s), savedBefore);
    return;
  }
  ASSERT_TRUE(s.pumpUntil(turned)) << "the drag left the cutoff at " << before;
  s.settle();
  s.screenshot("knob_dragged");
  const double after = s.normalized(par_main_cutoff_hz);
  // 40 pixels of a knob about 50 high at four heights per full turn: about a fifth of its range.
  EXPECT_GT(std::abs(after - before), 0.1);
  EXPECT_NEAR(savedCutoff(s), after, 1e-6) << "the saved state holds the dragged value";
  float px = 0.f, py = 0.f;
  ASSERT_TRUE(pointerInEditor(s, px, py));
  EXPECT_NEAR(px, knob.cx(), 1.f) << "the knob held the pointer where it was pressed";
  EXPECT_NEAR(py, knob.cy(), 1.f);

  ASSERT_TRUE(click(stripZone(kZoneUndo)));
  EXPECT_TRUE(s.pumpUntil([&] { return std::abs(s.normalized(par_main_cutoff_hz) - before) < 1e-6; }))
    << "undo left the cutoff at " << s.normalized(par_main_cutoff_hz) << ", not " << before;
  ASSERT_TRUE(click(stripZone(kZoneRedo)));
  EXPECT_TRUE(s.pumpUntil([&] { return std::abs(s.normalized(par_main_cutoff_hz) - after) < 1e-6; }))
    << "redo left the cutoff at " << s.normalized(par_main_cutoff_hz) << ", not " << after;
}

INSTANTIATE_TEST_SUITE_P(Morph, KnobDragE2E,
                         ::testing::Values(DragCase{"MorphOff", false, true}, DragCase{"MorphDriving", true, false}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vemlor::e2e
