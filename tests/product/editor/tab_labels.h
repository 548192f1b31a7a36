// Where the header's tab labels are drawn: the tab switch (ALL, FREQS, USER) and the MORPH toggle
// under it.
#pragma once

#include <vector>

#include "IGfx/IGfx.h"
#include "product/params/params.h"
#include "product/ui/tooltip_tab_switch_control.h"

namespace vemlor::ui::test {

inline std::vector<plugkit::gfx::IRECT> tabLabelRects(plugkit::gfx::IGfx& g)
{
  std::vector<plugkit::gfx::IRECT> out;
  g.ForAllControlsFunc([&out](plugkit::gfx::IControl* c) {
    if (dynamic_cast<TooltipTabSwitchControl*>(c))
      out.push_back(c->GetRECT());
  });
  if (plugkit::gfx::IControl* morph = g.GetControlWithParamIdx(zarvo::par_morph_active))
    out.push_back(morph->GetRECT());
  return out;
}

} // namespace vemlor::ui::test
