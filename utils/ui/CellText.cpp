#include "utils/ui/CellText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "IGfx/IContainerBase.h"
#include "IGfx/IControl.h"
#include "IGfx/IGfx.h"

namespace zarvo::ui {

using namespace plugkit::gfx;

namespace {

// How close to the largest size that fits a fitted size is found, in pixels.
constexpr float kSizeTolerance = 0.05f;
// The renderer puts a text on the pixel grid and rounds its extent outward: a text keeps this far from
// the ends of its row.
constexpr float kSnapInset = 1.f;

// The largest size up to full at which text is at most avail wide; 0 below legible.
float largestSize(std::string_view text, float full, float avail, const TextWidth& width)
{
  if (text.empty() || avail <= 0.f || full < kMinLegibleTextSize)
    return 0.f;
  const float wFull = width(text, full);
  if (wFull <= 0.f || wFull <= avail)
    return full;
  float hi = full * avail / wFull;
  if (hi >= kMinLegibleTextSize && width(text, hi) <= avail)
    return hi;
  // A font's advances fall on whole pixels, so its width does not shrink in proportion: the largest
  // legible size that fits lies between.
  float lo = kMinLegibleTextSize;
  if (width(text, lo) > avail)
    return 0.f;
  hi = std::max(hi, lo);
  while (hi - lo > kSizeTolerance)
  {
    const float mid = (lo + hi) / 2.f;
    (width(text, mid) <= avail ? lo : hi) = mid;
  }
  return lo;
}

bool acrossRow(const IRECT& keepOut, const IRECT& row)
{
  return keepOut.L < keepOut.R && keepOut.T < row.B && keepOut.B > row.T && keepOut.R > row.L && keepOut.L < row.R;
}

// The stretches of row between the keep-outs that cross it, left to right.
std::vector<std::pair<float, float>> freeStretches(const IRECT& row, const std::vector<IRECT>& keepOuts)
{
  std::vector<std::pair<float, float>> blocked;
  for (const IRECT& k : keepOuts)
  {
    if (acrossRow(k, row))
      blocked.emplace_back(std::max(k.L, row.L), std::min(k.R, row.R));
  }
  std::sort(blocked.begin(), blocked.end());
  std::vector<std::pair<float, float>> free;
  float x = row.L;
  for (const auto& [l, r] : blocked)
  {
    if (l > x)
      free.emplace_back(x, l);
    x = std::max(x, r);
  }
  if (row.R > x)
    free.emplace_back(x, row.R);
  return free;
}

struct Placement
{
  float size = 0.f;
  float left = 0.f;
  float right = 0.f;
};

// The text aligned within [l, r]; for a centred text, the widest span about the middle clear of the
// blocked ones.
Placement place(std::string_view text, float full, float l, float r, EAlign align,
                const std::vector<std::pair<float, float>>& free, float rowH, const TextWidth& width)
{
  // The span [l, r] must lie in one free stretch for near and far; a centred text may use the part of
  // its stretch symmetric about the middle.
  const float mid = (l + r) / 2.f;
  float availL = l;
  float availR = r;
  bool found = false;
  for (const auto& [fl, fr] : free)
  {
    const float anchor = align == EAlign::Near ? l : (align == EAlign::Far ? r : mid);
    if (anchor < fl || anchor > fr || (anchor == fr && align != EAlign::Far))
      continue;
    availL = std::max(l, fl);
    availR = std::min(r, fr);
    if (align == EAlign::Center)
    {
      const float half = std::min(mid - availL, availR - mid);
      availL = mid - half;
      availR = mid + half;
    }
    found = true;
    break;
  }
  if (!found)
    return {};
  const float size = largestSize(text, std::min(full, rowH), availR - availL, width);
  if (size <= 0.f)
    return {};
  const float w = std::min(width(text, size), availR - availL);
  if (align == EAlign::Near)
    return {size, availL, availL + w};
  if (align == EAlign::Far)
    return {size, availR - w, availR};
  return {size, mid - w / 2.f, mid + w / 2.f};
}

// The number a word starts with: sign, digits, at most one point and its digits.
struct Number
{
  bool negative = false;
  bool plus = false;
  int64_t scaled = 0; // the digits without the point
  int decimals = 0;
  std::string_view text; // the characters of the word it takes
};

std::optional<Number> leadingNumber(std::string_view word)
{
  Number n;
  size_t i = 0;
  if (i < word.size() && (word[i] == '-' || word[i] == '+'))
  {
    n.negative = word[i] == '-';
    n.plus = word[i] == '+';
    ++i;
  }
  int digits = 0;
  bool point = false;
  for (; i < word.size(); ++i)
  {
    const char c = word[i];
    if (c == '.' && !point)
    {
      point = true;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(c)))
      break;
    // Beyond this many digits a shorter form gains nothing a user could tell.
    if (++digits > 15)
      return std::nullopt;
    n.scaled = n.scaled * 10 + (c - '0');
    if (point)
      ++n.decimals;
  }
  if (digits == 0 || word[i - 1] == '.')
    return std::nullopt;
  // Only a unit may stick to a number ("50%", "2x"); "1/8" or "3-4" are not one number.
  for (size_t j = i; j < word.size(); ++j)
  {
    if (!std::isalpha(static_cast<unsigned char>(word[j])) && word[j] != '%')
      return std::nullopt;
  }
  n.text = word.substr(0, i);
  return n;
}

int64_t pow10(int n)
{
  int64_t p = 1;
  while (n-- > 0)
    p *= 10;
  return p;
}

// The power of ten, with either sign, that the text divides value by to write n: "1.25 kHz" writes
// 1250 Hz, "46%" writes 0.46, a negated display writes -x. None when n is no rounding of value at any.
std::optional<double> shownScale(const Number& n, double value)
{
  if (!std::isfinite(value))
    return std::nullopt;
  const double shown = (n.negative ? -1. : 1.) * static_cast<double>(n.scaled) / static_cast<double>(pow10(n.decimals));
  const double half = 0.5 / static_cast<double>(pow10(n.decimals));
  // 1 first: a zero the value rounds to needs no other scale.
  for (int e = 0; e <= 9; ++e)
  {
    for (const int sign : {1, -1})
    {
      for (const double f : {std::pow(10., e), std::pow(10., -e)})
      {
        const double scale = sign * f;
        if (std::abs(value / scale - shown) <= half * (1. + 1e-9) + 1e-12)
          return scale;
      }
    }
  }
  return std::nullopt;
}

bool readsZero(std::string_view number) { return number.find_first_of("123456789") == std::string_view::npos; }

// Digits from the first non-zero one on: "0.046" has 2, "10" has 2, "2" has 1.
int significantDigits(std::string_view number)
{
  const size_t first = number.find_first_of("123456789");
  if (first == std::string_view::npos)
    return 0;
  int n = 0;
  for (size_t i = first; i < number.size(); ++i)
    n += std::isdigit(static_cast<unsigned char>(number[i])) ? 1 : 0;
  return n;
}

double numberValue(std::string_view number)
{
  if (!number.empty() && number[0] == '+')
    number.remove_prefix(1);
  double v = 0.;
  std::from_chars(number.data(), number.data() + number.size(), v);
  return v;
}

// Whether x written with k decimals says as much as x rounded to two significant digits. A rounding
// that carries into a new digit shows two digits but may keep only one of the value's: "10" says as
// much as 9.96 (which reads 10 at two significant digits), not as 9.6.
bool keepsTwoSignificant(double x, int k, std::string_view digits)
{
  if (x == 0.)
    return true;
  const int twoDigits = 1 - static_cast<int>(std::floor(std::log10(std::abs(x))));
  return k >= twoDigits || numberValue(digits) == numberValue(fmt::format("{:.{}f}", x, twoDigits));
}

// The value written with k decimals, as the text writes it (its scale, its "+"), when that still reads as
// the value: never zero for a value that is not, and at least two significant digits of the value unless
// the text's own number has fewer (2.000 may read "2"; 1.500 never "2", 0.46 never ".5", 9.6 never "10").
std::optional<std::string> rounded(const Number& n, int k, double value, std::optional<double> scale)
{
  if (k == n.decimals)
    return std::string(n.text);
  if (!scale)
    return std::nullopt;
  const double x = value / *scale + 0.;
  std::string digits = fmt::format("{:.{}f}", x, k);
  if (readsZero(digits))
    return value == 0. ? std::optional<std::string>(digits) : std::nullopt;
  const double shown = numberValue(n.text);
  if ((significantDigits(digits) < 2 || !keepsTwoSignificant(x, k, digits)) && numberValue(digits) != shown)
    return std::nullopt;
  if (n.plus && digits[0] != '-')
    digits.insert(0, "+");
  return digits;
}

// "0.71" as ".71" (a sign kept): a shorter form that no one reads as a whole number; empty for a number
// that is not a non-zero fraction below one.
std::string withoutLeadingZero(const std::string& number)
{
  const size_t zero = number[0] == '-' || number[0] == '+' ? 1 : 0;
  if (number.compare(zero, 2, "0.") != 0 || number.find_first_of("123456789", zero) == std::string::npos)
    return {};
  return number.substr(0, zero) + number.substr(zero + 1);
}

std::string joined(const std::vector<std::string_view>& words)
{
  std::string out;
  for (std::string_view w : words)
  {
    if (w.empty())
      continue;
    if (!out.empty())
      out += ' ';
    out += w;
  }
  return out;
}

} // namespace

void CellTextKeepOuts::setTextKeepOuts(std::vector<IRECT> rects)
{
  mKeepOuts = std::move(rects);
  textKeepOutsChanged();
}

void setTextKeepOuts(IControl& control, const std::vector<IRECT>& rects)
{
  if (auto* keeper = dynamic_cast<CellTextKeepOuts*>(&control))
  {
    keeper->setTextKeepOuts(rects);
    return;
  }
  if (auto* container = dynamic_cast<IContainerBase*>(&control))
  {
    for (int i = 0; i < container->NChildren(); ++i)
    {
      if (IControl* child = container->GetChild(i))
        setTextKeepOuts(*child, rects);
    }
  }
}

TextWidth measureWith(const IGfx& g, const IText& style)
{
  return [&g, style](std::string_view text, float size) {
    IText t = style;
    t.mSize = size;
    const std::string s(text);
    IRECT bounds;
    return g.MeasureText(t, s.c_str(), bounds);
  };
}

CellText fitCellText(const std::vector<std::string>& candidates, float fullSize, const IRECT& cellRow,
                     const std::vector<IRECT>& keepOuts, const TextWidth& width, EAlign align, float lineHeight)
{
  const float inset = std::clamp(cellRow.W() / 2.f, 0.f, kSnapInset);
  const IRECT row = cellRow.GetPadded(inset, 0.f, -inset, 0.f);
  std::vector<IRECT> grown;
  for (const IRECT& k : keepOuts)
    grown.push_back(k.GetPadded(-kSnapInset, 0.f, kSnapInset, 0.f));
  const std::vector<std::pair<float, float>> free = freeStretches(row, grown);
  const float rowH = row.H() / std::max(lineHeight, 1e-3f);
  for (size_t i = 0; i < candidates.size(); ++i)
  {
    const std::string& text = candidates[i];
    Placement best = place(text, fullSize, row.L, row.R, align, free, rowH, width);
    float areaL = row.L;
    float areaR = row.R;
    // Where the row's own placement is crowded, the widest free stretch may hold it larger.
    if (best.size < fullSize)
    {
      for (const auto& [l, r] : free)
      {
        const Placement p = place(text, fullSize, l, r, align, free, rowH, width);
        if (p.size > best.size)
        {
          best = p;
          areaL = l;
          areaR = r;
        }
      }
    }
    if (best.size > 0.f)
    {
      // A centred text has the same middle in the span it was kept within as in the whole of it.
      const float grow = align == EAlign::Center ? inset : 0.f;
      CellText fit;
      fit.text = text;
      fit.size = best.size;
      fit.box = IRECT(best.left, row.T, best.right, row.B);
      fit.area = IRECT(areaL - grow, row.T, areaR + grow, row.B);
      fit.limit = IRECT(areaL - inset, row.T, areaR + inset, row.B);
      fit.whole = i == 0;
      // A centred text that fits stands where it always did; one at an end keeps clear of the edge.
      fit.asIs = fit.whole && best.size >= fullSize && areaL == row.L && areaR == row.R && align == EAlign::Center;
      return fit;
    }
  }
  return {};
}

CellText fitCellText(const IGfx& g, const IText& style, const std::vector<std::string>& candidates, const IRECT& row,
                     const std::vector<IRECT>& keepOuts)
{
  CellText fit =
    fitCellText(candidates, style.mSize, row, keepOuts, measureWith(g, style), style.mAlign, lineHeightOf(g, style));
  if (fit.text.empty())
    return fit;
  // The renderer's extent may start a little before the pen (rounding, a glyph's bearing): the text
  // moves back within its limit.
  IText sized = style;
  sized.mSize = fit.size;
  IRECT drawn = fit.area;
  g.MeasureText(sized, fit.text.c_str(), drawn);
  if (drawn.W() <= fit.limit.W())
    fit.shift = std::max(0.f, fit.limit.L - drawn.L) - std::max(0.f, drawn.R - fit.limit.R);
  return fit;
}

float lineHeightOf(const IGfx& g, const IText& style)
{
  IText t = style;
  t.mSize = 100.f;
  IRECT bounds;
  g.MeasureText(t, "Hg", bounds);
  return bounds.H() > 0.f ? bounds.H() / 100.f : 1.f;
}

std::vector<std::string> valueTextForms(std::string_view text, std::optional<double> value)
{
  std::vector<std::string> forms{std::string(text)};
  std::vector<std::string_view> words;
  for (size_t start = 0; start <= text.size();)
  {
    const size_t end = std::min(text.find(' ', start), text.size());
    if (end > start)
      words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::optional<Number> number;
  size_t at = 0;
  for (size_t i = 0; i < words.size(); ++i)
  {
    if (std::optional<Number> n = leadingNumber(words[i]))
    {
      if (number)
        return forms;
      number = n;
      at = i;
    }
  }
  if (!number)
    return forms;
  const std::optional<double> scale = value ? shownScale(*number, *value) : std::nullopt;

  const std::vector<std::string_view> before(words.begin(), words.begin() + static_cast<long>(at));
  const std::string_view stuck = words[at].substr(number->text.size());
  const std::vector<std::string_view> after(words.begin() + static_cast<long>(at) + 1, words.end());
  // A unit with a multiplier keeps the multiplier: "1.2 kHz" reads as "1.2k", never as 1.2.
  std::string multiplier;
  if (stuck.empty() && after.size() == 1 && after[0].size() > 1 && (after[0][0] == 'k' || after[0][0] == 'M'))
    multiplier = after[0].substr(0, 1);

  const auto add = [&forms](std::string form) {
    if (!form.empty() && std::find(forms.begin(), forms.end(), form) == forms.end())
      forms.push_back(std::move(form));
  };
  const auto withDecimals = [&](const std::vector<std::string_view>& head, bool unit) {
    for (int k = number->decimals; k >= 0; --k)
    {
      const std::optional<std::string> n = rounded(*number, k, value.value_or(0.), scale);
      if (!n)
        continue;
      for (const std::string& digits : {*n, withoutLeadingZero(*n)})
      {
        if (digits.empty())
          continue;
        std::vector<std::string_view> parts = head;
        const std::string numberWord = digits + (unit ? std::string(stuck) : multiplier);
        parts.push_back(numberWord);
        if (unit)
          parts.insert(parts.end(), after.begin(), after.end());
        add(joined(parts));
      }
    }
  };
  const bool hasUnit = !stuck.empty() || !after.empty();
  withDecimals(before, true);
  if (hasUnit)
    withDecimals(before, false);
  if (!before.empty())
  {
    withDecimals({}, true);
    if (hasUnit)
      withDecimals({}, false);
  }
  return forms;
}

void drawCellText(IGfx& g, IText style, const CellText& fit, const IBlend* blend, const IRECT* asIsRect)
{
  if (fit.text.empty() || fit.size <= 0.f)
    return;
  if (fit.asIs && asIsRect)
  {
    g.DrawText(style, fit.text.c_str(), *asIsRect, blend);
    return;
  }
  style.mSize = fit.size;
  g.DrawText(style, fit.text.c_str(), fit.area.GetTranslated(fit.shift, 0.f), blend);
}

} // namespace zarvo::ui
