/*
 * Builds the knob's value text from the parameter's display text, adding a space and the unit when
 * there is one, and rebuilds it on init and on every SetDirty so the text follows the value.
 */
#include "product/ui/control_value_knob_control.h"

#include "IPlugin/IPluginParameter.h"

namespace vemlor::ui {

using namespace plugkit::gfx;
using plugkit::IParam;

ControlValueKnobControl::ControlValueKnobControl(const IRECT& bounds, int paramIdx, const char* label,
                                                 const IVStyle& style)
  : CellKnob(bounds, paramIdx, label, style, false, false, -135.f, 135.f, -135.f, EDirection::Vertical, 4., 2.f)
{}

void ControlValueKnobControl::OnInit()
{
  IVKnobControl::OnInit();
  refreshValueStr();
}

void ControlValueKnobControl::SetDirty(bool push, int valIdx)
{
  // The base call runs first, so GetValue already holds the new value when the text is rebuilt.
  IVKnobControl::SetDirty(push, valIdx);
  refreshValueStr();
}

// For example, display "2.5" with unit "dB" gives "2.5 dB". An empty unit adds nothing, and a knob
// with no parameter keeps its current text.
void ControlValueKnobControl::refreshValueStr()
{
  const IParam* param = GetParam();
  if (!param)
    return;
  TextString str;
  param->GetDisplay(GetValue(), true, str, true);
  const char* unit = param->GetLabel();
  if (unit && unit[0])
  {
    str.Append(" ");
    str.Append(unit);
  }
  SetValueStr(str.Get());
}

} // namespace vemlor::ui
