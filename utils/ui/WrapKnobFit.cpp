#include "utils/ui/WrapKnobFit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "utils/ui/CellText.h"

namespace zarvo::ui {

using plugkit::gfx::IRECT;

namespace {

// A dial this large is comfortable to turn: the names may take room from a larger one.
constexpr float kComfortDial = 40.f;
// Of a dial larger than that, the names may take this share.
constexpr float kDialShareForNames = 0.3f;
// A caption or value row is kept while the dial beside it can be this large (or the cell's width).
constexpr float kUsableDial = 16.f;
// How finely the name size is tried, in pixels.
constexpr float kSizeStep = 0.5f;

// The largest size up to full at which text fits in width; 0 when that is below legible.
float fittingSize(std::string_view text, float full, float width)
{
  if (text.empty())
    return 0.f;
  const float size = std::min(full, width / (kNameCharWidth * static_cast<float>(text.size())));
  return size >= kMinNameSize ? size : 0.f;
}

// The dial's centre height for names of size t around a dial of side d, or nothing when they do not fit.
std::optional<float> namesFit(const WrapKnobFitInput& in, const IRECT& captionBox, float t, float d)
{
  const IRECT& cell = in.cell;
  const float cx = cell.MW();
  const float gap = kNameGap * t;
  const float reach = d / 2.f + tickOverhang(in.tickThickness, in.trackSize);
  const float r = d / 2.f - in.trackSize / 2.f + kFittedNameDistance * t;
  const float captionH = captionBox.H();
  // Bounds for the centre's height (with the centre at 0 while placing).
  float lo = cell.T + captionH + reach;
  float hi = cell.B - reach;
  std::vector<IRECT> boxes;
  for (size_t i = 0; i < in.names.size() && i < in.angles.size(); ++i)
  {
    if (in.names[i].empty())
      continue;
    const IRECT box = placeName(cx, 0.f, r, in.angles[i], nameTextWidth(in.names[i], t), t).box;
    if (box.L < cell.L || box.R > cell.R)
      return std::nullopt;
    for (const IRECT& other : boxes)
    {
      if (!boxesApart(box, other, gap))
        return std::nullopt;
    }
    const bool besideCaption = captionH <= 0.f || box.R + gap <= captionBox.L || box.L - gap >= captionBox.R;
    lo = std::max(lo, (besideCaption ? cell.T : captionBox.B + 1.f) - box.T);
    hi = std::min(hi, cell.B - box.B);
    boxes.push_back(box);
  }
  if (lo > hi)
    return std::nullopt;
  const float cy = (lo + hi) / 2.f;
  // Nothing drawn over the cell may hide a name.
  for (const IRECT& box : boxes)
  {
    for (const IRECT& k : in.keepOuts)
    {
      if (!boxesApart(box.GetTranslated(0.f, cy), k, 0.f))
        return std::nullopt;
    }
  }
  return cy;
}

} // namespace

float tickOverhang(float tickThickness, float trackSize)
{
  return std::max(0.f, tickThickness - trackSize) / 2.f + 1.f;
}

bool boxesApart(const IRECT& a, const IRECT& b, float gap)
{
  return a.R + gap <= b.L || b.R + gap <= a.L || a.B + gap <= b.T || b.B + gap <= a.T;
}

float nameTextWidth(std::string_view text, float size)
{
  return kNameCharWidth * size * static_cast<float>(text.size());
}

NamePlace placeName(float cx, float cy, float r, float degrees, float w, float h)
{
  const float a = degrees * kNameDegToRad;
  const float sa = std::sin(a);
  const float ca = std::cos(a);
  NamePlace p;
  p.x = cx + r * sa;
  p.y = cy - r * ca;
  p.hAlign = std::abs(sa) < 0.25f ? 1 : (sa <= 0.f ? 2 : 0);
  p.vAlign = ca > 0.5f ? 2 : (ca < -0.5f ? 0 : 1);
  const float l = p.hAlign == 0 ? p.x : (p.hAlign == 2 ? p.x - w : p.x - w / 2.f);
  const float t = p.vAlign == 0 ? p.y : (p.vAlign == 2 ? p.y - h : p.y - h / 2.f);
  p.box = IRECT(l, t, l + w, t + h);
  return p;
}

WrapKnobFit fitWrapKnob(const WrapKnobFitInput& in)
{
  const IRECT& cell = in.cell;
  const float w = std::max(0.f, cell.W());
  const float h = std::max(0.f, cell.H());
  const float s = in.textSize;
  WrapKnobFit fit;

  // The caption whole in the top row, clear of what is drawn over the cell, or left out.
  const CellText caption =
    fitCellText({in.caption}, s, IRECT(cell.L, cell.T, cell.R, cell.T + s), in.keepOuts, nameTextWidth);
  fit.captionSize = caption.size;
  if (h - fit.captionSize < std::min(w, kUsableDial))
    fit.captionSize = 0.f;
  const float captionH = fit.captionSize;
  if (captionH > 0.f)
    fit.captionRow = IRECT(caption.box.L, cell.T, caption.box.R, cell.T + captionH);
  std::string_view longest;
  for (const std::string& name : in.names)
  {
    if (name.size() > longest.size())
      longest = name;
  }
  float valueSize = fittingSize(longest, s, w);
  if (h - captionH - valueSize < std::min(w, kUsableDial))
    valueSize = 0.f;

  // Without names the dial is as large as a plain knob's with its label and value rows, its ticks a
  // pixel clear of them and of the cell's edges.
  const float overhang = tickOverhang(in.tickThickness, in.trackSize);
  const float above = captionH + overhang;
  const float below = valueSize + overhang;
  const float compact = std::max(0.f, std::min(w - 2.f * overhang, h - above - below));
  const float smallest =
    compact <= kComfortDial ? compact : std::max(kComfortDial, (1.f - kDialShareForNames) * compact);
  const float largest = std::max(0.f, std::min(w - 2.f * overhang, h - captionH));
  for (float t = s; t >= kMinNameSize; t -= kSizeStep)
  {
    // From the largest dial down, the smallest one tried last.
    for (float d = largest;; d = std::max(smallest, d - 1.f))
    {
      if (const std::optional<float> cy = namesFit(in, fit.captionRow, t, d))
      {
        fit.dial = IRECT(cell.MW() - d / 2.f, *cy - d / 2.f, cell.MW() + d / 2.f, *cy + d / 2.f);
        fit.nameSize = t;
        return fit;
      }
      if (d <= smallest)
        break;
    }
  }

  const float cy = cell.T + above + (h - above - below) / 2.f;
  fit.dial = IRECT(cell.MW() - compact / 2.f, cy - compact / 2.f, cell.MW() + compact / 2.f, cy + compact / 2.f);
  fit.valueSize = valueSize;
  if (valueSize > 0.f)
    fit.valueRow = IRECT(cell.L, cell.B - valueSize, cell.R, cell.B);
  return fit;
}

RowText fitRowText(const std::vector<std::string>& texts, float rowSize, float width)
{
  for (const std::string& text : texts)
  {
    if (const float size = fittingSize(text, rowSize, width); size > 0.f)
      return {text, size};
  }
  return {};
}

} // namespace zarvo::ui
