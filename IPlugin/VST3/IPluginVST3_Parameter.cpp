/*
 * Implements the three host-facing parameter classes. The framework-parameter wrapper fills the
 * SDK's parameter info from the wrapped parameter and sends text and plain/normalised conversions
 * through it. The bypass and MIDI-controller objects defer to the SDK base classes. Every
 * normalised value the host passes in, and every normalised value handed back, goes through
 * HostUnitValue, so NaN becomes 0 and anything else is clamped to 0..1.
 */
#include "IPlugin/VST3/IPluginVST3_Parameter.h"

#include "IPlugin/VST3/IPluginVST3_ProcessorBase.h"
#include "IPlugin/VST3/IPluginVST3_Strings.h"

namespace plugkit {

using namespace Steinberg;
using namespace Steinberg::Vst;

IPluginVST3Parameter::IPluginVST3Parameter(IParam& param, ParamID id, UnitID unitId)
  : mParam(param)
{
  UTF8ToUTF16(param.GetName(), info.title, 128);
  info.shortTitle[0] = 0;
  UTF8ToUTF16(param.GetLabel(), info.units, 128);
  info.id = id;
  // A double parameter is continuous (step count 0); for any other type the parameter's range is
  // taken as the number of steps.
  info.stepCount = param.Type() == IParam::kTypeDouble ? 0 : static_cast<int32>(param.GetRange());
  info.defaultNormalizedValue = param.GetDefault(true);
  info.unitId = unitId;
  // Automation follows the framework parameter; an enum is also flagged as a list so the host can
  // show its entries.
  info.flags = param.GetCanAutomate() ? ParameterInfo::kCanAutomate : ParameterInfo::kNoFlags;
  if (param.Type() == IParam::kTypeEnum)
    info.flags |= ParameterInfo::kIsList;
  precision = param.GetDisplayPrecision();
  // The plug-in may already play other values than the defaults (a patch set while it was built).
  valueNormalized = param.GetNormalized();
}

void IPluginVST3Parameter::toString(ParamValue valueNormalized, String128 string) const
{
  TextString display;
  // The value is clamped before display, so a host asking about 1.5 gets the text for 1.0.
  mParam.GetDisplay(HostUnitValue(valueNormalized), true, display, true);
  UTF8ToUTF16(display.Get(), string, 128);
}

bool IPluginVST3Parameter::fromString(const TChar* string, ParamValue& valueNormalized) const
{
  // At most 128 UTF-16 units are read; a text ReadDisplay cannot parse returns false with
  // valueNormalized untouched.
  const std::optional<double> plain = mParam.ReadDisplay(UTF16ToUTF8(string, 128));
  if (!plain)
    return false;
  valueNormalized = HostUnitValue(mParam.ToNormalized(*plain));
  return true;
}

ParamValue IPluginVST3Parameter::toPlain(ParamValue valueNormalized) const
{
  return mParam.FromNormalized(HostUnitValue(valueNormalized));
}

ParamValue IPluginVST3Parameter::toNormalized(ParamValue plainValue) const
{
  return HostUnitValue(mParam.ToNormalized(plainValue));
}

// The kIsBypass flag and kBypassParamId, the id ProcessParameterChanges checks, make this the
// host's bypass switch. With two entries, normalised 0 is off and 1 is on.
IPluginVST3BypassParameter::IPluginVST3BypassParameter()
  : StringListParameter(STR16("Bypass"), IPluginVST3ProcessorBase::kBypassParamId, nullptr,
                        ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass, kRootUnitId)
{
  appendString(STR16("off"));
  appendString(STR16("on"));
}

void IPluginVST3BypassParameter::toString(ParamValue valueNormalized, String128 string) const
{
  StringListParameter::toString(HostUnitValue(valueNormalized), string);
}

ParamValue IPluginVST3BypassParameter::toPlain(ParamValue valueNormalized) const
{
  return StringListParameter::toPlain(HostUnitValue(valueNormalized));
}

ParamValue IPluginVST3BypassParameter::toNormalized(ParamValue plainValue) const
{
  return HostUnitValue(StringListParameter::toNormalized(plainValue));
}

// Step count 0 makes it continuous, and no flags means it is not offered for automation.
IPluginVST3ControllerParameter::IPluginVST3ControllerParameter(const TChar* title, ParamID id, ParamValue defaultValue,
                                                               UnitID unitId)
  : Parameter(title, id, nullptr, defaultValue, 0, ParameterInfo::kNoFlags, unitId)
{}

void IPluginVST3ControllerParameter::toString(ParamValue valueNormalized, String128 string) const
{
  Parameter::toString(HostUnitValue(valueNormalized), string);
}

bool IPluginVST3ControllerParameter::fromString(const TChar* string, ParamValue& valueNormalized) const
{
  ParamValue read = 0.0;
  if (!Parameter::fromString(string, read))
    return false;
  valueNormalized = HostUnitValue(read);
  return true;
}

// Plain and normalised are the same value; both directions only clamp.
ParamValue IPluginVST3ControllerParameter::toPlain(ParamValue valueNormalized) const
{
  return HostUnitValue(valueNormalized);
}

ParamValue IPluginVST3ControllerParameter::toNormalized(ParamValue plainValue) const
{
  return HostUnitValue(plainValue);
}

} // namespace plugkit
