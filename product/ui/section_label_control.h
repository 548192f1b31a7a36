// A section caption: a plain text control that the plug-in finds by its type and dims with its section.
#pragma once

#include "utils/ui/FittedTextControl.h"

namespace vemlor::ui {

// Main thread only.
class SectionLabelControl : public zarvo::ui::FittedTextControl
{
public:
  using FittedTextControl::FittedTextControl;

  // The opacity while disabled; applied at once when the caption is already disabled.
  void setDisabledAlpha(float alpha);
};

} // namespace vemlor::ui
