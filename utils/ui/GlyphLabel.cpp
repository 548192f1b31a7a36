/*
 * Builds labels as lists of runs and draws them side by side, centred on a rectangle, each run in
 * its own font. runStyle is the one place where a run's font and centring are applied. Drawing and
 * fitting both use it, so they measure the same text. glyphLabelFitted returns a style at a size
 * that lets drawGlyphLabel fit, so it needs the same label, bounds and spacing as the later draw.
 */
#include "utils/ui/GlyphLabel.h"

#include <algorithm>

#include "IGfx/IGfx.h"

namespace zarvo::ui {

using plugkit::gfx::EAlign;
using plugkit::gfx::EVAlign;
using plugkit::gfx::IRECT;
using plugkit::gfx::IText;

namespace {

// The style with the run's font, centred both ways.
IText runStyle(const IText& style, const GlyphRun& run)
{
  IText t = style;
  // An empty font keeps the style's own font.
  if (!run.font.empty())
    t.SetFont(run.font.c_str());
  t.mAlign = EAlign::Center;
  t.mVAlign = EVAlign::Middle;
  return t;
}

} // namespace

GlyphLabel::GlyphLabel(std::string_view text)
{
  if (!text.empty())
    runs.push_back(GlyphRun{std::string(text), {}});
}

GlyphLabel GlyphLabel::glyph(std::string_view text, std::string_view font)
{
  GlyphLabel label;
  label.runs.push_back(GlyphRun{std::string(text), std::string(font)});
  return label;
}

GlyphLabel& GlyphLabel::operator+=(const GlyphLabel& rhs)
{
  runs.insert(runs.end(), rhs.runs.begin(), rhs.runs.end());
  return *this;
}

void drawGlyphLabel(plugkit::gfx::IGfx& g, const GlyphLabel& label, const IRECT& bounds, const IText& style,
                    const plugkit::gfx::IBlend* blend, float spacing)
{
  if (label.runs.empty())
    return;
  // A single run is drawn straight into bounds and placed by its centred style; spacing plays no
  // part.
  if (label.runs.size() == 1)
  {
    g.DrawText(runStyle(style, label.runs.front()), label.runs.front().text.c_str(), bounds, blend);
    return;
  }

  std::vector<IText> styles;
  std::vector<float> widths;
  styles.reserve(label.runs.size());
  widths.reserve(label.runs.size());
  // Spacing goes only between runs: three runs give two gaps.
  float total = spacing * static_cast<float>(label.runs.size() - 1);
  for (const GlyphRun& run : label.runs)
  {
    styles.push_back(runStyle(style, run));
    IRECT measured;
    widths.push_back(g.MeasureText(styles.back(), run.text.c_str(), measured));
    total += widths.back();
  }

  // Starts where the whole row comes out centred. Bounds 0..100 with a total of 60 put the first
  // run at x = 20. A total wider than bounds starts left of bounds.L, so the row overflows both
  // sides.
  float x = (bounds.L + bounds.R) / 2.f - total / 2.f;
  for (size_t i = 0; i < label.runs.size(); ++i)
  {
    // Each run gets a rectangle exactly its measured width, and its centred style places it inside
    // that rectangle.
    g.DrawText(styles[i], label.runs[i].text.c_str(), IRECT(x, bounds.T, x + widths[i], bounds.B), blend);
    x += widths[i] + spacing;
  }
}

IText glyphLabelFitted(plugkit::gfx::IGfx& g, const GlyphLabel& label, const IRECT& bounds, const IText& style,
                       float spacing)
{
  IText fitted = style;
  if (label.runs.empty())
    return fitted;
  // The same gap sum as drawGlyphLabel, taken off the width the runs may use.
  const float gaps = spacing * static_cast<float>(label.runs.size() - 1);
  // Rasterised glyphs sit on whole pixels and reach past their advance by their bearings, so a measured
  // extent is neither quite proportional to the size nor quite centred: later passes take up what the
  // first left over, and a lone run is measured where it is drawn.
  for (int pass = 0; pass < 4; ++pass)
  {
    float width = 0.f;
    float height = 0.f;
    for (const GlyphRun& run : label.runs)
    {
      IRECT measured = bounds;
      width += g.MeasureText(runStyle(fitted, run), run.text.c_str(), measured);
      height = std::max(height, measured.H());
      if (label.runs.size() == 1)
      {
        // A lone run counts as twice its reach from the centre on its farther side, so a glyph
        // drawn off centre still fits when it is centred.
        width = 2.f * std::max(bounds.MW() - measured.L, measured.R - bounds.MW());
        height = 2.f * std::max(bounds.MH() - measured.T, measured.B - bounds.MH());
      }
    }
    const float room = bounds.W() - gaps;
    if (width <= room && height <= bounds.H())
      return fitted;
    float scale = 1.f;
    // E.g. a width of 120 in a room of 100, with the height fitting, gives a scale of about 0.83.
    // A room of zero or less gives 0.
    if (width > 0.f)
      scale = std::min(scale, std::max(0.f, room) / width);
    if (height > 0.f)
      scale = std::min(scale, bounds.H() / height);
    // The 0.99 cap makes each pass that does not fit shrink by at least one percent, even when the
    // measured ratio is close to 1.
    fitted.mSize = fitted.mSize * std::min(scale, 0.99f);
  }
  // After four passes the last size is returned, even if it still does not fit.
  return fitted;
}

} // namespace zarvo::ui
