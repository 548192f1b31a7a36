/*
 * Keeps the switch's value text equal to its parameter's display text for the switch's current
 * value, refreshed on every SetDirty after the base switch has handled it.
 */
#include "product/ui/control_value_switch_control.h"

#include "IPlugin/IPluginParameter.h"

namespace vemlor::ui {

using namespace plugkit::gfx;
using plugkit::IParam;

ControlValueSwitchControl::ControlValueSwitchControl(const IRECT& bounds, int paramIdx, const char* label,
                                                     const IVStyle& style)
  : CellFitted(bounds, paramIdx, label, style)
{}

void ControlValueSwitchControl::SetDirty(bool push, int valIdx)
{
  IVSwitchControl::SetDirty(push, valIdx);
  // Without a parameter the value text stays as the base switch left it.
  if (const IParam* param = GetParam())
  {
    TextString str;
    param->GetDisplay(GetValue(), true, str, true);
    SetValueStr(str.Get());
  }
}

} // namespace vemlor::ui
