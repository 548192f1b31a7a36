// The plug-in's parameters as the morph field reaches them.
#include "product/VemlorMorphParams.h"

#include "IPlugin/IPluginEditorDelegate.h"
#include "product/audio/note_mode_controller.h"
#include "product/state/cc_mod_settings.h"

plugkit::IParam& VemlorMorphParams::param(int index) { return *mDelegate.GetParam(index); }

const plugkit::IParam& VemlorMorphParams::param(int index) const { return *mDelegate.GetParam(index); }

void VemlorMorphParams::editParamFromEditor(int index, double normalized)
{
  // The Begin/End pair wraps the single value, so the host sees one complete gesture.
  mDelegate.BeginInformHostOfParamChangeFromUI(index);
  mDelegate.SendParameterValueFromUI(index, normalized);
  mDelegate.EndInformHostOfParamChangeFromUI(index);
}

void VemlorMorphParams::setFromField(int index, double plain)
{
  plugkit::IParam& p = param(index);
  // Exchange returns the previous value. The sink is called only when the stored value differs
  // afterwards, so writing an equal value reports nothing.
  const double was = p.Exchange(plain);
  if (p.Value() != was && mFieldValues)
    mFieldValues(index);
}

bool VemlorMorphParams::heldByController(int index) const { return mCCMod.held(index); }

// Forwards to the note mode, which tells whether the field leaves this cutoff alone.
bool VemlorMorphParams::cutoffFollowsNotes(int index) const { return mNoteMode.isCutoffNoteModeOn(index); }
