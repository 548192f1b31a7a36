// The host's view of the parameters: one VST3 parameter object per framework parameter, and bypass.
#pragma once

#include "IPlugin/IPluginParameter.h"
#include "IPlugin/VST3/IPluginVST3_HostValues.h"

#include "public.sdk/source/vst/vstparameters.h"

namespace plugkit {

// Wraps a framework parameter it does not own; every conversion goes through that parameter. Main thread.
class IPluginVST3Parameter : public Steinberg::Vst::Parameter
{
public:
  IPluginVST3Parameter(IParam& param, Steinberg::Vst::ParamID id, Steinberg::Vst::UnitID unitId);

  void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
  // Reads every text toString gives, and a number in the parameter's unit; false, leaving
  // valueNormalized as it was, for a text that names no value.
  bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;
  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

  OBJ_METHODS(IPluginVST3Parameter, Parameter)

private:
  IParam& mParam;
};

// "Bypass", "off" / "on", the host's bypass switch. Main thread.
class IPluginVST3BypassParameter : public Steinberg::Vst::StringListParameter
{
public:
  IPluginVST3BypassParameter();

  // A value outside 0..1 (or NaN) counts as the nearer end instead of indexing outside the list.
  void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

  OBJ_METHODS(IPluginVST3BypassParameter, StringListParameter)
};

// A MIDI controller of channel 1 the host may map its input onto: plain and normalised are one
// 0..1 value, shown with the SDK's number format. Main thread.
class IPluginVST3ControllerParameter : public Steinberg::Vst::Parameter
{
public:
  IPluginVST3ControllerParameter(const Steinberg::Vst::TChar* title, Steinberg::Vst::ParamID id,
                                 Steinberg::Vst::ParamValue defaultValue, Steinberg::Vst::UnitID unitId);

  // Whatever the host passes, the text is a number in 0..1, which always fits the host's buffer.
  void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
  bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;
  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

  OBJ_METHODS(IPluginVST3ControllerParameter, Parameter)
};

} // namespace plugkit
