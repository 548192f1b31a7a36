/*
 * Processes each host block of the plug-in's audio. Input is copied into wet and dry buffers, with
 * non-finite samples zeroed. The parameter snapshot is rebuilt only when the record, note mode,
 * modulation or morph moved. The wet signal is oversampled and run through the model in ticks of
 * kTickLength samples, with MIDI dispatched at each tick, while the dry path is delayed by the
 * oversampler's latency. Both paths then get smoothed mix and gain and are summed. A change of
 * oversampling factor fades out, switches mid-block where the fade reaches silence, then fades
 * back in.
 */
#include "product/audio/audio_path.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "IPlugin/IPluginThreadRole.h"
#include "product/params/morph_param_table.h"
#include "utils/denormal_guard.h"
#include "utils/morph/morph_controller.h"

namespace zarvo {

namespace {

// NaN marks a smoother with no previous value; smooth then jumps straight to its target instead of
// ramping.
constexpr double kNoPrevious = std::numeric_limits<double>::quiet_NaN();

// The status's high nibble; 0 for data bytes and system messages.
int statusNibble(uint8_t status) { return status < 0x80 || (status >> 4) == 0xF ? 0 : status >> 4; }

// Gives each channel its own run of frames in one contiguous store and sets the remaining pointers
// to null. With 512 frames, channel 1 starts at offset 512.
void layOut(std::vector<double>& store, AudioBuffer::ChannelPtrs& ptrs, int channels, size_t frames)
{
  ptrs.fill(nullptr);
  for (int c = 0; c < channels; ++c)
    ptrs[static_cast<size_t>(c)] = store.data() + static_cast<size_t>(c) * frames;
}

// A non-finite sample (a glitch upstream) comes in as silence: the filters, the oversampler's
// stages and the dry path's delay would each keep it and leave the output non-finite until a reset.
// Two samples at a time: a mask of |x| <= the largest double, which NaN and infinities fail.
void copyFinite(const double* in, double* out, size_t n)
{
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d largest = _mm_set1_pd(std::numeric_limits<double>::max());
  size_t i = 0;
  for (; i + 2 <= n; i += 2)
  {
    const __m128d x = _mm_loadu_pd(in + i);
    // andnot with -0.0 clears the sign bit to give |x|. The compare yields all ones where |x| is
    // at most the largest double and zeros for NaN, which compares false, and for infinities. The
    // and therefore keeps finite samples and writes +0 for the others.
    _mm_storeu_pd(out + i, _mm_and_pd(x, _mm_cmple_pd(_mm_andnot_pd(sign, x), largest)));
  }
  // An odd count leaves one last sample for the scalar test.
  if (i < n)
    out[i] = std::isfinite(in[i]) ? in[i] : 0.0;
}

} // namespace

// Returns false when the engine reports no new blend at this position. Otherwise each resolved row
// is converted from normalized to plain with the modulator's parameter. The main filter's shape
// and both pre-filter blends are resolved, and all of it is handed to the engine as the block's
// derived values.
bool updateMorphBlend(morph::MorphController& morph, const ParamModulator& modulator)
{
  morph::MorphEngine& engine = morph.engine();
  if (!engine.blendBlock(morph.morphX(), morph.morphY()))
    return false;
  morph::MorphValues plain{};
  for (size_t row = 0; row < morph::kNumMorphParams; ++row)
    plain[row] = modulator.param(morph::kMorphParams[row].param).FromNormalized(engine.resolved()[row]);

  stage_coeffs shape{};
  std::array<double, 6> mainShape{};
  // The sixth value is written straight into slot 5, and the copy fills the slots before it with
  // the coefficients; applyMorphBlend reads the same layout back.
  morph.resolveMainPTShapeInto(shape, mainShape[5]);
  std::copy(shape.begin(), shape.end(), mainShape.begin());
  const morph::Weights shapeWeights = morph.blockShapeWeights();
  engine.setBlockDerived(plain, mainShape, morph.resolvePreFltBlendInto(shapeWeights, zarvo::morph::kPreFltAShape),
                         morph.resolvePreFltBlendInto(shapeWeights, zarvo::morph::kPreFltBShape));
  return true;
}

void applyMorphRows(const morph::MorphController& morph, const ModulationView& modulation, ParamSnapshot& snap,
                    OutputStage& out, NoteModeController::Snapshots& notes)
{
  const morph::MorphEngine::BlockBlend& blend = morph.engine().blockBlend();
  for (size_t row = 0; row < morph::kNumMorphParams; ++row)
  {
    const int param = morph::kMorphParams[row].param;
    // A row held by modulation, or one whose restored value the morph keeps, stays at the
    // snapshot's value.
    if (!modulation.held(param) && !morph.keepsRestoredValue(row))
      applyMorphedValue(snap, out, notes, modulation, param, blend.plain[row]);
  }
}

void applyMorphBlend(const morph::MorphController& morph, const ModulationView& modulation, ParamSnapshot& snap,
                     OutputStage& out, NoteModeController::Snapshots& notes)
{
  applyMorphRows(morph, modulation, snap, out, notes);
  const morph::MorphEngine::BlockBlend& blend = morph.engine().blockBlend();
  snap.setMainShape(
    {blend.mainShape[0], blend.mainShape[1], blend.mainShape[2], blend.mainShape[3], blend.mainShape[4]},
    blend.mainShape[5]);
  snap.setPreFilterMix(VemlorModel::PreFilter::A, blend.preFilterA);
  snap.setPreFilterMix(VemlorModel::PreFilter::B, blend.preFilterB);
}

// The three smoothers start without a previous value, so the first block sets them at their
// targets.
AudioPath::AudioPath(const BlockParamRecord& record, NoteModeController& notes, AudioPathHost& host)
  : mRecord(record)
  , mNotes(notes)
  , mHost(host)
  , mView(host)
  , mUpdater(mModel, notes, mView)
  , mMix{kNoPrevious}
  , mWetGain{kNoPrevious}
  , mDryGain{kNoPrevious}
{
  // Reserved ahead of time; queueMidi never pushes past kMidiQueueCapacity, so the audio thread
  // stays within this capacity.
  mMidiQueue.reserve(kMidiQueueCapacity);
}

void AudioPath::prepare(const ProcessSetup& setup)
{
  mPreparedRate = setup.sampleRate;
  // The rate is stored before grow, because grow prepares the oversampler with mPreparedRate.
  grow(setup.numChannels, setup.maxBlockSize);
  reset();
}

void AudioPath::grow(int maxChannels, int maxFrames)
{
  // Channels are clamped to what ChannelPtrs can hold, and negative frame counts become 0.
  const int channels = std::clamp(maxChannels, 0, static_cast<int>(AudioBuffer::kMaxChannels));
  const int frames = std::max(maxFrames, 0);
  // Buffers only grow; a smaller request keeps the sizes already allocated.
  if (channels <= mMaxChannels && frames <= mMaxFrames)
    return;
  mMaxChannels = std::max(mMaxChannels, channels);
  mMaxFrames = std::max(mMaxFrames, frames);
  const size_t hostFrames = static_cast<size_t>(mMaxFrames);
  const size_t osFrames = hostFrames * Oversampler::kMaxFactor;
  mWetStore.assign(static_cast<size_t>(mMaxChannels) * hostFrames, 0.0);
  mDryStore.assign(static_cast<size_t>(mMaxChannels) * hostFrames, 0.0);
  // 2 channels of 512 frames give wet and dry stores of 1024 doubles each and an oversampled store
  // of 1024 × kMaxFactor.
  mOversampledStore.assign(static_cast<size_t>(mMaxChannels) * osFrames, 0.0);
  layOut(mWetStore, mWetPtrs, mMaxChannels, hostFrames);
  layOut(mDryStore, mDryPtrs, mMaxChannels, hostFrames);
  layOut(mOversampledStore, mOversampledPtrs, mMaxChannels, osFrames);
  mRamp.assign(hostFrames, 0.0);
  mGain.assign(hostFrames, 0.0);
  // Zeroing the count makes process rebuild the ramp for the new buffer.
  mRampFrames = 0;
  mOversampler.prepare({mPreparedRate, mMaxFrames, mMaxChannels});
  mDryDelay.prepare(mMaxChannels);
}

// Forgets everything carried between blocks. The snapshot is rebuilt, parameters are set afresh,
// smoothers jump to their targets, and the factor comes from the record. The fade stands at full
// level, and with mPlayed false the next factor change applies without a fade.
void AudioPath::reset() noexcept
{
  mSnapshotCurrent = false;
  mView.forget();
  mUpdater.current().markUnset();
  mMix.previous = mWetGain.previous = mDryGain.previous = kNoPrevious;
  mOversampler.reset();
  mDryDelay.reset(0);
  useFactor(static_cast<int>(mRecord.oversamplingFactor()), mPreparedRate);
  mModel.reset();
  mFadeLevel = kFactorFadeFrames;
  mFadeDirection = 0;
  mPlayed = false;
}

// The model runs at the oversampled rate, e.g. 48000 Hz at factor 2 gives 96000 Hz. The dry delay
// equals the oversampler's latency so both paths line up. Both use the factor read back after
// setFactor.
void AudioPath::useFactor(int factor, double sampleRate)
{
  mOversampler.setFactor(factor);
  mModel.setRateKeepingState(sampleRate * mOversampler.factor());
  mDryDelay.setDelay(Oversampler::latencySamples(mOversampler.factor()));
}

void AudioPath::queueMidi(const plugkit::IMidiMsg& msg)
{
  PLUGKIT_ASSERT_AUDIO_THREAD();
  const int nibble = statusNibble(msg.mStatus);
  // Only note off (8), note on (9) and control change (11) are queued; once the queue is full,
  // further messages are not added.
  if ((nibble == 8 || nibble == 9 || nibble == 11) && mMidiQueue.size() < kMidiQueueCapacity)
    mMidiQueue.push_back(msg);
}

// Runs at the start of every block. At an unchanged rate, a factor change fades out rather than
// applying at once, and returning to the factor in use mid-fade turns the fade back up. A new rate
// applies the factor at once and drops all smoothed and cached values, which were computed for the
// old rate.
void AudioPath::checkRateAndFactor(double sampleRate)
{
  const int target = Oversampler::supportedFactor(static_cast<int>(mRecord.oversamplingFactor()));
  if (sampleRate == mLastHostRate)
  {
    // A new factor alone keeps the values in use.
    if (target == mOversampler.factor())
    {
      if (mFadeLevel < kFactorFadeFrames)
        mFadeDirection = 1; // back at the factor in use before the fade out ended
    }
    else if (mPlayed)
    {
      // Fade out; the factor changes where the fade reaches silence, in this block or a later one.
      mFactorTarget = target;
      mFadeDirection = -1;
    }
    else
      useFactor(target, sampleRate); // nothing to fade since the reset
    return;
  }
  useFactor(target, sampleRate);
  mFadeLevel = kFactorFadeFrames;
  mFadeDirection = 0;
  mLastHostRate = sampleRate;
  mUpdater.current().markUnset();
  mMix.previous = mWetGain.previous = mDryGain.previous = kNoPrevious;
  mUpdater.clearModulationCache();
  mNotes.clearModulationSmoothers();
}

// Sends queued messages with offsets in [from, to) to note mode or to the host's controller
// dispatch. It returns whether a controller came by, so the caller can refresh modulation.
bool AudioPath::dispatchMidi(int from, int to, double osRate, bool sorted, size_t& cursor)
{
  bool controllers = false;
  const auto dispatch = [&](const plugkit::IMidiMsg& msg) {
    const int nibble = statusNibble(msg.mStatus);
    if (nibble == 8 || nibble == 9)
      mNotes.handleNoteMessage(msg, osRate);
    else if (nibble == 11)
    {
      mHost.dispatchController(msg);
      controllers = true;
    }
  };
  if (sorted)
  {
    // Offsets in ascending order: each message is looked at once over the whole block.
    for (; cursor < mMidiQueue.size() && mMidiQueue[cursor].mOffset < to; ++cursor)
    {
      if (mMidiQueue[cursor].mOffset >= from)
        dispatch(mMidiQueue[cursor]);
    }
    return controllers;
  }
  for (const plugkit::IMidiMsg& msg : mMidiQueue)
  {
    if (msg.mOffset >= from && msg.mOffset < to)
      dispatch(msg);
  }
  return controllers;
}

// A raised-cosine ramp from 0 to 1 across the block; 5 frames give 0, 0.146, 0.5, 0.854, 1. A
// one-frame block gets 1, so the new value applies at once.
void AudioPath::rebuildRamp(int nFrames)
{
  if (nFrames == 1)
    mRamp[0] = 1.0;
  for (int i = 0; nFrames > 1 && i < nFrames; ++i)
    mRamp[static_cast<size_t>(i)] = 0.5 * (1.0 - std::cos(std::numbers::pi * i / (nFrames - 1)));
  mRampFrames = nFrames;
}

// Moves the smoother a kappa share toward its target, snapping once within 1e-6. If it moved,
// mGain gets a per-frame ramp from the old value to the new one and the call returns true;
// otherwise m is a constant gain. E.g. previous 0, target 1 and kappa 0.25 give m 0.25, reached on
// the last frame.
bool AudioPath::smooth(Smoother& s, double target, double kappa, int nFrames, double& m)
{
  const double p = s.previous;
  if (std::isnan(p))
  {
    m = s.previous = target;
    return false;
  }
  m = p + (target - p) * kappa;
  if (std::abs(target - m) <= 1e-6)
    m = target;
  s.previous = m;
  if (m == p)
    return false;
  for (int i = 0; i < nFrames; ++i)
    mGain[static_cast<size_t>(i)] = p + mRamp[static_cast<size_t>(i)] * (m - p);
  return true;
}

void AudioPath::applyOutputStage(int nCh, int nFrames, double sampleRate)
{
  const auto scale = [nFrames](double* const x, double factor) {
    for (int i = 0; i < nFrames; ++i)
      x[i] *= factor;
  };
  const auto shape = [this, nFrames](double* const x) {
    for (int i = 0; i < nFrames; ++i)
      x[i] *= mGain[static_cast<size_t>(i)];
  };
  // kappa is the block's share of a 10 ms span: 128 frames at 48000 Hz give a span of 480 and a
  // kappa of 0.267. Blocks of 480 frames or more reach the target at once.
  const double span = std::max(1.0, 0.01 * sampleRate);
  const double kappa = std::min(1.0, nFrames / span);
  double m = 0.0;

  // The mix ramp scales the wet path and its complement scales the dry path, so their weights
  // always sum to 1.
  if (smooth(mMix, mView.composeRelativeCC(par_dry_wet, mOutput.dryWet), kappa, nFrames, m))
  {
    for (int c = 0; c < nCh; ++c)
      shape(mWetPtrs[static_cast<size_t>(c)]);
    for (int i = 0; i < nFrames; ++i)
      mGain[static_cast<size_t>(i)] = 1.0 - mGain[static_cast<size_t>(i)];
    for (int c = 0; c < nCh; ++c)
      shape(mDryPtrs[static_cast<size_t>(c)]);
  }
  else
  {
    for (int c = 0; c < nCh; ++c)
    {
      scale(mWetPtrs[static_cast<size_t>(c)], m);
      scale(mDryPtrs[static_cast<size_t>(c)], 1.0 - m);
    }
  }

  // The logarithm and the exponentials again only for values that moved.
  GainTargets& g = mGainTargets;
  // Compared bitwise, so a NaN gain counts as unchanged instead of forcing the logarithm and
  // exponentials every block.
  const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  if (!g.valid || !same(g.gain, mOutput.gain))
  {
    g.gain = mOutput.gain;
    g.gainDb = kLinearToDb * std::log(std::abs(mOutput.gain));
    // Clearing valid forces the exponentials below to be recomputed from the new dB value.
    g.valid = false;
  }
  const double gainDb = mView.composeRelativeCC(par_main_gain, g.gainDb);
  const double dryShare = std::clamp(mOutput.gainOnDry, 0.0, 1.0);
  if (!g.valid || !same(g.modulatedDb, gainDb) || !same(g.dryShare, dryShare))
  {
    g.modulatedDb = gainDb;
    g.dryShare = dryShare;
    g.wet = std::exp(kDbToLinear * gainDb);
    // The dry path takes the dB gain scaled by its share: +6 dB with gainOnDry 0.5 gives the dry
    // path +3 dB and the wet path +6 dB.
    g.dry = std::exp(kDbToLinear * gainDb * dryShare);
    g.valid = true;
  }
  const auto applyGain = [&](Smoother& s, double target, const AudioBuffer::ChannelPtrs& ptrs) {
    if (smooth(s, target, kappa, nFrames, m))
      for (int c = 0; c < nCh; ++c)
        shape(ptrs[static_cast<size_t>(c)]);
    else if (m != 1.0)
      for (int c = 0; c < nCh; ++c)
        scale(ptrs[static_cast<size_t>(c)], m);
  };
  applyGain(mWetGain, g.wet, mWetPtrs);
  applyGain(mDryGain, g.dry, mDryPtrs);
}

// Fades the wet buffers, which by now hold wet plus dry, around a factor change. The first
// fadeOutFrames frames step the level down one per frame. While fading in, the rest of the block
// steps it up until kFactorFadeFrames. Frames past either fade are left at full level.
void AudioPath::applyFactorFade(int nCh, int nFrames, int fadeOutFrames)
{
  if (mFadeDirection == 0 && fadeOutFrames == 0)
    return;
  // A raised cosine of the level, so that the fade starts and ends without a corner.
  const auto gainAt = [](int level) {
    return 0.5 * (1.0 - std::cos(std::numbers::pi * level / static_cast<double>(kFactorFadeFrames)));
  };
  int level = mFadeLevel;
  int i = 0;
  for (; i < fadeOutFrames; ++i)
    mGain[static_cast<size_t>(i)] = gainAt(--level);
  for (; i < nFrames && mFadeDirection > 0 && level < kFactorFadeFrames; ++i)
    mGain[static_cast<size_t>(i)] = gainAt(++level);
  mFadeLevel = level;
  if (mFadeDirection > 0 && level == kFactorFadeFrames)
    mFadeDirection = 0;
  const int faded = i; // full level from here on
  for (int c = 0; c < nCh; ++c)
  {
    double* const x = mWetPtrs[static_cast<size_t>(c)];
    for (int j = 0; j < faded; ++j)
      x[j] *= mGain[static_cast<size_t>(j)];
  }
}

// Processes frames [from, to) at the factor in use. Note mode starts its block even for an empty
// span, so its ramps carry across a mid-block switch. The dry part is delayed, the wet part
// upsampled and run through the model tick by tick, with parameters updated and MIDI dispatched
// per tick, then downsampled back into the span.
void AudioPath::processSpan(const AudioBuffer& wet, int from, int to, double sampleRate, bool sorted, size_t& cursor)
{
  const int factor = mOversampler.factor();
  const double osRate = sampleRate * factor;
  const int frames = to - from;
  const int total = std::max(frames, 0) * factor;
  const int ticks = (total + kTickLength - 1) / kTickLength;
  // Ticks round up, e.g. a total one sample past a multiple of kTickLength adds a tick. rampTicks
  // is 10 ms at the oversampled rate counted in ticks, at least 1. Parameter steps spread over the
  // larger of the two, so a short block still ramps over 10 ms.
  const int rampTicks = std::max(1, static_cast<int>(std::lround(0.01 * osRate / kTickLength)));
  // The snapshot holds this block's changes: a stage switched on with them rests where they lead.
  mNotes.beginBlock(osRate, mUpdater.stageCutoffRamps(mSnapshot, std::max(ticks, rampTicks)));
  if (frames <= 0)
    return;
  const size_t nCh = wet.numChannels();
  AudioBuffer::ChannelPtrs dry{};
  for (size_t c = 0; c < nCh; ++c)
    dry[c] = mDryPtrs[c] + from;
  mDryDelay.process(dry.data(), static_cast<int>(nCh), frames);

  AudioBuffer span = wet.subBuffer(static_cast<size_t>(from), static_cast<size_t>(frames));
  AudioBuffer oversampled(mOversampledPtrs, nCh, static_cast<size_t>(frames) * static_cast<size_t>(factor));
  if (factor > 1)
    mOversampler.upsample(span, oversampled);
  AudioBuffer& block = factor > 1 ? oversampled : span;
  mOversampler.keepModelInput(block);
  mUpdater.computeSteps(mSnapshot, std::max(ticks, rampTicks));

  const int filterModel = mRecord.filterModel();
  const int resonanceCompensation = mRecord.resonanceCompensation();
  for (int pos = 0; pos < total; pos += kTickLength)
  {
    const int len = std::min(kTickLength, total - pos);
    // Modulation that a controller moved takes effect at its own tick.
    if (dispatchMidi(from + pos / factor, from + (pos + len) / factor, osRate, sorted, cursor))
      mView.refresh();
    mUpdater.updateModelParams(mSnapshot, filterModel, resonanceCompensation);
    AudioBuffer tick = block.subBuffer(static_cast<size_t>(pos), static_cast<size_t>(len));
    mModel.processBuffer(tick);
  }
  mOversampler.keepModelOutput(block);
  // Continuous values snap to the snapshot only when this span covered the whole ramp; after a
  // shorter span they stay mid-ramp.
  if (ticks >= rampTicks)
    mUpdater.current().snapContinuousFrom(mSnapshot);
  if (factor > 1)
    mOversampler.downsample(oversampled, span);
}

// Null pointer arrays count as zero channels. Frames and channels are clamped to what prepare
// sized, and the block processes the smaller of the input and output channel counts.
void AudioPath::process(const double* const* inputs, int numInputs, double* const* outputs, int numOutputs, int nFrames,
                        double sampleRate) noexcept
{
  PLUGKIT_ASSERT_AUDIO_THREAD();
  DenormalGuard denormals;
  mBlockCount.fetch_add(1, std::memory_order_relaxed);
  if (!inputs)
    numInputs = 0;
  if (!outputs)
    numOutputs = 0;
  const int frames = std::clamp(nFrames, 0, mMaxFrames);
  const int nCh = std::clamp(std::min(numInputs, numOutputs), 0, mMaxChannels);
  const size_t n = static_cast<size_t>(frames);

  checkRateAndFactor(sampleRate);
  // Where a fade out reaches silence in this block, the factor changes: the frames before it run at
  // the old factor, those from it on at the new one.
  const int switchAt = mFadeDirection < 0 && mFadeLevel <= frames ? mFadeLevel : -1;
  const int fadeOutFrames = mFadeDirection >= 0 ? 0 : switchAt >= 0 ? switchAt : frames;

  // The host's input stays untouched: wet and dry are copies of it.
  for (int c = 0; c < nCh; ++c)
  {
    const size_t ch = static_cast<size_t>(c);
    // A null input channel reads as silence.
    if (inputs[c])
      copyFinite(inputs[c], mWetPtrs[ch], n);
    else
      std::fill_n(mWetPtrs[ch], n, 0.0);
    std::copy_n(mWetPtrs[ch], n, mDryPtrs[ch]);
  }
  for (int c = 0; c < numOutputs && nFrames > frames; ++c)
  {
    if (outputs[c])
      std::fill(outputs[c] + frames, outputs[c] + nFrames, 0.0);
  }
  AudioBuffer wet(mWetPtrs, static_cast<size_t>(nCh), n);

  // The snapshot is built again only when something it is built from moved. The counts are read
  // before the values, so a change that lands meanwhile is built at the next block.
  const uint64_t recordChanges = mRecord.changes();
  const uint64_t noteChanges = mNotes.changes();
  mView.refresh();
  const bool morphMoved = mHost.refreshMorph(mView);
  // After reset, mSnapshotCurrent is false, which forces a build on the first block.
  if (!mSnapshotCurrent || morphMoved || recordChanges != mSnapshotRecordChanges ||
      noteChanges != mSnapshotNoteChanges || mView.modulationEpoch() != mSnapshotModulation)
  {
    mRecord.buildSnapshot(mSnapshot, mOutput, mView);
    mNotes.takeSnapshots(mView);
    mHost.applyMorph(mView, mSnapshot, mOutput, mNotes.snapshots());
    mSnapshotCurrent = true;
    mSnapshotRecordChanges = recordChanges;
    mSnapshotNoteChanges = noteChanges;
    mSnapshotModulation = mView.modulationEpoch();
  }
  if (mUpdater.current().isUnset())
    mUpdater.initAllParams(mSnapshot);

  // Checked once per block; dispatchMidi takes its one-pass route only when offsets ascend.
  const bool sorted =
    std::is_sorted(mMidiQueue.begin(), mMidiQueue.end(),
                   [](const plugkit::IMidiMsg& a, const plugkit::IMidiMsg& b) { return a.mOffset < b.mOffset; });
  size_t cursor = 0;
  if (switchAt < 0)
    processSpan(wet, 0, frames, sampleRate, sorted, cursor);
  else
  {
    // Ramps and note glides go on across the change as across two host blocks.
    processSpan(wet, 0, switchAt, sampleRate, sorted, cursor);
    // The oversampler changes factor before useFactor, so the model's rate and the dry delay
    // follow the new factor. Setting the direction to 1 then fades back up from silence.
    mOversampler.changeFactor(mFactorTarget);
    useFactor(mFactorTarget, sampleRate);
    mFadeDirection = 1;
    processSpan(wet, switchAt, frames, sampleRate, sorted, cursor);
  }
  if (frames == 0)
    return; // the queued MIDI waits for a block with frames
  // Every queued message has been dispatched by this point.
  mMidiQueue.clear();
  mNotes.publish();

  // The ramp depends only on the frame count, so it is rebuilt only when the block size changes.
  if (frames != mRampFrames)
    rebuildRamp(frames);
  applyOutputStage(nCh, frames, sampleRate);

  // Dry is summed into the wet buffers, which become the output.
  for (int c = 0; c < nCh; ++c)
  {
    const size_t ch = static_cast<size_t>(c);
    double* const w = mWetPtrs[ch];
    const double* const d = mDryPtrs[ch];
    for (size_t i = 0; i < n; ++i)
      w[i] += d[i];
  }
  applyFactorFade(nCh, frames, fadeOutFrames);
  // From now on a factor change fades instead of switching at once.
  mPlayed = true;
  for (int c = 0; c < nCh; ++c)
  {
    if (outputs[c])
      std::copy_n(mWetPtrs[static_cast<size_t>(c)], n, outputs[c]);
  }
  // Outputs the block has no input for are silent, not left with what the host buffer held.
  for (int c = nCh; c < numOutputs; ++c)
  {
    if (outputs[c])
      std::fill_n(outputs[c], n, 0.0);
  }
}

} // namespace zarvo
