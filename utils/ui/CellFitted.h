// A vector control whose caption and value text are fitted into its own rectangle: each whole or not
// at all, smaller or in a shorter form that still reads as the value where the rectangle is narrow.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "IGfx/IGfx.h"
#include "IPlugin/IPluginParameter.h"
#include "utils/ui/CellText.h"
#include "utils/ui/CellTextFitCache.h"

namespace zarvo::ui {

// Base: a control deriving from plugkit::gfx::IVectorBase. Main thread only.
template <class Base>
class CellFitted : public Base, public CellTextKeepOuts
{
public:
  using Base::Base;

  void DrawLabel(plugkit::gfx::IGfx& g) override
  {
    mDrawn = true;
    const char* label = this->mLabelStr.Get();
    mLabelShown = this->mLabelBounds.H() != 0.f && this->mStyle.showLabel && label && label[0];
    if (!mLabelShown)
      return;
    const plugkit::gfx::IText& style = this->mStyle.labelText;
    const CellText& fit = mLabelCache.fit(g, style, label, labelRow(), textKeepOuts());
    drawCellText(g, style, fit, &this->GetBlend(), &this->mLabelBounds);
  }

  void DrawValue(plugkit::gfx::IGfx& g, bool mouseOver) override
  {
    mDrawn = true;
    fitValue(g, this->mStyle.valueText);
    if (mouseOver)
      g.FillRect(plugkit::gfx::COLOR_TRANSLUCENT, this->mValueBounds.Intersect(this->mRECT), &this->GetBlend());
    if (this->mStyle.showValue)
      drawCellText(g, this->mStyle.valueText, valueFit(), &this->GetBlend(), &this->mValueBounds);
  }

  // The caption and value in full, when either was shortened or left out at the last draw; else empty.
  std::string textsInFull() const override
  {
    if (!mDrawn)
      return {};
    const char* label = this->mLabelStr.Get();
    const char* value = this->mValueStr.Get();
    const bool labelCut = this->mStyle.showLabel && label && label[0] && !labelFit().whole;
    const bool valueCut = this->mStyle.showValue && value && value[0] && !valueFit().whole;
    if (!labelCut && !valueCut)
      return {};
    const std::string name = label && label[0] ? label : paramName();
    if (!value || !value[0])
      return name;
    return name.empty() ? std::string(value) : name + ": " + value;
  }

  const CellText& labelFit() const { return mLabelShown ? mLabelCache.last() : kNoCellText; }
  const CellText& valueFit() const { return mValueShown ? mValueCache.last() : kNoCellText; }
  // How often the caption and the value text were measured; a test reads it.
  int textMeasures() const { return mLabelCache.measures() + mValueCache.measures(); }

protected:
  void textKeepOutsChanged() override { this->SetDirty(false); }

  // The value text fitted for drawing in style; kept for the hover help.
  const CellText& fitValue(plugkit::gfx::IGfx& g, const plugkit::gfx::IText& style)
  {
    const char* value = this->mValueStr.Get();
    mValueShown = this->mStyle.showValue && value && value[0];
    if (!mValueShown)
      return kNoCellText;
    return mValueCache.fit(g, style, value, valueRow(), textKeepOuts(), shownValue());
  }

  // The plain value the value text was made from, which its shorter forms round; none where the text
  // shows something else.
  virtual std::optional<double> shownValue() const
  {
    const plugkit::IParam* param = this->GetParam();
    return param ? std::optional<double>(param->FromNormalized(this->GetValue())) : std::nullopt;
  }

  // A caption above or below the widget may use the control's whole width; one beside it, its strip.
  plugkit::gfx::IRECT labelRow() const
  {
    using plugkit::gfx::ELabelPosition;
    const ELabelPosition at = this->mStyle.labelOrientation;
    const bool across = !this->mLabelInWidget && (at == ELabelPosition::Top || at == ELabelPosition::Bottom);
    return across ? strip(this->mLabelBounds) : this->mLabelBounds.Intersect(this->mRECT);
  }
  // A value in the widget stays inside it; one outside it may use the control's whole width.
  plugkit::gfx::IRECT valueRow() const
  {
    return this->mValueInWidget ? this->mValueBounds.Intersect(this->mRECT) : strip(this->mValueBounds);
  }

  // The name a hover help gives the control when it has no caption.
  std::string paramName() const
  {
    const plugkit::IParam* param = this->GetParam();
    return param ? param->GetName() : std::string();
  }

private:
  plugkit::gfx::IRECT strip(const plugkit::gfx::IRECT& bounds) const
  {
    const plugkit::gfx::IRECT& r = this->mRECT;
    return plugkit::gfx::IRECT(r.L, std::max(bounds.T, r.T), r.R, std::min(bounds.B, r.B));
  }

  bool mDrawn = false;
  bool mLabelShown = false;
  bool mValueShown = false;
  CellTextFitCache mLabelCache;
  CellTextFitCache mValueCache;
};

} // namespace zarvo::ui
