/*
 * Keeps each parameter's latest value where the audio thread can read it without a lock, builds
 * each block's snapshot from those values, and moves the values in use towards that snapshot one
 * tick at a time. BlockParamRecord::store converts a plain value (truncation, switch, decibels to
 * a linear factor, minus one) into atomic slots and advances a change counter. buildSnapshot reads
 * those slots and derives the main filter's shape and the pre-filter weights.
 * ModelParamUpdater::computeSteps turns the gap between the values in use and the snapshot into
 * per-tick increments. updateModelParams applies one increment per tick and calls a model setter
 * only when the composed value differs from what the model was last given; initAllParams sets
 * everything at once.
 */
#include "product/audio/model_params.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace zarvo {

namespace {

// NaN marks a value as unset. A comparison with it is never equal, so modulatedChanged treats a
// NaN cache entry as changed and hands the value to the model.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

using PreFilter = VemlorModel::PreFilter;

// One ramp step: stops at the target instead of passing it.
void rampStep(double& v, double step, double target)
{
  // A zero step leaves v exactly as it is, even when v is not at the target.
  if (step == 0.0)
    return;
  v += step;
  // Example: v 990, step 20, target 1000 gives 1010, which is past the target, so v becomes 1000.
  if ((step > 0.0 && v > target) || (step < 0.0 && v < target))
    v = target;
}

// The saturation type runs round its cycle of 3 and is not stopped at the target.
void rampStepCyclic(double& v, double step)
{
  // Only one wrap is made, which is enough for v in [0, 3) and |step| < 3. Example: 2.9 + 0.2 =
  // 3.1, which becomes 0.1.
  v += step;
  if (v >= 3.0)
    v -= 3.0;
  else if (v < 0.0)
    v += 3.0;
}

// Unlike ==, this finds two identical NaNs equal, so unset values count as unchanged, and it tells
// -0.0 apart from 0.0.
bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

int slotOf(int param) { return modSlotOf(param); }

// Indexed by stage k: 0 is the main filter, 1 is pre-filter A, 2 is pre-filter B. This matches the
// order of kStageCutoffPid and kStageDetunePid.
constexpr std::array<ramp::Index, 3> kStageCutoff = {ramp::kMainCutoff, ramp::kPreAFreq, ramp::kPreBFreq};
constexpr std::array<ramp::Index, 3> kStageDetune = {ramp::kMainDetune, ramp::kPreADetune, ramp::kPreBDetune};

// Ramped values read from the record as they are, with their parameters.
struct PlainField
{
  ramp::Index index;
  EParams param;
};

// The saturation type is not listed because buildSnapshot wraps it separately. The shape, feedback
// and pre-filter weights are derived there instead of being read.
constexpr PlainField kPlainFields[] = {
  {ramp::kMainCutoff, par_main_cutoff_hz},
  {ramp::kMainResonance, par_main_resonance},
  {ramp::kMainDrive, par_main_drive},
  {ramp::kBreakIntensity, par_break_intensity},
  {ramp::kBreakCharacter, par_break_character},
  {ramp::kBreakParam, par_break_param},
  {ramp::kBreakDouble, par_break_double},
  {ramp::kPreAFreq, par_preFlt_A_hz},
  {ramp::kPreARes, par_preFlt_A_res},
  {ramp::kPreBFreq, par_preFlt_B_hz},
  {ramp::kPreBRes, par_preFlt_B_res},
  {ramp::kBandMode, par_preFlt_band_mode},
  {ramp::kProcessingOrder, par_preFlt_processing_order},
  {ramp::kNegBandMix, par_neg_band_mix},
  {ramp::kMainDetune, par_main_detune},
  {ramp::kPreADetune, par_preFlt_A_detune},
  {ramp::kPreBDetune, par_preFlt_B_detune},
};

// Stored with the conversions parameter-change handling applies; every other stored parameter
// keeps its plain value.
enum class Conversion
{
  Plain,
  Truncate,
  MinusOne,
  Switch,
  Decibels,
  None, // not stored here
};

// Parameter ids from par_main_midi_note_on to par_preB_midi_cc_channel are excluded by their
// numeric range, not one by one.
Conversion conversionOf(int param)
{
  if (param >= par_main_midi_note_on && param <= par_preB_midi_cc_channel)
    return Conversion::None;
  switch (param)
  {
  case par_preFlt_A_pt:
  case par_preFlt_B_pt:
  case par_main_pass_type:
  case par_main_filter_model:
  case par_main_res_comp: return Conversion::Truncate;
  case par_break_character: return Conversion::MinusOne;
  case par_break_invert_fb:
  case par_main_ub_on:
  case par_preFlt_A_ub_on:
  case par_preFlt_B_ub_on: return Conversion::Switch;
  case par_main_gain: return Conversion::Decibels;
  case par_main_pt_variation:
  case par_morph_active:
  case par_morph_x:
  case par_morph_y:
  case par_main_cutoff_note_anchored:
  case par_preA_cutoff_note_anchored:
  case par_preB_cutoff_note_anchored: return Conversion::None;
  default: return Conversion::Plain;
  }
}

// A pre-filter's weights: its user blend, or the row of its pass type.
svf_coeffs preFilterWeights(const BlockParamRecord& record, int passTypeIndex, EParams ubOn, EParams ubLp)
{
  // A user blend reads three consecutive parameters starting at ubLp. A pass-type index outside
  // the table falls back to a pure low pass, {1, 0, 0}.
  if (record.value(ubOn) != 0.0)
    return {record.value(ubLp), record.value(ubLp + 1), record.value(ubLp + 2)};
  if (passTypeIndex < 0 || passTypeIndex >= static_cast<int>(kPreFltPassTypes.size()))
    return {1.0, 0.0, 0.0};
  return preFilterMixOf(kPreFltPassTypes[static_cast<size_t>(passTypeIndex)]);
}

} // namespace

// ---- ParamSnapshot, CurParams

void ParamSnapshot::setMainShape(const stage_coeffs& coeffs, double feedback)
{
  // The coefficients are copied in order starting at kShape0; the index enum keeps kShape0 to
  // kShape4 adjacent.
  std::copy(coeffs.begin(), coeffs.end(), ramped.begin() + ramp::kShape0);
  (*this)[ramp::kMainFeedback] = feedback;
}

void ParamSnapshot::setPreFilterMix(PreFilter which, const svf_coeffs& mix)
{
  // The three weights land at first, first + 1 and first + 2, which the enum names low, high and
  // band pass.
  const int first = which == PreFilter::A ? ramp::kPreALowPass : ramp::kPreBLowPass;
  std::copy(mix.begin(), mix.end(), ramped.begin() + first);
}

void CurParams::markUnset()
{
  ramped.fill(kUnset);
  breakInvert = -1;
  dampingRelease = dampingThreshold = dampingHold = kUnset;
  preAPassType = preBPassType = -1;
}

// For the saturation type, a gap over half the cycle is taken the other way round. Example: from
// 2.8 to 0.2, d = -2.6 becomes 0.4. Over 4 ticks the steps are 0.1 each: 2.9, then 3.0 wrapping to
// 0.0, then 0.1, then 0.2.
void CurParams::computeStepsTo(ParamStep& step, const ParamSnapshot& snap, double ticks) const
{
  for (size_t i = 0; i < ramped.size(); ++i)
  {
    double d = snap.ramped[i] - ramped[i];
    if (i == ramp::kSaturationType)
      d = d > 1.5 ? d - 3.0 : (d < -1.5 ? d + 3.0 : d);
    // A value at its target needs no division: zero over the tick count is that zero.
    step[i] = d != 0.0 ? d / ticks : d;
  }
}

// Only the ramped array is copied; breakInvert, the damping values and the pass types keep their
// current values.
void CurParams::snapContinuousFrom(const ParamSnapshot& snap) { ramped = snap.ramped; }

void CurParams::snapAllFrom(const ParamSnapshot& snap)
{
  ramped = snap.ramped;
  breakInvert = snap.breakInvert;
  dampingRelease = snap.dampingRelease;
  dampingThreshold = snap.dampingThreshold;
  dampingHold = snap.dampingHold;
  preAPassType = snap.preAPassType;
  preBPassType = snap.preBPassType;
}

// ---- BlockParamRecord

BlockParamRecord::BlockParamRecord()
{
  // Every parameter reads 0.0 until its first store.
  for (auto& v : mValues)
    v.store(0.0, std::memory_order_relaxed);
  for (auto& v : mPlain)
    v.store(0.0, std::memory_order_relaxed);
}

std::optional<double> BlockParamRecord::plainValue(int param) const
{
  // The oversampling parameter answers whatever its conversion, because store records its plain
  // value on a separate path.
  if (param < 0 || param >= kNumParams || (param != par_oversampling && conversionOf(param) == Conversion::None))
    return std::nullopt;
  return mPlain[static_cast<size_t>(param)].load(std::memory_order_relaxed);
}

bool BlockParamRecord::store(int param, double plainValue)
{
  // The plain value is kept for every id in range, including ids that return false below;
  // plainValue hides those.
  if (param >= 0 && param < kNumParams)
    mPlain[static_cast<size_t>(param)].store(plainValue, std::memory_order_relaxed);
  if (param == par_oversampling)
  {
    // Examples: 2.7 truncates to 2, giving a factor of 4; NaN gives 1; 5 clamps to 3, giving 8; -1
    // clamps to 0, giving 1. mValues is not written for this parameter.
    const double exponent = std::isnan(plainValue) ? 0.0 : std::clamp(std::trunc(plainValue), 0.0, 3.0);
    mOversampling.store(std::exp2(exponent), std::memory_order_relaxed);
    // The release pairs with the acquire in changes(): a reader that sees the new count also sees
    // the relaxed stores made before it.
    mChanges.fetch_add(1, std::memory_order_release);
    return true;
  }
  if (param < 0 || param >= kNumParams)
    return false;
  double stored = plainValue;
  switch (conversionOf(param))
  {
  case Conversion::None: return false;
  case Conversion::Plain: break;
  case Conversion::Truncate:
    // Clamping to ±1e9 before truncation keeps the later casts to int in range. Example: 2.9 is
    // stored as 2.
    stored = std::isnan(plainValue) ? 0.0 : std::trunc(std::clamp(plainValue, -1e9, 1e9));
    break;
  // updateModelParams adds the one back before composing modulation and subtracts it again for the
  // model.
  case Conversion::MinusOne: stored = plainValue - 1.0; break;
  case Conversion::Switch: stored = plainValue != 0.0 ? 1.0 : 0.0; break;
  // Examples: 0 dB gives 1, -6 dB gives about 0.501, and +20 dB gives 10.
  case Conversion::Decibels: stored = std::exp(kDbToLinear * plainValue); break;
  }
  mValues[static_cast<size_t>(param)].store(stored, std::memory_order_relaxed);
  mChanges.fetch_add(1, std::memory_order_release);
  return true;
}

void BlockParamRecord::buildSnapshot(ParamSnapshot& snap, OutputStage& out, const ParamModulator& modulator) const
{
  for (const PlainField& f : kPlainFields)
    snap[f.index] = value(f.param);
  const double sat = value(par_main_saturation_type);
  // Values in [3, 6) are folded once into [0, 3); for example, 3 becomes 0.
  snap[ramp::kSaturationType] = sat < 3.0 ? sat : sat - 3.0;
  snap.mainPassType = static_cast<int>(value(par_main_pass_type));
  snap.passTypeDepth = value(par_main_pt_depth);
  snap.passTypeTilt = value(par_main_pt_tilt);
  snap.breakInvert = static_cast<int>(value(par_break_invert_fb));
  snap.dampingRelease = value(par_damping_release);
  snap.dampingThreshold = value(par_damping_thresh);
  snap.dampingHold = value(par_damping_hold);
  snap.preAPassType = static_cast<int>(value(par_preFlt_A_pt));
  snap.preBPassType = static_cast<int>(value(par_preFlt_B_pt));

  // When the user blend is on, the five user coefficients and the user feedback are used.
  // Otherwise the shape comes from the pass type, with depth and tilt composed with their
  // controller modulation. That modulation therefore enters when the snapshot is built, not on
  // each tick.
  if (value(par_main_ub_on) != 0.0)
    snap.setMainShape({value(par_main_ub_u), value(par_main_ub_y1), value(par_main_ub_y2), value(par_main_ub_y3),
                       value(par_main_ub_y4)},
                      value(par_main_ub_fb));
  else
  {
    const auto type = static_cast<FilterPassType>(snap.mainPassType);
    snap.setMainShape(shapeOf(type, modulator.composeRelativeCC(par_main_pt_depth, snap.passTypeDepth),
                              modulator.composeRelativeCC(par_main_pt_tilt, snap.passTypeTilt)),
                      feedbackOf(type));
  }
  snap.setPreFilterMix(PreFilter::A,
                       preFilterWeights(*this, snap.preAPassType, par_preFlt_A_ub_on, par_preFlt_A_ub_lp));
  snap.setPreFilterMix(PreFilter::B,
                       preFilterWeights(*this, snap.preBPassType, par_preFlt_B_ub_on, par_preFlt_B_ub_lp));

  // The gain is already a linear factor because store applied the decibels conversion.
  out.dryWet = value(par_dry_wet);
  out.gain = value(par_main_gain);
  out.gainOnDry = value(par_gain_on_dry);
}

// ---- ModelParamUpdater

ModelParamUpdater::ModelParamUpdater(VemlorModel& model, NoteModeController& notes, const ModulationView& modulation)
  : mModel(model)
  , mNotes(notes)
  , mModulation(modulation)
{
  // An unset cache makes the first tick hand every modulated value to the model.
  clearModulationCache();
}

// These are pointers into mCur and into the snapshot, so the note-mode controller moves the ramps
// in place.
NoteModeController::CutoffRamps ModelParamUpdater::stageCutoffRamps(ParamSnapshot& snap, double ticks)
{
  using namespace ramp;
  return {{&mCur[kMainCutoff], &mCur[kPreAFreq], &mCur[kPreBFreq]},
          {&snap[kMainCutoff], &snap[kPreAFreq], &snap[kPreBFreq]},
          ticks};
}

void ModelParamUpdater::clearModulationCache()
{
  mModApplied.fill(kUnset);
  mSettled = false;
}

// The cache compares bytes, so a NaN target matches the same NaN, and -0.0 does not match 0.0. On
// an early return, mStill keeps the value it got from these same inputs.
void ModelParamUpdater::computeSteps(const ParamSnapshot& snap, double ticks)
{
  // While a patch holds still, block after block asks for the same steps.
  if (mStepsValid && ticks == mStepsTicks &&
      std::memcmp(snap.ramped.data(), mStepsTarget.data(), sizeof(mStepsTarget)) == 0 &&
      std::memcmp(mCur.ramped.data(), mStepsFrom.data(), sizeof(mStepsFrom)) == 0)
    return;
  mStepsValid = true;
  mStepsTicks = ticks;
  mStepsTarget = snap.ramped;
  mStepsFrom = mCur.ramped;
  mCur.computeStepsTo(mStep, snap, ticks);
  // Steps too small to move a value (a ramp that has arrived, or one within its last bits) leave
  // the ticks nothing to do.
  mStill = true;
  // Each step is tried on a copy. The loop stops at the first value that would move, leaving
  // mStill false.
  for (size_t i = 0; i < mStep.size() && mStill; ++i)
  {
    double v = mCur.ramped[i];
    if (i == ramp::kSaturationType)
      rampStepCyclic(v, mStep[i]);
    else
      rampStep(v, mStep[i], snap.ramped[i]);
    mStill = sameBits(v, mCur.ramped[i]);
  }
}

double ModelParamUpdater::composed(int param, double value) const
{
  const ModulationView::Slot& s = mModulation.slot(static_cast<size_t>(slotOf(param)));
  // An inactive slot passes the value through unchanged.
  return s.active ? composeRelativeCC(*s.param, s.frequency, s.settings, value) : value;
}

bool ModelParamUpdater::tickChangesNothing(const ParamSnapshot& snap) const
{
  // Every condition here must hold for the tick to be skipped.
  if (!mStill || !mSettled || mModulation.anyActive())
    return false;
  for (int k = 0; k < 3; ++k)
    if (mNotes.followsNotes(k))
      return false;
  // The last comparison catches writes to mCur since the last settled tick, such as
  // snapContinuousFrom or the note-mode controller writing through stageCutoffRamps. The damping
  // values and breakInvert are checked separately because they are not ramped.
  return snap.breakInvert == mCur.breakInvert && sameBits(snap.dampingRelease, mCur.dampingRelease) &&
         sameBits(snap.dampingThreshold, mCur.dampingThreshold) && sameBits(snap.dampingHold, mCur.dampingHold) &&
         std::memcmp(mCur.ramped.data(), mSettledCur.ramped.data(), sizeof(mCur.ramped)) == 0;
}

bool ModelParamUpdater::modulatedChanged(int param, double value, double& composed)
{
  composed = this->composed(param, value);
  double& applied = mModApplied[static_cast<size_t>(slotOf(param))];
  // Plain == is used here, so a NaN cache entry left by clearModulationCache always counts as
  // changed.
  if (composed == applied)
    return false;
  applied = composed;
  return true;
}

void ModelParamUpdater::updateModelParams(const ParamSnapshot& snap, int filterModel, int resonanceCompensation)
{
  using namespace ramp;
  const auto step = [&](Index i) { rampStep(mCur[i], mStep[static_cast<size_t>(i)], snap[i]); };
  double v = 0.0;

  // Both settings are checked before the early return, so a change reaches the model even on a
  // tick where nothing else moves.
  if (filterModel != mLastFilterModel)
  {
    mLastFilterModel = filterModel;
    mModel.setFilterModel(filterModel);
  }
  if (resonanceCompensation != mLastResonanceCompensation)
  {
    mLastResonanceCompensation = resonanceCompensation;
    mModel.setResonanceCompensation(resonanceCompensation);
  }
  if (tickChangesNothing(snap))
    return;

  for (int k = 0; k < 3; ++k)
  {
    const Index cutoffIdx = kStageCutoff[static_cast<size_t>(k)];
    const Index detuneIdx = kStageDetune[static_cast<size_t>(k)];
    const int cutoffPid = kStageCutoffPid[static_cast<size_t>(k)];
    const int detunePid = kStageDetunePid[static_cast<size_t>(k)];
    // The detune is always stepped. While a stage follows notes, the note-mode controller supplies
    // the frequency and the cutoff ramp is not stepped here.
    step(detuneIdx);
    double f = 0.0;
    if (mNotes.followsNotes(k))
      f = mNotes.advanceTick(k);
    else
    {
      step(cutoffIdx);
      f = mCur[cutoffIdx];
    }
    const ModulationView::Slot& cutoffSlot = mModulation.slot(static_cast<size_t>(slotOf(cutoffPid)));
    if (cutoffSlot.active)
    {
      const SlotModulation& m = cutoffSlot.settings;
      // Cutoff modulation is applied in octaves rather than through composed(). Example:
      // controllerValue 0.75, bipolar, depth 2 gives c = 0.5 and 1 octave before smoothing, which
      // doubles f. The result is clamped to 1 .. 20000.
      const double c = m.bipolar ? 2.0 * (m.controllerValue - 0.5) : m.controllerValue;
      const double octaves = mNotes.smoothCutoffModulation(k, c * m.depth);
      f = std::clamp(f * std::exp2(octaves), 1.0, 20000.0);
    }
    const double dt = composed(detunePid, mCur[detuneIdx]);
    double& fApplied = mModApplied[static_cast<size_t>(slotOf(cutoffPid))];
    double& dtApplied = mModApplied[static_cast<size_t>(slotOf(detunePid))];
    // The cutoff and detune cache entries are updated together, and a stage is set again when
    // either of them moved.
    if (f == fApplied && dt == dtApplied)
      continue;
    if (k == 0)
      mModel.setMainCutoff(f, dt);
    else
      mModel.setPreFilterCutoff(k == 1 ? PreFilter::A : PreFilter::B, f, dt);
    fApplied = f;
    dtApplied = dt;
  }

  step(kMainResonance);
  if (modulatedChanged(par_main_resonance, mCur[kMainResonance], v))
    mModel.setMainResonance(v);
  step(kMainDrive);
  if (modulatedChanged(par_main_drive, mCur[kMainDrive], v))
    mModel.setMainDrive(v);
  // The saturation type wraps round its cycle instead of stopping at the target.
  rampStepCyclic(mCur[kSaturationType], mStep[kSaturationType]);
  if (modulatedChanged(par_main_saturation_type, mCur[kSaturationType], v))
    mModel.setSaturationType(v);

  bool shapeMoves = false;
  for (int i = kShape0; i <= kShape4; ++i)
  {
    step(static_cast<Index>(i));
    // The shape coefficients are not modulated. All five are handed over together when any of
    // their steps is nonzero.
    shapeMoves = shapeMoves || mStep[static_cast<size_t>(i)] != 0.0;
  }
  if (shapeMoves)
    mModel.setStageMix({mCur[kShape0], mCur[kShape1], mCur[kShape2], mCur[kShape3], mCur[kShape4]});
  if (mStep[kMainFeedback] != 0.0)
  {
    step(kMainFeedback);
    mModel.setFeedbackLowCut(mCur[kMainFeedback]);
  }

  for (const PreFilter which : {PreFilter::A, PreFilter::B})
  {
    const int first = which == PreFilter::A ? kPreALowPass : kPreBLowPass;
    bool moves = false;
    for (int i = first; i < first + 3; ++i)
    {
      step(static_cast<Index>(i));
      moves = moves || mStep[static_cast<size_t>(i)] != 0.0;
    }
    if (moves)
      mModel.setPreFilterMix(which,
                             {mCur.ramped[static_cast<size_t>(first)], mCur.ramped[static_cast<size_t>(first) + 1],
                              mCur.ramped[static_cast<size_t>(first) + 2]});
  }

  step(kBreakIntensity);
  if (modulatedChanged(par_break_intensity, mCur[kBreakIntensity], v))
    mModel.setBreakIntensity(v);
  step(kBreakCharacter);
  // Composition sees the character with the one added back, and the model gets the result with the
  // one subtracted again.
  if (modulatedChanged(par_break_character, mCur[kBreakCharacter] + 1.0, v))
    mModel.setBreakCharacter(v - 1.0);
  step(kBreakParam);
  if (modulatedChanged(par_break_param, mCur[kBreakParam], v))
    mModel.setBreakParam(v);
  step(kBreakDouble);
  if (modulatedChanged(par_break_double, mCur[kBreakDouble], v))
    mModel.setBreakDouble(v);

  step(kPreARes);
  if (modulatedChanged(par_preFlt_A_res, mCur[kPreARes], v))
    mModel.setPreFilterResonance(PreFilter::A, v);
  step(kPreBRes);
  if (modulatedChanged(par_preFlt_B_res, mCur[kPreBRes], v))
    mModel.setPreFilterResonance(PreFilter::B, v);

  step(kBandMode);
  // These three are written directly to model fields rather than through setters.
  if (modulatedChanged(par_preFlt_band_mode, mCur[kBandMode], v))
    mModel.bandMode = v;
  step(kProcessingOrder);
  if (modulatedChanged(par_preFlt_processing_order, mCur[kProcessingOrder], v))
    mModel.processingOrder = v;
  step(kNegBandMix);
  if (modulatedChanged(par_neg_band_mix, mCur[kNegBandMix], v))
    mModel.negBandMix = v;

  // breakInvert and the damping values are not ramped; each tick takes them straight from the
  // snapshot.
  if (snap.breakInvert != mCur.breakInvert)
  {
    mCur.breakInvert = snap.breakInvert;
    mModel.setInvertFeedback(mCur.breakInvert != 0);
  }
  mCur.dampingRelease = snap.dampingRelease;
  if (modulatedChanged(par_damping_release, mCur.dampingRelease, v))
    mModel.setDampingRelease(v);
  mCur.dampingThreshold = snap.dampingThreshold;
  if (modulatedChanged(par_damping_thresh, mCur.dampingThreshold, v))
    mModel.setDampingThreshold(v);
  mCur.dampingHold = snap.dampingHold;
  if (modulatedChanged(par_damping_hold, mCur.dampingHold, v))
    mModel.setDampingHold(v);

  // The tick is settled only when no value moves, no slot is active and no stage follows notes.
  // mSettledCur then records mCur so that tickChangesNothing can confirm nothing has written to it
  // since.
  mSettled = mStill && !mModulation.anyActive();
  for (int k = 0; k < 3 && mSettled; ++k)
    mSettled = !mNotes.followsNotes(k);
  if (mSettled)
    mSettledCur = mCur;
}

// Every value in use jumps to the snapshot, and note-following stages restart their gliders at the
// snapshot's cutoff. The filter model and resonance compensation are not set here;
// updateModelParams handles them on their own.
void ModelParamUpdater::initAllParams(const ParamSnapshot& snap)
{
  using namespace ramp;
  mCur.snapAllFrom(snap);
  for (int k = 0; k < 3; ++k)
  {
    if (mNotes.followsNotes(k))
      mNotes.restartGlider(k, mCur[kStageCutoff[static_cast<size_t>(k)]]);
  }

  mModel.setMainCutoff(mCur[kMainCutoff], mCur[kMainDetune]);
  mModel.setMainResonance(mCur[kMainResonance]);
  mModel.setMainDrive(mCur[kMainDrive]);
  mModel.setSaturationType(mCur[kSaturationType]);
  mModel.setStageMix({mCur[kShape0], mCur[kShape1], mCur[kShape2], mCur[kShape3], mCur[kShape4]});
  mModel.setFeedbackLowCut(mCur[kMainFeedback]);
  mModel.setBreakIntensity(mCur[kBreakIntensity]);
  mModel.setBreakCharacter(mCur[kBreakCharacter]);
  mModel.setBreakParam(mCur[kBreakParam]);
  mModel.setBreakDouble(mCur[kBreakDouble]);
  mModel.setInvertFeedback(mCur.breakInvert != 0);
  mModel.setDampingRelease(mCur.dampingRelease);
  mModel.setDampingThreshold(mCur.dampingThreshold);
  mModel.setDampingHold(mCur.dampingHold);
  mModel.setPreFilterCutoff(PreFilter::A, mCur[kPreAFreq], mCur[kPreADetune]);
  mModel.setPreFilterCutoff(PreFilter::B, mCur[kPreBFreq], mCur[kPreBDetune]);
  mModel.setPreFilterResonance(PreFilter::A, mCur[kPreARes]);
  mModel.setPreFilterResonance(PreFilter::B, mCur[kPreBRes]);
  mModel.setPreFilterMix(PreFilter::A, {mCur[kPreALowPass], mCur[kPreAHighPass], mCur[kPreABandPass]});
  mModel.setPreFilterMix(PreFilter::B, {mCur[kPreBLowPass], mCur[kPreBHighPass], mCur[kPreBBandPass]});
  mModel.bandMode = mCur[kBandMode];
  mModel.processingOrder = mCur[kProcessingOrder];
  mModel.negBandMix = mCur[kNegBandMix];
  // The model now holds unmodulated values: the next tick hands every modulated one again.
  clearModulationCache();
}

} // namespace zarvo
