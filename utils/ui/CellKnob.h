// A vector knob whose texts are fitted into its cell and whose dial keeps clear of what the panel draws
// over the cell, so that the pointer always shows the value.
#pragma once

#include <vector>

#include "IGfx/Controls/IVKnobControl.h"
#include "utils/ui/CellFitted.h"

namespace zarvo::ui {

// Main thread only.
class CellKnob : public CellFitted<plugkit::gfx::IVKnobControl>
{
public:
  using CellFitted::CellFitted;

  void OnResize() override;

protected:
  void textKeepOutsChanged() override { OnResize(); }
};

} // namespace zarvo::ui
