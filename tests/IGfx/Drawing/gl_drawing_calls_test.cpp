// The drawing calls and layer operations no control of the product makes, each drawn by the NanoVG
// backend into a cell of its own at draw scales 1 and 2, and read back where the call must (and must
// not) have painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IGfx/ILayer.h"
#include "IGfx/IMatrix.h"
#include "tests/IGfx/Drawing/two_frame_png.h"
#include "tests/gfx_harness/fake_delegate.h"
#include "tests/support/gl_required.h"
#include "tests/support/offscreen_gfx.h"

using namespace gfx_gl_test;
using plugkit::gfx::test::FakeDelegate;

namespace {

constexpr float kCell = 60.f;
constexpr int kColumns = 6;
const IColor kPaper = COLOR_WHITE;

// A point of a cell, from the cell's top left, and what must be there: the colour drawn or the paper.
// With a size it is an area: ink somewhere in it, or paper all over it.
struct Probe
{
  float x, y;
  IColor want;
  float w = 0.f, h = 0.f;
};

struct CallCase
{
  const char* name;
  // Draws into the cell r (the cell's whole rectangle), with the bitmap of two frames to hand.
  std::function<void(IGfx&, const IRECT& r, const IBitmap& bitmap)> draw;
  std::vector<Probe> probes;
};

// A 20 x 20 layer at (x, y): its left half red, its right half blue.
ILayerPtr HalvesLayer(IGfx& g, float x, float y)
{
  g.StartLayer(nullptr, IRECT(x, y, x + 20.f, y + 20.f));
  g.FillRect(COLOR_RED, IRECT(x, y, x + 10.f, y + 20.f));
  g.FillRect(COLOR_BLUE, IRECT(x + 10.f, y, x + 20.f, y + 20.f));
  return g.EndLayer();
}

const std::vector<CallCase>& Cases()
{
  static const std::vector<CallCase> cases = {
    {"DrawConvexPolygon outlines the polygon and leaves it open inside",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       float x[] = {r.L + 10.f, r.L + 50.f, r.L + 50.f, r.L + 10.f};
       float y[] = {r.T + 10.f, r.T + 10.f, r.T + 50.f, r.T + 50.f};
       g.DrawConvexPolygon(COLOR_RED, x, y, 4, nullptr, 2.f);
     },
     {{30.f, 10.f, COLOR_RED}, {50.f, 30.f, COLOR_RED}, {10.f, 40.f, COLOR_RED}, {30.f, 30.f, kPaper}}},
    {"FillConvexPolygon fills a diamond and nothing beside its corners",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       float x[] = {r.L + 30.f, r.L + 50.f, r.L + 30.f, r.L + 10.f};
       float y[] = {r.T + 10.f, r.T + 30.f, r.T + 50.f, r.T + 30.f};
       g.FillConvexPolygon(COLOR_BLUE, x, y, 4);
     },
     {{30.f, 30.f, COLOR_BLUE}, {20.f, 30.f, COLOR_BLUE}, {13.f, 13.f, kPaper}, {47.f, 47.f, kPaper}}},
    {"DrawPoint fills the one unit square right of and below the point",
     [](IGfx& g, const IRECT& r, const IBitmap&) { g.DrawPoint(COLOR_BLACK, r.L + 20.f, r.T + 20.f); },
     {{20.5f, 20.5f, COLOR_BLACK}, {21.5f, 20.5f, kPaper}, {20.5f, 21.5f, kPaper}, {19.5f, 19.5f, kPaper}}},
    {"DrawVerticalLine across a rectangle lies at its left plus the truncated fraction of its width",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       g.DrawVerticalLine(COLOR_RED, IRECT(r.L + 10.f, r.T + 10.f, r.L + 25.f, r.T + 50.f), 0.5f, nullptr, 2.f);
     },
     // At x = 17 (7.5 truncated), 2 wide: 16 to 18, so the pixel from 16 is wholly inked.
     {{16.2f, 30.f, COLOR_RED}, {17.f, 12.f, COLOR_RED}, {20.f, 30.f, kPaper}, {17.f, 55.f, kPaper}}},
    {"DrawHorizontalLine across a rectangle lies up from its bottom by the fraction of its height",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       g.DrawHorizontalLine(COLOR_RED, IRECT(r.L + 10.f, r.T + 10.f, r.L + 50.f, r.T + 50.f), 0.25f, nullptr, 2.f);
     },
     {{30.f, 40.f, COLOR_RED}, {12.f, 40.f, COLOR_RED}, {30.f, 30.f, kPaper}, {30.f, 20.f, kPaper}}},
    {"DrawVerticalLine between two heights",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       g.DrawVerticalLine(COLOR_GREEN, r.L + 30.f, r.T + 20.f, r.T + 40.f, nullptr, 2.f);
     },
     {{30.f, 30.f, COLOR_GREEN}, {30.f, 15.f, kPaper}, {30.f, 45.f, kPaper}, {35.f, 30.f, kPaper}}},
    {"DrawHorizontalLine between two places",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       g.DrawHorizontalLine(COLOR_GREEN, r.T + 30.f, r.L + 20.f, r.L + 40.f, nullptr, 2.f);
     },
     {{30.f, 30.f, COLOR_GREEN}, {15.f, 30.f, kPaper}, {45.f, 30.f, kPaper}, {30.f, 35.f, kPaper}}},
    {"DrawDottedLine alternates dashes and gaps of the dash length",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       g.DrawDottedLine(COLOR_BLACK, r.L + 5.f, r.T + 30.f, r.L + 55.f, r.T + 30.f, nullptr, 2.f, 10.f);
     },
     // Five segments of 10: the dashes are the first and the third; the fifth stays empty.
     {{10.f, 30.f, COLOR_BLACK},
      {20.f, 30.f, kPaper},
      {30.f, 30.f, COLOR_BLACK},
      {40.f, 30.f, kPaper},
      {50.f, 30.f, kPaper}}},
    {"DrawDottedRect dashes every side",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       g.DrawDottedRect(COLOR_BLACK, IRECT(r.L + 10.f, r.T + 10.f, r.L + 50.f, r.T + 50.f), nullptr, 2.f, 10.f);
     },
     {{15.f, 10.f, COLOR_BLACK},
      {25.f, 10.f, kPaper},
      {50.f, 15.f, COLOR_BLACK},
      {50.f, 25.f, kPaper},
      {30.f, 30.f, kPaper}}},
    {"FillEllipse turned by 45 degrees lies along the falling diagonal",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       // 25 along its first axis, 6 across; a positive angle turns clockwise on screen.
       g.FillEllipse(COLOR_BLUE, r.L + 30.f, r.T + 30.f, 25.f, 6.f, 45.f);
     },
     // Along the axis at 20 from the centre, both ways; on the other diagonal and on the unturned
     // axes at the same distance, paper.
     {{44.f, 44.f, COLOR_BLUE},
      {16.f, 16.f, COLOR_BLUE},
      {30.f, 30.f, COLOR_BLUE},
      {44.f, 16.f, kPaper},
      {16.f, 44.f, kPaper},
      {50.f, 30.f, kPaper},
      {30.f, 50.f, kPaper}}},
    {"DrawEllipse turned by 45 degrees outlines the turned shape only",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       g.DrawEllipse(COLOR_RED, r.L + 30.f, r.T + 30.f, 25.f, 6.f, 45.f, nullptr, 2.f);
     },
     // Ink at both ends of its long axis (17.7 along each diagonal) and of its short one (4.2 along the
     // other); none inside, and none where the unturned outline would end.
     {{46.f, 46.f, COLOR_RED, 3.f, 3.f},
      {11.f, 11.f, COLOR_RED, 3.f, 3.f},
      {24.f, 33.f, COLOR_RED, 3.f, 3.f},
      {30.f, 30.f, kPaper},
      {36.f, 36.f, kPaper},
      {53.f, 28.f, kPaper, 4.f, 4.f},
      {3.f, 28.f, kPaper, 4.f, 4.f}}},
    {"PathQuadraticBezierTo bends the path toward its control point",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       // From the bottom left over a control point high above to the bottom right: the apex lies at the
       // cell's top + 10, half way to the control point.
       g.PathClear();
       g.PathMoveTo(r.L + 10.f, r.T + 50.f);
       g.PathQuadraticBezierTo(r.L + 30.f, r.T - 30.f, r.L + 50.f, r.T + 50.f);
       g.PathClose();
       g.PathFill(COLOR_ORANGE);
     },
     {{30.f, 12.f, COLOR_ORANGE}, {30.f, 45.f, COLOR_ORANGE}, {30.f, 8.f, kPaper}, {13.f, 20.f, kPaper}}},
    {"PathTransformSkew slants a square: its bottom row moves right by its height",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       g.PathTransformTranslate(r.L + 10.f, r.T + 10.f);
       g.PathTransformSkew(45.f, 0.f);
       g.FillRect(COLOR_RED, IRECT(0.f, 0.f, 20.f, 20.f));
       g.PathTransformReset();
     },
     {{12.f, 11.f, COLOR_RED}, {35.f, 28.f, COLOR_RED}, {14.f, 28.f, kPaper}, {35.f, 12.f, kPaper}}},
    {"PathTransformMatrix acts on the path before the transform already current",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       g.PathTransformTranslate(r.L + 10.f, r.T + 10.f);
       // Twice as wide, and 5 down: the square of 10 lands at (10, 15) to (30, 25) of the cell.
       g.PathTransformMatrix(IMatrix(2., 0., 0., 1., 0., 5.));
       g.FillRect(COLOR_BLUE, IRECT(0.f, 0.f, 10.f, 10.f));
       g.PathTransformReset();
     },
     {{28.f, 20.f, COLOR_BLUE}, {12.f, 24.f, COLOR_BLUE}, {12.f, 12.f, kPaper}, {35.f, 20.f, kPaper}}},
    {"DrawMultiLineText breaks a text that does not fit into rows inside its box",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       const IText text(20.f, COLOR_BLACK, "Roboto-Regular", EAlign::Near, EVAlign::Top);
       IRECT box(r.L + 5.f, r.T + 5.f, r.L + 55.f, r.T + 55.f);
       g.DrawMultiLineText(text, "HH HH", box);
     },
     // One "HH" a row: ink in the first row's band and in the second's, none below them or right of the box.
     {{5.f, 5.f, COLOR_BLACK, 50.f, 20.f},
      {5.f, 29.f, COLOR_BLACK, 50.f, 20.f},
      {5.f, 53.f, kPaper, 50.f, 6.f},
      {56.f, 5.f, kPaper, 3.f, 50.f}}},
    {"DrawFittedBitmap stretches the whole bitmap, all its frames, over the bounds",
     [](IGfx& g, const IRECT& r, const IBitmap& bitmap) {
       g.DrawFittedBitmap(bitmap, IRECT(r.L + 10.f, r.T + 10.f, r.L + 50.f, r.T + 30.f));
     },
     {{12.f, 12.f, COLOR_RED},
      {48.f, 18.f, COLOR_RED},
      {12.f, 22.f, COLOR_BLUE},
      {48.f, 28.f, COLOR_BLUE},
      {30.f, 35.f, kPaper}}},
    {"ResumeLayer adds what is drawn next to the layer's content",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       g.StartLayer(nullptr, IRECT(r.L + 10.f, r.T + 10.f, r.L + 50.f, r.T + 50.f));
       g.FillRect(COLOR_RED, IRECT(r.L + 10.f, r.T + 10.f, r.L + 30.f, r.T + 50.f));
       ILayerPtr layer = g.EndLayer();
       g.ResumeLayer(layer);
       EXPECT_EQ(layer, nullptr) << "the context holds the layer while it is resumed";
       g.FillRect(COLOR_BLUE, IRECT(r.L + 30.f, r.T + 10.f, r.L + 50.f, r.T + 50.f));
       layer = g.EndLayer();
       g.DrawLayer(layer);
     },
     {{15.f, 30.f, COLOR_RED}, {45.f, 30.f, COLOR_BLUE}, {5.f, 30.f, kPaper}, {55.f, 30.f, kPaper}}},
    {"DrawFittedLayer stretches the layer over the bounds under the current transform",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       const ILayerPtr layer = HalvesLayer(g, r.L, r.T);
       // The layer's own place is left blank: only the fitted copy, 40 wide and 10 high, is drawn.
       g.PathTransformTranslate(0.f, 10.f);
       g.DrawFittedLayer(layer, IRECT(r.L + 10.f, r.T + 30.f, r.L + 50.f, r.T + 40.f));
       g.PathTransformReset();
     },
     {{12.f, 45.f, COLOR_RED},
      {28.f, 45.f, COLOR_RED},
      {32.f, 45.f, COLOR_BLUE},
      {48.f, 48.f, COLOR_BLUE},
      {30.f, 35.f, kPaper},
      {5.f, 10.f, kPaper}}},
    {"DrawRotatedLayer turns the layer clockwise about its centre wherever the transform is",
     [](IGfx& g, const IRECT& r, const IBitmap&) {
       const ILayerPtr layer = HalvesLayer(g, r.L + 20.f, r.T + 20.f);
       g.PathTransformTranslate(7.f, 7.f);
       // The red left half turns to the top, the blue right half to the bottom.
       g.DrawRotatedLayer(layer, 90.);
       g.PathTransformReset();
     },
     {{30.f, 22.f, COLOR_RED},
      {22.f, 28.f, COLOR_RED},
      {30.f, 38.f, COLOR_BLUE},
      {38.f, 32.f, COLOR_BLUE},
      {30.f, 45.f, kPaper}}},
  };
  return cases;
}

bool Near(const RGBA& p, const IColor& want, int tol)
{
  return std::abs(p.r - want.R) <= tol && std::abs(p.g - want.G) <= tol && std::abs(p.b - want.B) <= tol;
}

class GLDrawingCalls : public ::testing::TestWithParam<float>
{};

TEST_P(GLDrawingCalls, EachCallPaintsWhereAndWhatItsDefinitionSays)
{
  const float scale = GetParam();
  OffscreenGL gl;
  SKIP_OR_FAIL_WITHOUT_GL(gl);
  FakeDelegate delegate{0};
  const int rows = (static_cast<int>(Cases().size()) + kColumns - 1) / kColumns;
  OffscreenGfx gfx(delegate, gl, static_cast<int>(kCell) * kColumns, static_cast<int>(kCell) * rows, scale);
  ASSERT_TRUE(gfx.LoadFont("Roboto-Regular", (std::string(VEMLOR_ROBOTO_DIR) + "/Roboto-Regular.ttf").c_str()));
  const std::vector<unsigned char> png = TwoFramePNG(20, 40);
  const IBitmap bitmap = gfx.LoadBitmap("two_frames.png", png.data(), static_cast<int>(png.size()), 2);
  ASSERT_TRUE(bitmap.IsValid());
  gfx.AttachControl(new LambdaControl(gfx.GetBounds(), [](IGfx& g, const IRECT& r) { g.FillRect(kPaper, r); }));
  auto cellOf = [](size_t i) {
    const float x = kCell * static_cast<float>(i % kColumns), y = kCell * static_cast<float>(i / kColumns);
    return IRECT(x, y, x + kCell, y + kCell);
  };
  for (size_t i = 0; i < Cases().size(); ++i)
    gfx.AttachControl(
      new LambdaControl(cellOf(i), [&bitmap, i](IGfx& g, const IRECT& r) { Cases()[i].draw(g, r, bitmap); }));
  ASSERT_TRUE(gfx.Frame());
  gl.WritePNG("drawing_calls_x" + std::to_string(static_cast<int>(scale)));

  for (size_t i = 0; i < Cases().size(); ++i)
  {
    const IRECT cell = cellOf(i);
    for (const Probe& p : Cases()[i].probes)
    {
      // Ink is the colour drawn (within the blending of an edge nearby), paper untouched.
      const bool paper = p.want == kPaper;
      const int x0 = static_cast<int>((cell.L + p.x) * scale), y0 = static_cast<int>((cell.T + p.y) * scale);
      const int x1 = std::max(x0 + 1, static_cast<int>((cell.L + p.x + p.w) * scale));
      const int y1 = std::max(y0 + 1, static_cast<int>((cell.T + p.y + p.h) * scale));
      int matching = 0;
      RGBA first{};
      bool firstSet = false;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
          const RGBA got = gl.Probe(x, y);
          const bool match = Near(got, p.want, paper ? 0 : 40);
          matching += match ? 1 : 0;
          if (match == paper && !firstSet)
          {
            first = got;
            firstSet = true;
          }
        }
      const int all = (x1 - x0) * (y1 - y0);
      EXPECT_TRUE(paper ? matching == all : matching > 0)
        << Cases()[i].name << ": at (" << p.x << ", " << p.y << ") (" << first.r << "," << first.g << "," << first.b
        << ") for (" << p.want.R << "," << p.want.G << "," << p.want.B << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DrawScale, GLDrawingCalls, ::testing::Values(1.f, 2.f),
                         [](const auto& info) { return "x" + std::to_string(static_cast<int>(info.param)); });

} // namespace
