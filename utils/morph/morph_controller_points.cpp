// The morph points and the parameters they drive: default and fresh points, writing and applying
// point sounds, the controls the field drives, and randomizing and mutating points.
#include "utils/morph/morph_controller.h"

#include <bit>

#include "IPlugin/IPluginThreadRole.h"
#include "utils/morph/flag_scope.h"

namespace zarvo::morph {

namespace {

// Subtracted from the layout's y for point 0 and for every active point in initDefaultPoints; for
// example, a layout y of 0.5 becomes about 0.455.
constexpr double kParkOffset = 4.5 / 101.0;
// A point must weigh more than this at the cursor to count toward anchoring a note in
// morphFreqNoteAnchored.
constexpr double kAnchorWeight = 0.001;
// The blended frequency must lie within this many cents of a whole MIDI note, or no anchoring is
// reported.
constexpr double kMaxAnchorCents = 25.0;

} // namespace

// Every point gets the parameters' current normalized values and the note mask read from the
// switches, plus a position and active flag from kDefaultLayout. Each point starts from its
// existing state, so fields not set here keep their values, and is written whole through one
// engine edit.
void MorphController::initDefaultPoints()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  const uint32_t mask = noteMaskFromSwitches();
  for (size_t i = 0; i < kNumPoints; ++i)
  {
    MorphPoint p = mEngine.editState().points[i];
    for (size_t r = 0; r < kNumMorphParams; ++r)
      p.values[r] = currentNormalized(mTable.rows[r].param);
    p.noteMask = mask;
    const LayoutRow& place = kDefaultLayout[i];
    p.x = place.x;
    // Point 0 is lowered even when its layout row is inactive.
    p.y = (i == 0 || place.active) ? place.y - kParkOffset : place.y;
    p.active = place.active;
    mEngine.edit({.point = i, .whole = &p});
  }
}

// Leaves point 0 alone. Points 1 to 5 get three starter presets and two random patches in shuffled
// order, and any later points are randomized. The result is published once at the end.
void MorphController::seedFreshInstancePoints()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  enum class Seed
  {
    Starter,
    Random
  };
  // An in-place Fisher-Yates shuffle drawing from mRng; a list of zero or one items is left
  // unchanged.
  const auto shuffle = [this](auto& items) {
    for (size_t i = 0; i + 1 < items.size(); ++i)
    {
      std::uniform_int_distribution<size_t> pick(i, items.size() - 1);
      std::swap(items[i], items[pick(mRng)]);
    }
  };
  std::array<Seed, 5> seeds = {Seed::Starter, Seed::Starter, Seed::Starter, Seed::Random, Seed::Random};
  shuffle(seeds);

  const IPatchGenerator::StarterPresets starters = mGenerator.starterPresets();
  // Taking the shorter list keeps k valid in both; when n is 0, every seeded point falls back to a
  // random patch.
  const size_t n = std::min(starters.params.size(), starters.listIndices.size());
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i)
    order[i] = i;
  shuffle(order);

  size_t c = 0;
  // Point 1 takes seeds[0], up to point 5, which takes seeds[4].
  for (size_t point = 1; point <= seeds.size(); ++point)
  {
    if (seeds[point - 1] == Seed::Random || n == 0)
    {
      randomizePoint(point);
      continue;
    }
    // The modulo reuses presets when there are fewer than three; with n = 2, the third starter
    // point gets order[0] again.
    const size_t k = order[c % n];
    MorphPoint p = mEngine.editState().points[point];
    fillPointFromRandomizer(p, starters.params[k]);
    mEngine.edit({.point = point, .whole = &p});
    // Records the written values in the point's session, which mutatePoint later passes to
    // mutatePatch.
    mGenerator.recordRandomized(mPointSession[point], pointCurrent(mEngine.editState().points[point]));
    // Without a preset manager the point gets an empty identity.
    mPointIdentity[point] =
      mHistory.hasPresetManager() ? mHistory.identityForListIndex(starters.listIndices[k]) : PatchIdentity{};
    ++c;
  }
  for (size_t point = seeds.size() + 1; point < kNumPoints; ++point)
    randomizePoint(point);
  publish();
}

// True only while MORPH is on, point editing is allowed, and at least one point is selected.
bool MorphController::inPointLoadContext() const
{
  return mMorphOn && (mEngine.selection() & kPointBits) != 0 && mEngine.pointEditingAllowed();
}

// Always passes a note mask, so the preset's note bits overwrite those of each point.
void MorphController::commitPointsPreset(uint32_t mask, const MorphValues& values, uint32_t noteMask,
                                         const PatchIdentity& identity)
{
  writePoints(mask, values, noteMask, identity);
}

// Bits outside kPointBits are dropped, and all writes form one undo step. When exactly one point
// is written, it is also applied so it is heard: a mask of 0b100 applies point 2, while a mask
// with two bits applies nothing.
void MorphController::writePoints(uint32_t mask, const MorphValues& values, std::optional<uint32_t> noteMask,
                                  const PatchIdentity& identity)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  mask &= kPointBits;
  if (mask == 0)
    return;
  asUndoStep([&] {
    for (size_t i = 0; i < kNumPoints; ++i)
    {
      if (!(mask & (1u << i)))
        continue;
      mEngine.edit({.point = i, .values = &values});
      // With no note mask, the points keep their own; a given mask is clipped to the table's note
      // bits.
      if (noteMask)
        mEngine.edit({.point = i, .noteMask = *noteMask & mTable.noteMaskBits()});
      mPointIdentity[i] = identity;
    }
    if (std::has_single_bit(mask))
      applyMorphPoint(std::countr_zero(mask));
  });
  publish();
  if (mEditor.editorOpen())
    mEditor.markControlsDirty();
}

// Only UI edits count, and none made while a point is being applied, since applyMorphPoint's own
// writes would otherwise be copied back. A note switch sets or clears its row's bit in every
// selected point; a morph row copies its new value into every selected point. Every touched point
// is marked modified.
void MorphController::mirrorParamEditIntoPoint(int param, plugkit::EParamSource source)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (source != plugkit::EParamSource::kUI || !mMorphOn || !mEngine.pointEditingAllowed() || mApplyingPoint ||
      (mEngine.selection() & kPointBits) == 0)
    return;

  const auto anchor = std::find_if(mTable.noteAnchors.begin(), mTable.noteAnchors.end(),
                                   [param](const NoteAnchor& a) { return a.switchParam == param; });
  // A parameter that is both a note switch and a row takes the switch branch.
  const int row = mTable.rowOf(param);
  if (anchor == mTable.noteAnchors.end() && row < 0)
    return;
  for (size_t i = 0; i < kNumPoints; ++i)
  {
    if (!(mEngine.selection() & (1u << i)))
      continue;
    if (anchor != mTable.noteAnchors.end())
    {
      const uint32_t bit = 1u << anchor->row;
      const uint32_t noteMask = mEngine.editState().points[i].noteMask;
      mEngine.edit({.point = i, .noteMask = mParams.param(param).Value() > 0.5 ? (noteMask | bit) : (noteMask & ~bit)});
    }
    else
      mEngine.edit({.point = i, .row = static_cast<size_t>(row), .value = currentNormalized(param)});
    mPointIdentity[i].modified = true;
  }
}

// Out-of-range indices are ignored. The point becomes the only selection, and it is focused only
// if point editing is allowed. Kept rows are cleared, and mApplyingPoint stays set for the rest of
// the call, so mirrorParamEditIntoPoint and storeFieldValues ignore the resulting edits.
void MorphController::applyMorphPoint(int point)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (point < 0 || point >= static_cast<int>(kNumPoints))
    return;
  mSession.notePointApplied();
  mKeptRows.store(0, std::memory_order_relaxed);
  mEngine.edit({.focus = mEngine.pointEditingAllowed() ? point : -1, .selection = 1u << point});
  const FlagScope applying(mApplyingPoint);

  // A copy: the edits reach the plug-in's handlers, which may touch the points.
  const MorphPoint p = mEngine.editState().points[static_cast<size_t>(point)];
  for (size_t r = 0; r < kNumMorphParams; ++r)
  {
    const int param = mTable.rows[r].param;
    if (!mParams.heldByController(param))
      mParams.editParamFromEditor(param, p.values[r]);
  }
  // Each note switch is set to 1.0 or 0.0 from its row's bit in the point's note mask.
  for (const NoteAnchor& a : mTable.noteAnchors)
    mParams.editParamFromEditor(a.switchParam, (p.noteMask & (1u << a.row)) ? 1.0 : 0.0);
  pushParamsIfEditorOpen();
}

// Returns false for parameters outside the table. Otherwise the blended value at the cursor is
// turned into a MIDI note by 69 + 12·log2(f/440), so 440 Hz gives 69 and 880 Hz gives 81. It
// returns true only if some point weighing more than kAnchorWeight has that row's note bit set and
// its own value rounds to the same note.
bool MorphController::morphFreqNoteAnchored(int param) const
{
  const int row = mTable.rowOf(param);
  if (row < 0)
    return false;
  const size_t r = static_cast<size_t>(row);
  const uint32_t bit = 1u << r;
  const auto noteOf = [&](double normalized) { return 12.0 * std::log2(plainOf(param, normalized) / 440.0) + 69.0; };

  const double x = morphXParam();
  const double y = morphYParam();
  const double n = noteOf(mEngine.resolvedAt(x, y)[r]);
  const double nearest = std::round(n);
  // For example, 69.3 is 30 cents off and gives false, while 69.2 passes; a non-positive frequency
  // makes n non-finite.
  if (!std::isfinite(n) || std::abs(n - nearest) * 100.0 > kMaxAnchorCents)
    return false;

  const MorphEngine::RTState& s = mEngine.editState();
  Scales scales{};
  mEngine.computeScales(s, scales);
  Weights w{};
  // Weights are taken at the same cursor, using scales computed from the current edit state.
  mEngine.computeWeightsInto(s, x, y, w, scales, false, 1.0);
  for (size_t i = 0; i < kNumPoints; ++i)
  {
    const MorphPoint& p = s.points[i];
    if (w[i] > kAnchorWeight && (p.noteMask & bit) && std::round(noteOf(p.values[r])) == nearest)
      return true;
  }
  return false;
}

// The field drives the parameters when MORPH is on and no point is open for editing, either
// because editing is not allowed or because nothing is selected.
bool MorphController::drivesParams() const
{
  return mMorphOn && (!mEngine.pointEditingAllowed() || (mEngine.selection() & kPointBits) == 0);
}

bool MorphController::holdsFieldValue(int param) const
{
  // Returns false when MORPH is off or the parameter has no row.
  const int r = mTable.rowOf(param);
  if (!mMorphOn || r < 0)
    return false;
  // A cutoff that follows notes shows the glide's pitch, which starts where the field left it: the
  // row stays the field's until a write takes it (NaN).
  if (rowFollowsNotes(static_cast<size_t>(r)))
    return !std::isnan(mFieldDriven[static_cast<size_t>(r)]);
  // NaN for a row the field no longer holds: never equal.
  return mFieldDriven[static_cast<size_t>(r)] == currentNormalized(param);
}

// With MORPH off, every row is reset to the unset state and nothing is compared.
void MorphController::forgetRowsSetElsewhere()
{
  if (!mMorphOn)
  {
    mFieldDriven = unsetRows();
    return;
  }
  // A controller sets its parameter on the audio thread, unheard here: only the value tells. The
  // glide's pitch moves a cutoff that follows notes, so there only a controller's hold does.
  for (size_t r = 0; r < kNumMorphParams; ++r)
  {
    const int param = mTable.rows[r].param;
    // For example, if the field wrote 0.4 and the parameter now reads 0.6, the row is given up. A
    // NaN row never compares equal, so it stays NaN.
    const bool setElsewhere =
      rowFollowsNotes(r) ? mParams.heldByController(param) : mFieldDriven[r] != currentNormalized(param);
    if (setElsewhere)
      mFieldDriven[r] = std::numeric_limits<double>::quiet_NaN();
  }
}

// The blend is written only when MORPH is on, no point is focused, and no point-edit gesture is
// open.
bool MorphController::fieldSetsRows() const
{
  return mMorphOn && mEngine.editState().focus < 0 && !mPointEditGestureOpen;
}

// A row is excluded if a controller holds it, if it keeps a restored value, or if it follows
// notes.
bool MorphController::fieldSetsRow(size_t r) const
{
  const int param = mTable.rows[r].param;
  return !mParams.heldByController(param) && !keepsRestoredValue(r) && !rowFollowsNotes(r);
}

// True only for a table row, with the editor open, when all of the field's write conditions hold
// for that row.
bool MorphController::takesBackEditorValue(int param) const
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  const int r = mTable.rowOf(param);
  return r >= 0 && mEditor.editorOpen() && drivesParams() && fieldSetsRows() && fieldSetsRow(static_cast<size_t>(r));
}

// mKeptRows holds one bit per row. With MORPH off, every bit is released; with a focused point,
// the bits stay as they are.
void MorphController::releaseKeptRows()
{
  uint64_t kept = mKeptRows.load(std::memory_order_relaxed);
  if (kept == 0)
    return;
  if (!mMorphOn)
    kept = 0;
  else if (mEngine.editState().focus < 0)
  {
    const MorphValues& resolved = blendAt(morphXParam(), morphYParam());
    for (size_t r = 0; r < kNumMorphParams; ++r)
    {
      // A row stays kept only while the blend at the cursor still equals its kept value and no
      // controller holds it; for example, kept = 0b101 becomes 0b001 once row 2's blend moves.
      if (resolved[r] != mKeptBlend[r] || mParams.heldByController(mTable.rows[r].param))
        kept &= ~(uint64_t{1} << r);
    }
  }
  mKeptRows.store(kept, std::memory_order_relaxed);
}

// The cache is keyed on the engine's edit count and the exact x and y, and is recomputed only when
// one of them changes. The returned reference points into the cache, so a call with other inputs
// overwrites it.
const MorphValues& MorphController::blendAt(double x, double y)
{
  const uint64_t edits = mEngine.editCount();
  BlendCache& c = mBlendCache;
  if (!c.valid || c.edits != edits || c.x != x || c.y != y)
    c = {true, edits, x, y, mEngine.resolvedAt(x, y)};
  return c.values;
}

// Writes each row the field sets, in plain units, and returns true if any parameter's value
// actually changed. With MORPH on, each written row's resulting normalized value goes into
// mFieldDriven for the later ownership checks.
bool MorphController::storeBlend(const MorphValues& blend)
{
  bool moved = false;
  for (size_t r = 0; r < kNumMorphParams; ++r)
  {
    if (!fieldSetsRow(r))
      continue;
    const int param = mTable.rows[r].param;
    const double was = mParams.param(param).Value();
    mParams.setFromField(param, plainOf(param, blend[r]));
    moved = moved || mParams.param(param).Value() != was;
    if (mMorphOn)
      mFieldDriven[r] = currentNormalized(param);
  }
  return moved;
}

void MorphController::storeFieldValues()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // The controller's own edits (a bake, a point applied) are what plays next.
  if (mApplyingPoint)
    return;
  // This must run before storeBlend, which overwrites mFieldDriven with the field's own values and
  // would hide an outside change.
  forgetRowsSetElsewhere();
  releaseKeptRows();
  if (mMorphOn)
  {
    adoptSessionBeforeFieldWrites();
    // Remembers whether this pass wrote the blend; holdBlendAtOff on the audio thread reads it.
    mStoresBlend = fieldSetsRows();
    const double x = morphXParam();
    const double y = morphYParam();
    if (mStoresBlend)
      storeBlend(blendAt(x, y));
    // A focused point's sound is in the parameters and plays wherever the cursor is.
    mStoredX.store(x, std::memory_order_relaxed);
    // Stores x before a release store of y. Because holdBlendAtOff acquires y first, seeing the
    // new y also guarantees it sees the matching x.
    mStoredY.store(y, std::memory_order_release);
    // Morphing again, the blocks blend: nothing is held from an earlier off.
    mHeldAtOff.store(false, std::memory_order_release);
    return;
  }
  if (!mHeldAtOff.load(std::memory_order_acquire))
    return;
  // Blocks switched MORPH off after they blended where the parameters do not hold it: the blend they
  // played last goes on playing, unless a bake or a restore wrote the sound.
  const double x = mEngine.positionX();
  const double y = mEngine.positionY();
  // The exchange clears the flag, so the held blend is written once. The off is announced only if
  // a parameter actually moved.
  if (mStoresBlend.exchange(false) && storeBlend(blendAt(x, y)))
    mOffToAnnounce = true;
  mStoredX.store(x, std::memory_order_relaxed);
  mStoredY.store(y, std::memory_order_release);
  mHeldAtOff.store(false, std::memory_order_release);
}

// Returns true and sets mHeldAtOff only when a blend was stored and the engine's position differs
// from the last stored one. The main thread's storeFieldValues then writes the blend at the
// engine's position.
bool MorphController::holdBlendAtOff()
{
  PLUGKIT_ASSERT_AUDIO_THREAD();
  // A bake, a restore or a focused point put what plays next into the parameters.
  if (!mStoresBlend.load(std::memory_order_relaxed))
    return false;
  // Compares bit patterns, so 0.0 and -0.0 differ and identical NaNs match, unlike ==.
  const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  const double y = mStoredY.load(std::memory_order_acquire);
  const double x = mStoredX.load(std::memory_order_relaxed);
  if (same(x, mEngine.positionX()) && same(y, mEngine.positionY()))
    return false;
  mHeldAtOff.store(true, std::memory_order_release);
  return true;
}

void MorphController::syncControls()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // Values are stored first, so the controls show what was just written.
  storeFieldValues();
  if (mEditor.editorOpen())
    showFieldControls();
}

void MorphController::showFieldControls()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  const bool drive = drivesParams();
  const bool rowsSet = fieldSetsRows();
  for (size_t r = 0; r < kNumMorphParams; ++r)
  {
    const int param = mTable.rows[r].param;
    const bool held = mParams.heldByController(param);
    // Rows the field does not set show no field value, which is left empty.
    std::optional<double> shown;
    if (rowsSet && fieldSetsRow(r))
      shown = blendAt(morphXParam(), morphYParam())[r];
    mEditor.driveControls(param, shown, !held && drive);
  }
}

void MorphController::randomize()
{
  changeFocusOrSelection(&MorphController::randomizePoint, &MorphController::randomizeMorphPoints);
}

void MorphController::mutate()
{
  changeFocusOrSelection(&MorphController::mutatePoint, &MorphController::mutateMorphPoints);
}

// Does nothing unless point editing is allowed. A valid focus is changed and then applied, so it
// is heard, within one undo step. Otherwise the selection handler gets the current selection mask,
// which may be 0.
void MorphController::changeFocusOrSelection(void (MorphController::*onFocus)(size_t),
                                             void (MorphController::*onSelection)(uint32_t))
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!mEngine.pointEditingAllowed())
    return;
  const int32_t focus = mEngine.editState().focus;
  if (focus < 0 || focus >= static_cast<int32_t>(kNumPoints))
  {
    (this->*onSelection)(mEngine.selection());
    return;
  }
  // The focused point changes and is heard at once, as one undo step.
  asUndoStep([&] {
    (this->*onFocus)(static_cast<size_t>(focus));
    applyMorphPoint(focus);
  });
  publish();
}

// Only active points are changed; a mask of 0 means every active point.
void MorphController::randomizeMorphPoints(uint32_t mask)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  asUndoStep([&] {
    for (size_t i = 0; i < kNumPoints; ++i)
    {
      if (mEngine.editState().points[i].active && (mask == 0 || (mask & (1u << i))))
        randomizePoint(i);
    }
  });
  publish();
  if (mEditor.editorOpen())
    mEditor.markControlsDirty();
}

// The set of points is fixed before any point is mutated, and a mask of 0 again means every active
// point.
void MorphController::mutateMorphPoints(uint32_t mask)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  std::array<size_t, kNumPoints> chosen{};
  size_t count = 0;
  for (size_t i = 0; i < kNumPoints; ++i)
  {
    if (mEngine.editState().points[i].active && (mask == 0 || (mask & (1u << i))))
      chosen[count++] = i;
  }
  asUndoStep([&] {
    for (size_t k = 0; k < count; ++k)
      mutatePoint(chosen[k]);
  });
  publish();
  if (mEditor.editorOpen())
    mEditor.markControlsDirty();
}

// Out-of-range points are ignored. The identity is cleared because the point no longer matches any
// preset.
void MorphController::randomizePoint(size_t point)
{
  if (point >= kNumPoints)
    return;
  mPointIdentity[point] = PatchIdentity{};
  MorphPoint p = mEngine.editState().points[point];
  fillPointFromRandomizer(p, mGenerator.generatePatch());
  mEngine.edit({.point = point, .whole = &p});
  mGenerator.recordRandomized(mPointSession[point], pointCurrent(mEngine.editState().points[point]));
}

// The identity is kept but marked modified. The mutation starts from the point's current values,
// read through pointCurrent.
void MorphController::mutatePoint(size_t point)
{
  if (point >= kNumPoints)
    return;
  mPointIdentity[point].modified = true;
  MorphPoint p = mEngine.editState().points[point];
  fillPointFromRandomizer(
    p, mGenerator.mutatePatch(mPointSession[point], pointCurrent(mEngine.editState().points[point])));
  mEngine.edit({.point = point, .whole = &p});
  mGenerator.recordMutated(mPointSession[point], pointCurrent(mEngine.editState().points[point]));
}

// Parameters missing from the map keep the point's previous values. Plain values are normalized
// per parameter, and a switch above 0.5 sets its row's note bit.
void MorphController::fillPointFromRandomizer(MorphPoint& point, const ParamValueMap& values) const
{
  for (size_t r = 0; r < kNumMorphParams; ++r)
  {
    const int param = mTable.rows[r].param;
    if (const auto it = values.find(param); it != values.end())
      point.values[r] = normalizedOf(param, it->second);
  }
  for (const NoteAnchor& a : mTable.noteAnchors)
  {
    if (const auto it = values.find(a.switchParam); it != values.end())
    {
      const uint32_t bit = 1u << a.row;
      point.noteMask = it->second > 0.5 ? (point.noteMask | bit) : (point.noteMask & ~bit);
    }
  }
}

// Table rows are read from the point and converted to plain units, while other parameters come
// from the live values. The getter holds a reference to point, and the callers here use it only
// within the same statement.
ParamGetter MorphController::pointCurrent(const MorphPoint& point) const
{
  return [this, &point](int param) {
    const int r = mTable.rowOf(param);
    return r >= 0 ? plainOf(param, point.values[static_cast<size_t>(r)]) : mParams.param(param).Value();
  };
}

} // namespace zarvo::morph
