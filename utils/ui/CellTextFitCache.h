// One text a control fits into its cell, kept from one draw to the next: measured with the real font
// again only when the text, the value it shows, its row, its style, the scale or the keep-outs change.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IGfx/IBlend.h"
#include "IGfx/IRECT.h"
#include "IGfx/IText.h"
#include "utils/ui/CellText.h"

namespace zarvo::ui {

// Main thread only.
class CellTextFitCache
{
public:
  // text fitted into row in style, clear of keepOuts, as fitCellText does. With value (the plain value
  // the text was made from) it may take a shorter form of valueTextForms; without, it stands whole or is
  // left out.
  const CellText& fit(const plugkit::gfx::IGfx& g, const plugkit::gfx::IText& style, std::string_view text,
                      const plugkit::gfx::IRECT& row, const std::vector<plugkit::gfx::IRECT>& keepOuts,
                      std::optional<double> value = std::nullopt);
  // fit, then drawn in its area, or as it stands in row where it fits whole.
  const CellText& draw(plugkit::gfx::IGfx& g, const plugkit::gfx::IText& style, std::string_view text,
                       const plugkit::gfx::IRECT& row, const std::vector<plugkit::gfx::IRECT>& keepOuts,
                       const plugkit::gfx::IBlend* blend, std::optional<double> value = std::nullopt);
  const CellText& last() const { return mFit; }
  const plugkit::gfx::IRECT& row() const { return mRow; }
  // How often the text was measured; a test reads it.
  int measures() const { return mMeasures; }

private:
  bool mValid = false;
  std::string mText;
  std::optional<double> mValue;
  plugkit::gfx::IText mStyle;
  plugkit::gfx::IRECT mRow;
  std::vector<plugkit::gfx::IRECT> mKeepOuts;
  float mDrawScale = 0.f;
  float mScreenScale = 0.f;
  CellText mFit;
  int mMeasures = 0;
};

} // namespace zarvo::ui
