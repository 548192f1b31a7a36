/*
 * Shows a cutoff frequency as its parameter's display text, as a fixed text or, while the
 * note-anchor parameter is on, as the nearest note's name, and snaps it to notes while Alt is
 * held. refreshValueStr picks the text from mDisplayMode and anchored(), and runs after OnInit and
 * after every SetDirty, so the text follows each value change. With Alt held, a mouse-down, drag
 * or wheel lets the base knob move first, then snapToNote rounds the result and turns the anchor
 * on. Any other drag, wheel turn or double-click turns the anchor off through sendAnchor before
 * the base knob handles it.
 */
#include "product/ui/freq_knob_control.h"

#include <cmath>

#include "IGfx/IGfx.h"
#include "IGfx/IGfxEditorDelegate.h"
#include "IPlugin/IPluginParameter.h"

namespace vemlor::ui {

using namespace plugkit::gfx;
using plugkit::IParam;

namespace {

constexpr const char* kPitchClasses[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// MIDI note number of a frequency in equal temperament, with note 69 at 440 Hz: 880 Hz gives 81
// and 261.63 Hz about 60. The result is fractional between notes.
double NoteNumber(double hz) { return 12. * std::log2(hz / 440.) + 69.; }

} // namespace

FreqKnobControl::FreqKnobControl(const IRECT& bounds, int paramIdx, int anchoredParamIdx, const char* label,
                                 const IVStyle& style)
  : CellKnob(bounds, paramIdx, label, style, false, false, -135.f, 135.f, -135.f, EDirection::Vertical, 4., 2.f)
  , mNoteAnchorParam(anchoredParamIdx)
{
  mFineGearingFactor = 40.;
}

std::string FreqKnobControl::noteName(int note)
{
  // Wraps negative notes into 0..11: -1 gives ((-1 % 12) + 12) % 12 = 11, which is B.
  const int pc = ((note % 12) + 12) % 12;
  // floor keeps octaves right below zero: note -1 gives floor(-1/12) - 1 = -2, so "B-2", and note
  // 0 gives -1.
  const int octave = static_cast<int>(std::floor(static_cast<double>(note) / 12.)) - 1;
  return std::string(kPitchClasses[pc]) + std::to_string(octave);
}

std::string FreqKnobControl::noteText(double hz)
{
  // Rejects zero, negatives, NaN and infinity, which log2 cannot turn into a note; the test is
  // written as !(hz > 0.) so that NaN fails it too.
  if (!(hz > 0.) || !std::isfinite(hz))
    return {};
  const double n = NoteNumber(hz);
  const double k = std::round(n);
  // The offset from the nearest note, in cents within -50..50: 450 Hz gives n ≈ 69.39 and k = 69,
  // so about +39 cents and the text "A4+".
  const double cents = (n - k) * 100.;
  std::string text = noteName(static_cast<int>(k));
  if (cents > 1.)
    text += "+";
  else if (cents < -1.)
    text += "-";
  return text;
}

void FreqKnobControl::setHighlightColors(const IColor& fill, const IColor& text)
{
  mHighlightFill = fill;
  mHighlightText = text;
}

bool FreqKnobControl::anchored() const
{
  const IGEditorDelegate* dlg = GetDelegate();
  // Counts as not anchored when there is no delegate, no anchor index or no such parameter;
  // otherwise a normalized value above 0.5 means on.
  const IParam* anchor = dlg && mNoteAnchorParam >= 0 ? dlg->GetParam(mNoteAnchorParam) : nullptr;
  return anchor && anchor->GetNormalized() > 0.5;
}

void FreqKnobControl::sendAnchor(double value)
{
  IGEditorDelegate* dlg = GetDelegate();
  if (!dlg || mNoteAnchorParam < 0 || !dlg->GetParam(mNoteAnchorParam))
    return;
  // The Begin, Send and End calls report the change to the host as one gesture made from the UI.
  dlg->BeginInformHostOfParamChangeFromUI(mNoteAnchorParam);
  dlg->SendParameterValueFromUI(mNoteAnchorParam, value);
  dlg->EndInformHostOfParamChangeFromUI(mNoteAnchorParam);
}

void FreqKnobControl::OnInit()
{
  IVKnobControl::OnInit();
  refreshValueStr();
}

void FreqKnobControl::SetDirty(bool push, int valIdx)
{
  IVKnobControl::SetDirty(push, valIdx);
  refreshValueStr();
}

void FreqKnobControl::refreshValueStr()
{
  const IParam* param = GetParam();
  if (!param)
    return;
  if (mDisplayMode == kDisplayFixed)
  {
    SetValueStr(mFixedText.c_str());
    return;
  }
  // Frequency mode falls back to the parameter's own display text whenever the cutoff is not
  // anchored to a note.
  if (mDisplayMode == kDisplayParam || !anchored())
  {
    TextString str;
    param->GetDisplay(GetValue(), true, str, true);
    SetValueStr(str.Get());
    return;
  }
  SetValueStr(noteText(param->FromNormalized(GetValue())).c_str());
}

std::optional<double> FreqKnobControl::shownValue() const
{
  // A fixed text is no rounding of the frequency.
  return mDisplayMode == kDisplayFixed ? std::nullopt : CellFitted::shownValue();
}

void FreqKnobControl::DrawValue(IGfx& g, bool mouseOver)
{
  if (mHighlighted && mHighlightEnabled && mStyle.showValue)
  {
    IText text = mStyle.valueText;
    text.mFGColor = mHighlightText;
    const zarvo::ui::CellText& fit = fitValue(g, text);
    if (fit.asIs)
    {
      // When the text fits as it is, the fill reaches 10 px past the value box on each side.
      g.FillRect(mHighlightFill, mValueBounds.GetPadded(-10.f, 0.f, 10.f, 0.f), &GetBlend());
      g.DrawText(text, GetValueStr(), mValueBounds, &GetBlend());
      return;
    }
    // In a narrow cell the highlight reaches a little past the text, but not past the control.
    const IRECT shown = fit.text.empty() ? mValueBounds : fit.box;
    g.FillRect(mHighlightFill, shown.GetPadded(-10.f, 0.f, 10.f, 0.f).Intersect(valueRow()), &GetBlend());
    zarvo::ui::drawCellText(g, text, fit, &GetBlend());
    return;
  }
  CellKnob::DrawValue(g, mouseOver);
}

void FreqKnobControl::snapToNote()
{
  const IParam* param = GetParam();
  if (!param)
    return;
  const double f = param->FromNormalized(GetValue());
  if (!(f > 0.) || !std::isfinite(f))
    return;
  const double k = std::round(NoteNumber(f));
  // Constrain puts a note outside the parameter's range on the range edge, and the normalized
  // result is also clamped to 0..1.
  const double snapped = param->Constrain(440. * std::pow(2., (k - 69.) / 12.));
  SetValue(std::clamp(param->ToNormalized(snapped), 0., 1.));
  // The anchor is sent only while it is off, so repeated snaps during one Alt drag do not send it
  // again each time.
  if (mNoteAnchorParam >= 0 && !anchored())
    sendAnchor(1.);
  SetDirty(true);
}

void FreqKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  IVKnobControl::OnMouseDown(x, y, mod);
  if (mod.A)
    snapToNote();
}

void FreqKnobControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  if (mod.A)
  {
    // With Alt held the anchor stays on: the base drag moves the value, then snapToNote rounds it
    // and keeps the anchor set.
    IVKnobControl::OnMouseDrag(x, y, dX, dY, mod);
    snapToNote();
    return;
  }
  if (anchored())
    sendAnchor(0.);
  IVKnobControl::OnMouseDrag(x, y, dX, dY, mod);
}

void FreqKnobControl::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  if (mod.A)
  {
    IVKnobControl::OnMouseWheel(x, y, mod, d);
    snapToNote();
    return;
  }
  if (anchored())
    sendAnchor(0.);
  IVKnobControl::OnMouseWheel(x, y, mod, d);
}

void FreqKnobControl::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  if (anchored())
    sendAnchor(0.);
  IVKnobControl::OnMouseDblClick(x, y, mod);
}

} // namespace vemlor::ui
