#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "IPlugin/IPluginParameter.h"
#include "product/ui/control_value_knob_control.h"
#include "product/params/param_texts.h"
#include "product/ui/freq_knob_control.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/utils/ui/painted.h"
#include "utils/ui/WrapKnobControl.h"
#include "utils/user_tab/user_tab_geometry.h"

namespace ui_widgets_test {
namespace {

using namespace plugkit::gfx;
using plugkit::gfx::test::EditorSession;
using plugkit::gfx::test::InputDriver;
using vemlor::ui::FreqKnobControl;
using zarvo::ui::WrapKnobControl;

constexpr int kCutoff = 0;
constexpr int kAnchor = 1;
constexpr int kOther = 2;

IMouseMod With(bool alt, bool shift = false)
{
  IMouseMod m = InputDriver::Left();
  m.A = alt;
  m.S = shift;
  return m;
}

TEST(FreqKnobTest, NoteNamesAndDeviationMarks)
{
  struct Case
  {
    const char* name;
    double hz;
    const char* text;
  } cases[] = {
    {"exact A4", 440., "A4"},        {"19.6 cents above", 445., "A4+"}, {"7.9 cents below", 438., "A4-"},
    {"under one cent", 440.2, "A4"}, {"middle C", 261.6256, "C4"},      {"lowest MIDI note", 8.1758, "C-1"},
    {"high B", 3951.066, "B7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, FreqKnobControl::noteText(c.hz)) << c.name;

  EXPECT_EQ("C4", FreqKnobControl::noteName(60));
  EXPECT_EQ("A4", FreqKnobControl::noteName(69));
  EXPECT_EQ("C-1", FreqKnobControl::noteName(0));
  EXPECT_EQ("B-2", FreqKnobControl::noteName(-1));
  EXPECT_EQ("", FreqKnobControl::noteText(0.));
}

class FreqKnob : public ::testing::Test
{
protected:
  void SetUp() override
  {
    s.dlg.GetParam(kCutoff)->InitFrequency("cutoff", 1000., 20., 20000., 0.);
    s.dlg.GetParam(kAnchor)->InitBool("anchored", false);
    s.dlg.GetParam(kOther)->InitBool("other", true);
    knob = s.Attach<FreqKnobControl>(IRECT(0, 0, 80, 100), kCutoff, kAnchor, "cut", DEFAULT_STYLE);
  }
  void SetHz(double hz)
  {
    knob->SetValue(s.dlg.GetParam(kCutoff)->ToNormalized(hz));
    knob->SetDirty(false);
  }
  double Hz() const { return s.dlg.GetParam(kCutoff)->FromNormalized(knob->GetValue()); }
  bool Anchored() { return s.dlg.GetParam(kAnchor)->Value() > 0.5; }

  EditorSession s{4, 200, 200};
  FreqKnobControl* knob = nullptr;
};

TEST_F(FreqKnob, ValueTextFollowsAnchorAndDisplayMode)
{
  SetHz(445.);
  EXPECT_STRNE("A4+", knob->GetValueStr()) << "not anchored: the parameter's own text";
  s.dlg.GetParam(kAnchor)->Set(1.);
  knob->refreshValueStr();
  EXPECT_STREQ("A4+", knob->GetValueStr());
  SetHz(438.);
  EXPECT_STREQ("A4-", knob->GetValueStr());

  knob->setDisplayMode(FreqKnobControl::kDisplayParam);
  knob->refreshValueStr();
  TextString own;
  s.dlg.GetParam(kCutoff)->GetDisplay(knob->GetValue(), true, own, true);
  EXPECT_STREQ(own.Get(), knob->GetValueStr());

  knob->setDisplayMode(FreqKnobControl::kDisplayFixed);
  knob->setFixedText("morph");
  knob->refreshValueStr();
  EXPECT_STREQ("morph", knob->GetValueStr());
}

TEST_F(FreqKnob, AltClickSnapsToTheNearestNoteAndAnchors)
{
  SetHz(452.);
  s.dlg.log.clear();
  const IRECT w = knob->GetWidgetBounds();
  s.Input().Press(w.MW(), w.MH(), With(true));
  EXPECT_NEAR(440., Hz(), 1e-6);
  EXPECT_TRUE(Anchored());
  EXPECT_STREQ("A4", knob->GetValueStr());
  s.Input().Release(w.MW(), w.MH(), With(true));

  // A plain drag, wheel turn or double click each let go of the note.
  struct Undo
  {
    const char* name;
    std::function<void()> act;
  } undos[] = {
    {"drag",
     [&] {
       s.Input().Press(w.MW(), w.MH());
       s.Input().DragTo(w.MW(), w.MH() - 5.f);
       s.Input().Release(w.MW(), w.MH() - 5.f);
     }},
    {"wheel", [&] { s.Input().Wheel(w.MW(), w.MH(), 1.f); }},
    {"double click", [&] { s.Input().DoubleClick(w.MW(), w.MH()); }},
  };
  for (const Undo& u : undos)
  {
    s.dlg.GetParam(kAnchor)->Set(1.);
    SetHz(440.);
    u.act();
    EXPECT_FALSE(Anchored()) << u.name;
  }
  EXPECT_NEAR(1000., Hz(), 1e-6) << "double click returns to the default";
}

TEST_F(FreqKnob, AltDragMovesFromNoteToNote)
{
  SetHz(440.);
  const IRECT w = knob->GetWidgetBounds();
  s.Input().Press(w.MW(), w.MH(), With(true));
  for (int i = 1; i <= 10; ++i)
  {
    s.Input().DragTo(w.MW(), w.MH() - 2.f * static_cast<float>(i), With(true));
    const double n = 12. * std::log2(Hz() / 440.) + 69.;
    EXPECT_NEAR(std::round(n), n, 1e-6) << "step " << i;
  }
  EXPECT_GT(Hz(), 440.);
  EXPECT_TRUE(Anchored());
}

TEST_F(FreqKnob, WithoutAnchorParameterNoOtherParameterIsTouched)
{
  auto* free = s.Attach<FreqKnobControl>(IRECT(100, 0, 180, 100), kCutoff, -1, "cut", DEFAULT_STYLE);
  free->SetValue(s.dlg.GetParam(kCutoff)->ToNormalized(450.));
  s.dlg.log.clear();
  const IRECT w = free->GetWidgetBounds();
  s.Input().Press(w.MW(), w.MH(), With(true));
  s.Input().DragTo(w.MW(), w.MH() - 8.f);
  s.Input().Release(w.MW(), w.MH() - 8.f);
  s.Input().DoubleClick(w.MW(), w.MH());
  int sends = 0;
  for (const std::string& line : s.dlg.log)
  {
    for (const char* verb : {"send ", "begin ", "end "})
      if (line.rfind(verb, 0) == 0)
      {
        sends += line.rfind("send ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(kCutoff, std::stoi(line.substr(std::string(verb).size()))) << line;
      }
  }
  EXPECT_GT(sends, 0);
  EXPECT_EQ(0., s.dlg.GetParam(kAnchor)->Value());
}

TEST_F(FreqKnob, ShiftDragIsFortyTimesFiner)
{
  const IRECT w = knob->GetWidgetBounds();
  auto moved = [&](bool shift) {
    knob->SetValue(0.5);
    s.Input().Press(w.MW(), w.MH(), With(false, shift));
    s.Input().DragTo(w.MW(), w.MH() - 20.f, With(false, shift));
    s.Input().Release(w.MW(), w.MH() - 20.f, With(false, shift));
    return knob->GetValue() - 0.5;
  };
  const double plain = moved(false);
  const double fine = moved(true);
  ASSERT_GT(plain, 0.);
  EXPECT_NEAR(40., plain / fine, 1e-6);
}

TEST_F(FreqKnob, HighlightedValueIsFilledWiderAndRecoloured)
{
  s.dlg.GetParam(kAnchor)->Set(1.);
  SetHz(440.);
  const IColor fill(255, 95, 55, 200), text(255, 250, 250, 250);
  knob->setHighlightColors(fill, text);
  knob->setHighlighted(true);
  s.recorder.Clear();
  knob->DrawValue(s.G(), false);
  EXPECT_TRUE(Fills(s.recorder).empty()) << "highlight not enabled";

  knob->setHighlightEnabled(true);
  s.recorder.Clear();
  knob->DrawValue(s.G(), false);
  const std::vector<Fill> fills = Fills(s.recorder);
  ASSERT_EQ(1u, fills.size());
  const IRECT v = knob->GetValueBounds();
  EXPECT_EQ(fill, fills[0].color);
  EXPECT_FLOAT_EQ(v.L - 10.f, fills[0].rect.L);
  EXPECT_FLOAT_EQ(v.R + 10.f, fills[0].rect.R);
  const auto texts = Texts(s.recorder);
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ("A4", texts[0].text);
  EXPECT_EQ(text, texts[0].color);
}

TEST(ValueKnobTest, ValueTextCarriesTheUnit)
{
  EditorSession s(2, 200, 200);
  s.dlg.GetParam(0)->InitDouble("drive", 3., 0., 10., 0.1, "dB");
  s.dlg.GetParam(1)->InitEnum("mode", 1, {"soft", "hard"});
  auto* drive = s.Attach<vemlor::ui::ControlValueKnobControl>(IRECT(0, 0, 80, 100), 0, "drive", DEFAULT_STYLE);
  auto* mode = s.Attach<vemlor::ui::ControlValueKnobControl>(IRECT(100, 0, 180, 100), 1, "mode", DEFAULT_STYLE);
  drive->SetValue(0.5);
  drive->SetDirty(false);
  EXPECT_STREQ("5.0 dB", drive->GetValueStr());
  mode->SetValue(1.);
  mode->SetDirty(false);
  EXPECT_STREQ("hard", mode->GetValueStr());
  EXPECT_DOUBLE_EQ(20., drive->fineFactor());
  drive->setFineFactor(60.);
  EXPECT_DOUBLE_EQ(60., drive->fineFactor());
}

//--------------------------------------------------------------------------------------------------
IVStyle LabelSize(float size)
{
  IVStyle style;
  style.labelText.mSize = size;
  return style;
}

class WrapKnob : public ::testing::Test
{
protected:
  WrapKnobControl* Make(std::vector<std::string> names, bool wrap, float half = 10.f, float a1 = -180.f,
                        float a2 = 180.f)
  {
    auto* k =
      s.Attach<WrapKnobControl>(IRECT(40, 40, 100, 100), 0, "pos", LabelSize(10.f), std::move(names), half, a1, a2);
    k->setWrap(wrap);
    return k;
  }
  // The break-character knob as the all-controls tab makes it, without its caption.
  WrapKnobControl* Character()
  {
    auto* k = s.Attach<WrapKnobControl>(IRECT(713.8f, 20, 761.7f, 100), 0, "x", LabelSize(13.f), kCharacter, 5.f,
                                        -156.f, 156.f);
    k->setWrap(false);
    return k;
  }
  static inline const std::vector<std::string> kCharacter = {"1", "", "3", "", "5", "", "7", "", "9", "", "11"};
  // One drag event from v0 that moves the raw value by delta.
  double DragBy(WrapKnobControl* k, double v0, double delta)
  {
    k->SetValue(v0);
    k->OnMouseDown(0, 0, IMouseMod());
    const IRECT r = k->GetKnobDragBounds();
    k->OnMouseDrag(0, 0, 0, static_cast<float>(-delta * 4. * static_cast<double>(r.H())), IMouseMod());
    return k->GetValue();
  }

  EditorSession s{2, 300, 300};
};

TEST_F(WrapKnob, RestsOnEachPositionWithinItsTick)
{
  // Four names: with wrap four divisions (dead zone 10 * 4 / 360), without three (10 * 3 / 360).
  const double zw = 40. / 360., zn = 30. / 360.;
  struct Case
  {
    const char* name;
    bool wrap;
    double raw;
    double expected;
  } cases[] = {
    {"wrap: inside the first tick", true, 0.02, 0.},
    {"wrap: just past a position", true, 0.26, 0.25},
    {"wrap: between ticks", true, 0.30, 0.25 * (1. + (0.2 - zw) / (1. - 2. * zw))},
    {"wrap: before the next tick", true, 0.49, 0.5},
    {"wrap: past the end turns to the start", true, 1.05, 0.25 * ((0.2 - zw) / (1. - 2. * zw))},
    {"wrap: below the start turns to the end", true, -0.01, 1.},
    {"no wrap: between ticks", false, 0.5, (1. + (0.5 - zn) / (1. - 2. * zn)) / 3.},
    {"no wrap: clamped at the end", false, 1.3, 1.},
    {"no wrap: clamped at the start", false, -0.2, 0.},
  };
  for (const Case& c : cases)
  {
    WrapKnobControl* k = Make({"a", "b", "c", "d"}, c.wrap);
    // The dial's drag span is not a whole number of pixels: the event's float offset rounds.
    EXPECT_NEAR(c.expected, DragBy(k, 0., c.raw), 1e-6) << c.name;
  }
}

TEST_F(WrapKnob, WithoutNamesDragsAndWheelsLikeAPlainKnob)
{
  WrapKnobControl* k = Make({}, false);
  EXPECT_NEAR(0.3, DragBy(k, 0.2, 0.1), 1e-9);
  k->SetValue(0.5);
  k->OnMouseWheel(0, 0, IMouseMod(), 1.f);
  EXPECT_NEAR(0.51, k->GetValue(), 1e-9);
}

TEST_F(WrapKnob, WheelStepsThroughPositionsAndWraps)
{
  struct Case
  {
    const char* name;
    bool wrap;
    double from;
    float delta;
    double expected;
  } cases[] = {
    {"wrap: up from the last goes to the first", true, 0.75, 1.f, 0.},
    {"wrap: down from the first goes to the last", true, 0., -1.f, 0.75},
    {"wrap: up one", true, 0.25, 1.f, 0.5},
    {"no wrap: up from the last stays", false, 1., 1.f, 1.},
    {"no wrap: down from the first stays", false, 0., -1.f, 0.},
    {"no wrap: up one", false, 1. / 3., 1.f, 2. / 3.},
  };
  for (const Case& c : cases)
  {
    WrapKnobControl* k = Make({"a", "b", "c", "d"}, c.wrap);
    k->SetValue(c.from);
    k->OnMouseWheel(0, 0, IMouseMod(), c.delta);
    EXPECT_NEAR(c.expected, k->GetValue(), 1e-9) << c.name;
  }
}

TEST_F(WrapKnob, DivisionsOfOneAndTwoNamesWithoutWrap)
{
  EXPECT_EQ(1, Make({"a", "b"}, false)->divisions());
  EXPECT_EQ(1, Make({"a"}, false)->divisions());
  EXPECT_EQ(2, Make({"a", "b"}, true)->divisions());
  WrapKnobControl* two = Make({"a", "b"}, false);
  EXPECT_NEAR(1., DragBy(two, 0., 0.98), 1e-9) << "one division: the tick dead zone is 10 / 360";
}

TEST_F(WrapKnob, AnchorsStandAroundTheDialWithAlignmentByDirection)
{
  WrapKnobControl* k = Make({"bottom", "left", "top", "right"}, true);
  const IRECT w = k->GetWidgetBounds();
  const float R = k->GetRadius() + 0.35f * 10.f;
  struct Expect
  {
    float dx, dy;
    int h, v;
  } expected[] = {
    {0.f, R, 1, 0},  // -180: centred, text below the anchor
    {-R, 0.f, 2, 1}, // -90: text ends at the anchor
    {0.f, -R, 1, 2}, // 0: centred, text above
    {R, 0.f, 0, 1},  // 90: text starts at the anchor
  };
  ASSERT_EQ(4u, k->anchors().size());
  for (size_t i = 0; i < 4; ++i)
  {
    const auto& a = k->anchors()[i];
    EXPECT_NEAR(w.MW() + expected[i].dx, a.x, 1e-3) << i;
    EXPECT_NEAR(w.MH() + expected[i].dy, a.y, 1e-3) << i;
    EXPECT_EQ(expected[i].h, a.hAlign) << i;
    EXPECT_EQ(expected[i].v, a.vAlign) << i;
  }
  // A diagonal name (45 degrees) sits beside the dial, vertically centred: cos 45 is not above 0.5...
  WrapKnobControl* eight = Make({"0", "1", "2", "3", "4", "5", "6", "7"}, true, 5.f, 0.f, 360.f);
  EXPECT_EQ(0, eight->anchors()[1].hAlign);
  EXPECT_EQ(2, eight->anchors()[1].vAlign) << "cos 45 = 0.707 > 0.5: text above the anchor";
}

TEST_F(WrapKnob, ConstructionWidensForTheNamesAndRotationTurnsTheDial)
{
  WrapKnobControl* k = Make({"ab", "abcd"}, true);
  // s = 10, L = 4: 0.62 * 10 * 4 + 0.45 * 10 = 29.3 on each side, 14.5 above and below.
  EXPECT_NEAR(40.f - 29.3f, k->GetRECT().L, 1e-4);
  EXPECT_NEAR(100.f + 29.3f, k->GetRECT().R, 1e-4);
  EXPECT_NEAR(40.f - 14.5f, k->GetRECT().T, 1e-4);
  // The dial fills the cell it was made for, and only the dial takes the mouse.
  EXPECT_EQ(IRECT(40, 40, 100, 100), k->GetWidgetBounds());
  EXPECT_FLOAT_EQ(29.f, k->GetRadius());
  EXPECT_EQ(k->GetWidgetBounds(), k->GetTargetRECT()) << "names take no clicks";
  EXPECT_FALSE(k->GetStyle().showLabel);
  EXPECT_FALSE(k->GetStyle().showValue);

  k->setRotation(120.f);
  EXPECT_FLOAT_EQ(-60.f, k->startAngle());
  EXPECT_FLOAT_EQ(300.f, k->endAngle());
  EXPECT_NEAR(70.f + (29.f + 3.5f) * std::sin(-60.f * 3.14159265f / 180.f), k->anchors()[0].x, 1e-3);
  // Every name lies in the control's rectangle, which is what a redraw of the control covers.
  for (const IRECT& box : k->nameBoxes())
  {
    EXPECT_TRUE(k->GetRECT().Contains(box));
  }
}

// A name that would run into the caption, or into a text the knob is told to keep clear of, moves
// beside what is there; the others keep their places around the dial.
TEST_F(WrapKnob, CrowdedNamesMoveBesideTheCaptionOrUnderTheCell)
{
  const std::vector<std::string>& character = kCharacter;
  auto* k = Character();
  const std::vector<IRECT> around = k->nameBoxes();
  k->setSideLabel("b char");
  const IRECT caption = k->captionTextBox();
  // The caption spans the control above the dial: from the cell's top to the dial's top.
  EXPECT_EQ(IRECT(k->GetRECT().L, 20.f, k->GetRECT().R, 60.f - k->GetRadius()), k->captionRect());
  const std::vector<IRECT>& boxes = k->nameBoxes();
  for (size_t i = 0; i < character.size(); ++i)
  {
    if (character[i].empty())
      continue;
    SCOPED_TRACE(character[i]);
    EXPECT_FALSE(boxes[i].Intersects(caption));
    EXPECT_TRUE(k->GetRECT().Contains(boxes[i]));
    const bool moved = character[i] == "5" || character[i] == "7";
    EXPECT_EQ(moved, boxes[i] != around[i]);
    if (moved)
    {
      EXPECT_FLOAT_EQ(caption.MH(), boxes[i].MH()) << "on the caption's line";
      EXPECT_TRUE(character[i] == "5" ? boxes[i].R < caption.L : boxes[i].L > caption.R);
    }
  }

  // A neighbour's dial and value beside each of the two upper names: no room beside the caption
  // either, so they go to the line a little under the cell, beside the lowest name, which stays.
  auto* sat = s.Attach<WrapKnobControl>(IRECT(576, 100, 624, 180), 0, "x", LabelSize(16.f),
                                        std::vector<std::string>{"TANH", "ASINH", "TASSYM"});
  sat->setRotation(120.f);
  sat->setSideLabel("d var");
  const std::vector<IRECT> placed = sat->nameBoxes();
  sat->setKeepClear({IRECT(500, 50, 562, 140), IRECT(638, 50, 700, 140)});
  const std::vector<IRECT>& moved = sat->nameBoxes();
  EXPECT_EQ(placed[2], moved[2]);
  for (size_t i = 0; i < 2; ++i)
  {
    EXPECT_FLOAT_EQ(180.f + zarvo::ui::kMinNameGapPx, moved[i].T) << i;
    EXPECT_TRUE(sat->GetRECT().Contains(moved[i])) << i;
    EXPECT_FALSE(moved[i].Intersects(moved[2])) << i;
  }
  EXPECT_LT(moved[0].R, moved[2].L);
  EXPECT_GT(moved[1].L, moved[2].R);
  // A fitted knob's names stay inside its cell and never move for a neighbour.
  sat->fitToKnobRect();
  const std::vector<IRECT> fittedBoxes = sat->nameBoxes();
  sat->setKeepClear({IRECT(0, 0, 1000, 1000)});
  EXPECT_EQ(fittedBoxes, sat->nameBoxes());
}

// A neighbour that comes right up to a side name: the name moves nearer the dial in the direction of its
// tick, just far enough to keep a visible gap, and stays off the ticks; the other names keep their places.
TEST_F(WrapKnob, ASideNameCrowdedByANeighbourMovesNearerItsDial)
{
  const std::vector<std::string>& character = kCharacter;
  auto* k = Character();
  const std::vector<IRECT> around = k->nameBoxes();
  const std::vector<WrapKnobControl::Anchor> anchors = k->anchors();
  const size_t nine = 8;
  // A selector whose left edge is a pixel right of where "9" ends: too near to see a gap.
  const IRECT neighbour(around[nine].R + 1.f, 20.f, 850.f, 73.f);
  k->setKeepClear({neighbour});
  const IRECT& box = k->nameBoxes()[nine];
  EXPECT_GE(neighbour.L - box.R, zarvo::ui::kMinNameGapPx - 1e-3f);
  EXPECT_LT(neighbour.L - box.R, zarvo::ui::kMinNameGapPx + 0.3f) << "no nearer than it needs";
  const float cx = k->GetWidgetBounds().MW();
  const float cy = k->GetWidgetBounds().MH();
  const auto& before = anchors[nine];
  const auto& after = k->anchors()[nine];
  EXPECT_LT(after.x - cx, before.x - cx);
  // On the same ray from the centre.
  EXPECT_NEAR((after.x - cx) * (before.y - cy), (after.y - cy) * (before.x - cx), 1e-2f);
  EXPECT_GE(box.L - cx, k->GetRadius() + 2.f + 1.f) << "a pixel off the ticks' outer edge";
  for (size_t i = 0; i < character.size(); ++i)
  {
    if (i != nine)
    {
      EXPECT_EQ(around[i], k->nameBoxes()[i]) << character[i];
    }
  }
}

TEST_F(WrapKnob, FittedFactoryShrinksTheDialIntoItsCell)
{
  const IRECT cell(0, 0, 120, 110);
  WrapKnobControl::Factory factory = [](const IRECT& r) -> IControl* {
    return new WrapKnobControl(r, 0, "b char", LabelSize(13.f), {"1", "", "11"}, 5.f, -156.f, 156.f);
  };
  IControl* c = WrapKnobControl::fitted(factory)(cell);
  auto* k = dynamic_cast<WrapKnobControl*>(c);
  ASSERT_NE(nullptr, k);
  EXPECT_TRUE(k->isFitted());
  EXPECT_EQ(cell, k->GetRECT());
  EXPECT_EQ(cell, k->GetTargetRECT());
  s.G().AttachControl(k);
  // Room enough: the names stand around the dial at their full size, the dial centred across the cell.
  EXPECT_FLOAT_EQ(13.f, k->drawnNameSize());
  EXPECT_FLOAT_EQ(cell.MW(), k->GetWidgetBounds().MW());
  EXPECT_FLOAT_EQ(k->knobWidth(), k->GetWidgetBounds().W());
  EXPECT_EQ(k->GetWidgetBounds(), k->GetTargetRECT());
  EXPECT_NEAR(k->GetRadius() + 0.6f * 13.f,
              std::hypot(k->anchors()[0].x - k->GetWidgetBounds().MW(), k->anchors()[0].y - k->GetWidgetBounds().MH()),
              1e-3);
  EXPECT_TRUE(cell.Contains(k->nameBoxes()[0]));

  // A tiny cell is all dial: the names, and a value row that would leave too little of it, give way.
  // Its ticks (4 wide on a track of 2) reach a pixel past the dial, and keep a pixel from the cell's edge.
  IControl* tiny = WrapKnobControl::fitted(factory)(IRECT(0, 0, 20, 20));
  EXPECT_FALSE(static_cast<WrapKnobControl*>(tiny)->namesShown());
  EXPECT_FLOAT_EQ(16.f, static_cast<WrapKnobControl*>(tiny)->knobWidth());
  EXPECT_FLOAT_EQ(16.f, static_cast<WrapKnobControl*>(tiny)->knobHeight());
  delete tiny;
  IControl* plain = WrapKnobControl::fitted([](const IRECT& r) -> IControl* {
    return new vemlor::ui::ControlValueKnobControl(r, 0, "x", DEFAULT_STYLE);
  })(IRECT(0, 0, 50, 50));
  EXPECT_EQ(IRECT(0, 0, 50, 50), plain->GetRECT());
  delete plain;
  EXPECT_EQ(nullptr, WrapKnobControl::fitted(nullptr)(cell));
}

// The smallest cell the user tab gives: 64 columns, one of them an eighth as wide, in edit mode (the
// add-column strip taken off), holding 32 controls.
IRECT SmallestUserTabCell()
{
  using zarvo::ui::UserTabGeometry;
  std::vector<UserTabGeometry::Slot> slots(zarvo::ui::UserTabLayout::kMaxSlots, UserTabGeometry::Slot{0});
  slots[0] = {-9};
  for (size_t i = 0; i < zarvo::ui::UserTabLayout::kMaxSlotEntries - 1; ++i)
    slots[0].push_back(0);
  const IRECT column = UserTabGeometry::columnRects(slots, IRECT(152, 20, 910, 180), 50.f + 18.f)[0];
  return UserTabGeometry::cells(slots[0], column, [](int) { return std::optional<float>(0.33f); })[0].rect;
}

// In every cell the user tab can give, a fitted named-position knob keeps a dial about as large as a
// plain knob's in the same cell; its names, at a legible size or left out, lie inside the cell, clear
// of the caption and of each other; and with the names left out the position is still told.
TEST_F(WrapKnob, FittedKnobsStayUsableDownToTheSmallestUserTabCell)
{
  struct Knob
  {
    const char* name;
    float size;
    std::vector<std::string> names;
    float a1, a2, rotation;
    bool wrap;
    double min, max;
    std::function<std::string(double)> text; // the parameter's own text, its number when null
    double between;                          // a value between two named positions
  };
  const Knob knobs[] = {
    {"drive var",
     16.f,
     {"TANH", "ASINH", "TASSYM"},
     -180.f,
     180.f,
     120.f,
     true,
     0.,
     3.,
     zarvo::params::saturationText,
     2.6},
    {"b char",
     13.f,
     {"1", "", "3", "", "5", "", "7", "", "9", "", "11"},
     -156.f,
     156.f,
     0.f,
     false,
     1.,
     11.,
     nullptr,
     10.5},
    {"four names", 16.f, {"a", "b", "c", "d"}, -180.f, 180.f, 0.f, true, 0., 1., nullptr, 0.6},
  };
  struct Cell
  {
    const char* name;
    IRECT rect;
  };
  const Cell cells[] = {
    {"a full column of six", IRECT(0, 0, 126, 160)},
    {"a full column just under 149", IRECT(0, 0, 148, 160)},
    {"a wide full column", IRECT(0, 0, 380, 160)},
    {"a column of two", IRECT(0, 0, 100, 79)},
    {"a column of three", IRECT(0, 0, 100, 52)},
    {"a narrow column of three", IRECT(0, 0, 47, 52)},
    {"wide and short", IRECT(0, 0, 300, 30)},
    {"tall and narrow", IRECT(0, 0, 30, 160)},
    {"eight columns of eight", IRECT(0, 0, 94, 18)},
    {"the smallest user tab cell", SmallestUserTabCell()},
    {"nine columns in edit mode", IRECT(0, 0, 76.6f, 160)},
    {"a quarter column of two", IRECT(0, 0, 24.9f, 79)},
    {"an eighth column of two", IRECT(0, 0, 12.4f, 79)},
  };
  IVStyle plainStyle = DEFAULT_STYLE;
  plainStyle.labelText.mSize = 16.f;
  plainStyle.valueText.mSize = 16.f;
  plainStyle.widgetFrac = 1.f;
  for (const Cell& cell : cells)
  {
    auto* plain = s.Attach<vemlor::ui::ControlValueKnobControl>(cell.rect, 0, "mix", plainStyle);
    const float plainSide = std::max(0.f, std::min(plain->GetWidgetBounds().W(), plain->GetWidgetBounds().H()));
    for (const Knob& knob : knobs)
    {
      SCOPED_TRACE(std::string(knob.name) + " in " + cell.name);
      s.dlg.GetParam(0)->InitDouble("knob", knob.min, knob.min, knob.max, 0.001, "", 0, "",
                                    plugkit::IParam::ShapeLinear(), plugkit::IParam::kUnitCustom,
                                    knob.text ? zarvo::params::makeDisplayFunc(knob.text) : nullptr);
      IVStyle style = plainStyle;
      style.labelText.mSize = knob.size;
      WrapKnobControl::Factory factory = [&](const IRECT& r) -> IControl* {
        auto* k = new WrapKnobControl(r, 0, knob.name, style, knob.names, 5.f, knob.a1, knob.a2);
        k->setRotation(knob.rotation);
        k->setWrap(knob.wrap);
        k->setSideLabel(knob.name);
        return k;
      };
      auto* k = static_cast<WrapKnobControl*>(WrapKnobControl::fitted(factory)(cell.rect));
      s.G().AttachControl(k);
      EXPECT_EQ(cell.rect, k->GetRECT());
      const IRECT dial = k->GetWidgetBounds();
      const float side = std::min(dial.W(), dial.H());
      // Close to a plain knob's: less at most the pixel its ticks keep clear of each text row, and a
      // share of a large dial for the names.
      const float clearance = 4.f + 1e-3f;
      EXPECT_GE(side + clearance, std::min(plainSide, 40.f)) << "a dial as usable as a plain knob's";
      EXPECT_GE(side + clearance, 0.7f * plainSide);
      EXPECT_TRUE(cell.rect.Contains(dial));

      const IRECT caption = k->captionTextBox();
      if (k->fit().captionSize > 0.f)
      {
        EXPECT_GE(k->fit().captionSize, 9.f);
        EXPECT_TRUE(cell.rect.Contains(caption));
        EXPECT_FALSE(caption.Intersects(dial));
      }
      const std::vector<IRECT>& boxes = k->nameBoxes();
      for (size_t i = 0; i < boxes.size(); ++i)
      {
        if (knob.names[i].empty() || !k->namesShown())
        {
          EXPECT_TRUE(boxes[i].Empty());
          continue;
        }
        SCOPED_TRACE(knob.names[i]);
        EXPECT_GE(k->drawnNameSize(), 9.f) << "legible";
        EXPECT_NEAR(boxes[i].H(), k->drawnNameSize(), 1e-3f);
        EXPECT_TRUE(cell.rect.Contains(boxes[i]));
        EXPECT_FALSE(boxes[i].Intersects(caption));
        for (size_t j = i + 1; j < boxes.size(); ++j)
        {
          EXPECT_FALSE(boxes[i].Intersects(boxes[j])) << knob.names[j];
        }
      }
      if (!k->namesShown())
      {
        const bool valueRow =
          k->fit().valueSize >= 9.f && cell.rect.Contains(k->fit().valueRow) && !k->fit().valueRow.Intersects(dial);
        EXPECT_TRUE(valueRow || std::string(k->hoveredTooltip()).find(k->positionText()) != std::string::npos)
          << "the position is told";
        EXPECT_FALSE(k->positionText().empty());
      }
      // What is drawn stays in the cell, on a named position and between two: every text and the dial.
      // A row's text is drawn centred in it at its size.
      for (const double value : {knob.min, knob.between})
      {
        SCOPED_TRACE(value);
        k->SetValue(s.dlg.GetParam(0)->ToNormalized(value));
        s.recorder.Clear();
        k->Draw(s.G());
        for (const DrawCall& call : Texts(s.recorder))
        {
          IRECT extent;
          const float width = s.G().MeasureText(IText(call.fontSize, call.color), call.text.c_str(), extent);
          EXPECT_TRUE(call.rect.Empty() || cell.rect.Contains(call.rect.GetCentredInside(width, call.fontSize)))
            << call.text << " at " << call.fontSize;
          EXPECT_GE(call.fontSize, 9.f) << call.text;
        }
        if (!k->namesShown())
        {
          const bool inFull = k->valueRowText().text == k->positionText();
          EXPECT_TRUE(inFull || std::string(k->hoveredTooltip()).find(k->positionText()) != std::string::npos)
            << "the position is told: " << k->positionText();
        }
      }
      s.G().RemoveControl(k);
    }
    s.G().RemoveControl(plain);
  }
}

// A fitted knob whose names are left out tells its position in the value row; off a named position its
// number shortens like any other: to fewer decimals where the value has them, never to one digit that
// another value would also round to.
TEST_F(WrapKnob, AFittedKnobsNumberShortensLikeAnyOtherNumber)
{
  s.dlg.GetParam(0)->InitDouble("break char", 1., 1., 11., 0.001);
  const IRECT quarter(0, 0, 24.9f, 79);
  const IRECT eighth(0, 0, 12.4f, 79);
  struct Case
  {
    const char* name;
    IRECT cell;
    double value;
    const char* shown;
  } cases[] = {
    {"quarter, an unnamed position", quarter, 2., "2.00"},
    {"quarter, a named position", quarter, 3., "3"},
    {"quarter, another unnamed one", quarter, 10., "10.0"},
    {"quarter, half way", quarter, 1.5, "1.50"},
    {"quarter, half way past ten", quarter, 10.5, "10.5"},
    {"eighth, an unnamed position", eighth, 2., "2"},
    {"eighth, another", eighth, 8., "8"},
    {"eighth, ten", eighth, 10., "10"},
    {"eighth, half way: no one digit that 2 would also show", eighth, 1.5, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    WrapKnobControl::Factory factory = [&](const IRECT& r) -> IControl* {
      auto* k = new WrapKnobControl(r, 0, "b char", LabelSize(13.f), kCharacter, 5.f, -156.f, 156.f);
      k->setWrap(false);
      k->setSideLabel("b char");
      return k;
    };
    auto* k = static_cast<WrapKnobControl*>(WrapKnobControl::fitted(factory)(c.cell));
    s.G().AttachControl(k);
    ASSERT_FALSE(k->namesShown());
    k->SetValue(s.dlg.GetParam(0)->ToNormalized(c.value));
    EXPECT_EQ(k->valueRowText().text, c.shown);
    if (std::string(c.shown).empty())
    {
      EXPECT_NE(std::string(k->hoveredTooltip()).find(k->positionText()), std::string::npos) << "the hover help tells";
    }
    s.G().RemoveControl(k);
  }
}

// A value row takes the fullest text that fits at a legible size, as large as the row allows.
TEST(WrapKnobRowText, TheFullestTextThatFitsAtALegibleSize)
{
  const std::vector<std::string> texts = {"TASSYM>TANH 60%", "TASSYM>TANH", "TANH"};
  const zarvo::ui::RowText wide = zarvo::ui::fitRowText(texts, 16.f, 200.f);
  EXPECT_EQ(wide.text, "TASSYM>TANH 60%");
  EXPECT_FLOAT_EQ(wide.size, 16.f);
  const zarvo::ui::RowText narrow = zarvo::ui::fitRowText(texts, 16.f, 76.f);
  EXPECT_EQ(narrow.text, "TASSYM>TANH");
  EXPECT_NEAR(narrow.size, 76.f / (0.62f * 11.f), 1e-3f);
  EXPECT_EQ(zarvo::ui::fitRowText(texts, 16.f, 20.f).text, "");
}

TEST_F(WrapKnob, DrawsTicksNamesAndSideLabelButNoValueArc)
{
  WrapKnobControl* k = Make({"a", "", "c"}, false, 8.f, -120.f, 120.f);
  k->setSideLabel("d var");
  s.recorder.Clear();
  k->Draw(s.G());
  std::vector<std::vector<float>> arcs;
  for (const DrawCall& c : s.recorder.Only("PathArc"))
    if (std::abs(c.args[4] - c.args[3] - 16.f) < 1e-3)
      arcs.push_back(c.args);
  ASSERT_EQ(3u, arcs.size()) << s.recorder.Dump();
  EXPECT_NEAR(-128.f, arcs[0][3], 1e-3);
  EXPECT_NEAR(-8.f, arcs[1][3], 1e-3);
  EXPECT_NEAR(112.f, arcs[2][3], 1e-3);
  const std::vector<std::string> texts = TextStrings(s.recorder);
  EXPECT_EQ((std::vector<std::string>{"a", "c", "d var"}), texts);
  const DrawCall side = Texts(s.recorder).back();
  // Across the control, from the dial's top to its circle's top.
  const IRECT w = k->GetWidgetBounds();
  EXPECT_FLOAT_EQ(k->GetRECT().L, side.rect.L);
  EXPECT_FLOAT_EQ(k->GetRECT().R, side.rect.R);
  EXPECT_FLOAT_EQ(w.T, side.rect.T);
  EXPECT_FLOAT_EQ(w.MH() - k->GetRadius(), side.rect.B);
}

} // namespace
} // namespace ui_widgets_test
