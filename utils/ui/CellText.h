// Texts a control draws into a user-tab cell: each whole or not at all, at a legible size, in a form
// that still reads as the value, and clear of what the panel draws over the cell.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IGfx/IRECT.h"
#include "IGfx/IBlend.h"
#include "IGfx/IText.h"
#include "utils/ui/LegibleText.h"

namespace plugkit::gfx {
class IControl;
class IGfx;
} // namespace plugkit::gfx

namespace zarvo::ui {

// A control whose texts keep clear of areas drawn over it: the panel's edit pencil, a cell's remove
// and move boxes. Reached by a cross-cast from the control. Main thread only.
class CellTextKeepOuts
{
public:
  virtual ~CellTextKeepOuts() = default;
  // Replaces the areas (editor coordinates, as the control's own rectangle); empty clears them. The
  // control lays its texts out again and redraws.
  void setTextKeepOuts(std::vector<plugkit::gfx::IRECT> rects);
  const std::vector<plugkit::gfx::IRECT>& textKeepOuts() const { return mKeepOuts; }
  // Name and value in full when a text was shortened or left out at the last draw; else empty. The
  // hover help shows it.
  virtual std::string textsInFull() const { return {}; }

protected:
  virtual void textKeepOutsChanged() = 0;

private:
  std::vector<plugkit::gfx::IRECT> mKeepOuts;
};

// Gives the areas to control when it keeps its texts clear of them, else to each of its children when
// it is a container; a control that cannot keep clear is left alone. Main thread only.
void setTextKeepOuts(plugkit::gfx::IControl& control, const std::vector<plugkit::gfx::IRECT>& rects);

// Width in pixels of text drawn at size.
using TextWidth = std::function<float(std::string_view text, float size)>;
// Measures with g's fonts in the style's font.
TextWidth measureWith(const plugkit::gfx::IGfx& g, const plugkit::gfx::IText& style);

// A text's line height per pixel of size in g's fonts (about 1.2 for the editor's fonts).
float lineHeightOf(const plugkit::gfx::IGfx& g, const plugkit::gfx::IText& style);

struct CellText
{
  std::string text; // empty: nothing fits, the text is left out
  float size = 0.f;
  plugkit::gfx::IRECT box;   // the text's own extent across, the row's height
  plugkit::gfx::IRECT area;  // where it is drawn with its style's alignment: the row or a free stretch of it
  plugkit::gfx::IRECT limit; // what its drawn extent stays within
  bool whole = false;        // the first candidate, unshortened
  bool asIs = false;         // centred, whole, at full size, where it would stand with nothing over it
  float shift = 0.f;         // across, keeps the renderer's drawn extent within limit (measured with a g)
};

// No text: what a text left out or not drawn fits as.
inline const CellText kNoCellText{};

// The first of candidates (fullest first) that fits in row at a size from fullSize down to
// kMinLegibleTextSize (its line, lineHeight per pixel of size, no taller than the row), at the
// largest such size, clear of keepOuts. Placed as align says within row where that keeps clear; else
// within the widest free stretch of the row.
CellText fitCellText(const std::vector<std::string>& candidates, float fullSize, const plugkit::gfx::IRECT& row,
                     const std::vector<plugkit::gfx::IRECT>& keepOuts, const TextWidth& width,
                     plugkit::gfx::EAlign align = plugkit::gfx::EAlign::Center, float lineHeight = 1.f);

// fitCellText in style: its size, alignment and line height, measured with g's fonts; with its shift.
CellText fitCellText(const plugkit::gfx::IGfx& g, const plugkit::gfx::IText& style,
                     const std::vector<std::string>& candidates, const plugkit::gfx::IRECT& row,
                     const std::vector<plugkit::gfx::IRECT>& keepOuts);

// The text and its shorter forms that still read as value (the plain value the text was made from),
// fullest first: its number rounded from value with fewer decimals, in the text's own scale ("1.2 kHz"
// for 1249.7 Hz), never reading as zero for a value that is not and keeping two significant digits
// unless the text's number has fewer; then without the words after it (a unit) or a unit stuck to it
// ("%", "x"), then without the words before it (a name). Without value, or where the text's number is no
// rounding of it, the number stays as written. A text without exactly one number has no shorter form.
std::vector<std::string> valueTextForms(std::string_view text, std::optional<double> value);

// Draws a fitted text in style at its size in its area (in asIsRect instead when given and the text
// stands as is); nothing when it was left out.
void drawCellText(plugkit::gfx::IGfx& g, plugkit::gfx::IText style, const CellText& fit,
                  const plugkit::gfx::IBlend* blend = nullptr, const plugkit::gfx::IRECT* asIsRect = nullptr);

} // namespace zarvo::ui
