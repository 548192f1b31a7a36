/*
 * Checks the plugin's state chunk by saving one FakeStateHost and restoring into another, through
 * `state.unserializeState`. One host is filled with seed 1 and the other with seed 2, so every
 * section that is not restored shows up as a difference. Damaged, truncated and hand-built chunks
 * are copies of the good bytes, patched at the section offsets that the saved host's `layout()`
 * reports. A refused read must return a negative value and leave the host's fingerprint, its
 * `announced` list and its `controllerRestores` count untouched. The controller part used for undo
 * snapshots and the editor and morph sync in `onRestoreState` are checked separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fake_state_host.h"
#include "product/params/params.h"

namespace state_test {
namespace {

using zarvo::kNumParams;

// Overwrites `sizeof value` bytes at `pos` with the raw bytes of `value`, in host byte order, so
// the literal's type picks the width: `1025.0` writes 8 bytes and `int32_t{-1}` writes 4. There is
// no bounds check, so `pos` plus that width must lie inside `bytes`.
void putAt(std::vector<uint8_t>& bytes, int pos, const auto& value)
{
  std::memcpy(bytes.data() + pos, &value, sizeof value);
}

// Collects every parameter's current `Value()` in index order, so that two hosts can be compared
// with a single `==`.
std::vector<double> paramValues(const FakeStateHost& host)
{
  std::vector<double> values;
  for (int i = 0; i < kNumParams; ++i)
    values.push_back(host.GetParam(i)->Value());
  return values;
}

TEST(StateChunk, RoundTripRestoresEverySectionAndWritesTheSameBytes)
{
  FakeStateHost saved;
  saved.fillDistinct(1);
  const plugkit::IByteChunk chunk = saved.fingerprint();

  FakeStateHost restored;
  restored.fillDistinct(2);
  // On success the return value is the position where reading stopped, so a full read from 0 must
  // equal the chunk size.
  ASSERT_EQ(restored.state.unserializeState(chunk, 0), chunk.Size());

  struct Check
  {
    const char* section;
    std::function<bool()> same;
  };
  // Each check carries its section name, so a failure message says which part of the chunk did not
  // come back.
  const Check checks[] = {
    {"parameters", [&] { return paramValues(saved) == paramValues(restored); }},
    {"controller map", [&] { return saved.mapper.mappings() == restored.mapper.mappings(); }},
    {"modulation settings", [&] { return saved.ccMod.values() == restored.ccMod.values(); }},
    {"held flags",
     [&] {
       // Held flags are not compared with the saved host's flags. They must be true exactly where
       // the mode is 0 and a CC is mapped to the parameter.
       for (int p = 0; p < kNumParams; ++p)
         if (restored.ccMod.held(p) != (restored.ccMod.mode(p) == 0 && restored.mapper.getCCForParam(p) >= 0))
           return false;
       // With the seed-1 data, resonance must end up held while cutoff must not.
       return restored.ccMod.held(zarvo::par_main_resonance) && !restored.ccMod.held(zarvo::par_main_cutoff_hz);
     }},
    {"editor state", [&] { return saved.editor == restored.editor; }},
    {"user tab", [&] { return saved.columns == restored.columns; }},
    {"morph points",
     [&] { return saved.morph.engine().editState().points == restored.morph.engine().editState().points; }},
    {"morph selection", [&] { return restored.morph.engine().selection() == 0b101u; }},
    {"point identities", [&] { return saved.morph.pointIdentity() == restored.morph.pointIdentity(); }},
    {"patch identity",
     [&] {
       return restored.manager->patchIdentity() == Identity{1, "Beta", 1, true};
     }},
    {"announced in index order",
     [&] {
       // Each parameter index must be announced once, in ascending order, and the controller
       // restore hook must run exactly once.
       std::vector<int> all(kNumParams);
       for (int i = 0; i < kNumParams; ++i)
         all[static_cast<size_t>(i)] = i;
       return restored.announced == all && restored.controllerRestores == 1;
     }},
  };
  for (const Check& c : checks)
    EXPECT_TRUE(c.same()) << c.section;

  // Writing out the restored host must reproduce the input byte for byte, so no field is lost,
  // reordered or re-encoded.
  EXPECT_EQ(bytesOf(restored.fingerprint()), bytesOf(chunk));
}

TEST(StateChunk, RefusedChunksChangeNothing)
{
  FakeStateHost saved;
  saved.fillDistinct(1);
  // Gives the byte offsets of each section in the saved host's chunk; every patch below writes at
  // one of these offsets.
  const FakeStateHost::Layout at = saved.layout();
  const std::vector<uint8_t> good = bytesOf(saved.fingerprint());

  struct Case
  {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> corrupt;
    // Only the two start-position cases change this from 0.
    int startPos = 0;
  };
  // The parameter count is stored as a double. NaN, infinity, -1 and 1025 are refused on their
  // value. 1024 passes the value check, but it is refused because its entries would run past the
  // end of the chunk. The other counts are likewise refused when they are negative or would read
  // past the end.
  const Case cases[] = {
    {"parameter count 1025", [&](auto& b) { putAt(b, at.paramCount, 1025.0); }},
    {"parameter count -1", [&](auto& b) { putAt(b, at.paramCount, -1.0); }},
    {"parameter count NaN", [&](auto& b) { putAt(b, at.paramCount, std::numeric_limits<double>::quiet_NaN()); }},
    {"parameter count infinite", [&](auto& b) { putAt(b, at.paramCount, std::numeric_limits<double>::infinity()); }},
    {"parameter count beyond the chunk", [&](auto& b) { putAt(b, at.paramCount, 1024.0); }},
    {"future major version", [&](auto& b) { putAt(b, 0, uint32_t{0x00020000}); }},
    {"version 0", [&](auto& b) { putAt(b, 0, uint32_t{0}); }},
    {"all zero", [](auto& b) { std::fill(b.begin(), b.end(), uint8_t{0}); }},
    {"modulation count -1", [&](auto& b) { putAt(b, at.ccMod, int32_t{-1}); }},
    {"modulation count beyond the chunk", [&](auto& b) { putAt(b, at.ccMod, int32_t{0x7FFFFFFF}); }},
    {"controller list count beyond the chunk", [&](auto& b) { putAt(b, at.map, uint64_t{1} << 40); }},
    {"editor value count beyond the chunk", [&](auto& b) { putAt(b, at.editor, uint32_t{0xFFFFFFF0}); }},
    {"morph point count 18", [&](auto& b) { putAt(b, at.morph + 8 + 17 * 8, int32_t{18}); }},
    {"identity field count beyond the chunk", [&](auto& b) { putAt(b, at.identity, int32_t{200}); }},
    {"negative start", [](auto&) {}, -1},
    {"start past the end", [&](auto& b) { b.resize(8); }, 8},
    {"empty", [](auto& b) { b.clear(); }},
  };

  for (const Case& c : cases)
  {
    // Every case starts from a fresh copy of the good bytes and a fresh seed-2 host, so no case
    // depends on another.
    std::vector<uint8_t> bytes = good;
    c.corrupt(bytes);
    FakeStateHost host;
    host.fillDistinct(2);
    // The fingerprint is taken before the read, to prove the reader checks the whole chunk before
    // applying any of it.
    const std::vector<uint8_t> before = bytesOf(host.fingerprint());

    EXPECT_LT(host.state.unserializeState(chunkOf(bytes), c.startPos), 0) << c.name;
    EXPECT_EQ(bytesOf(host.fingerprint()), before) << c.name;
    EXPECT_TRUE(host.announced.empty()) << c.name;
    // A refused chunk must also trigger no parameter announcement and no controller restore
    // callback.
    EXPECT_EQ(host.controllerRestores, 0) << c.name;
  }
}

// A chunk may end after the editor state (no morph field) or after the morph field (no identity);
// cut anywhere else it is refused.
TEST(StateChunk, TruncatedChunksAreRefusedExceptAtTheOptionalSectionEnds)
{
  FakeStateHost saved;
  saved.fillDistinct(1);
  const FakeStateHost::Layout at = saved.layout();
  const std::vector<uint8_t> good = bytesOf(saved.fingerprint());
  // The good chunk ends exactly at `at.end`, so the loop below tries every strictly shorter
  // prefix.
  ASSERT_EQ(static_cast<int>(good.size()), at.end);

  auto host = std::make_unique<FakeStateHost>();
  host->fillDistinct(2);
  std::vector<uint8_t> before = bytesOf(host->fingerprint());
  std::vector<int> accepted;
  for (int length = 0; length < at.end; ++length)
  {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + length);
    // A length of 0 gives an empty chunk, which must be refused like the other short prefixes.
    const int result = host->state.unserializeState(chunkOf(cut), 0);
    if (result >= 0)
    {
      EXPECT_EQ(result, length);
      accepted.push_back(length);
      // An accepted prefix has changed the host, so a new seed-2 host and a new `before` snapshot
      // are needed for the next length.
      host = std::make_unique<FakeStateHost>();
      host->fillDistinct(2);
      before = bytesOf(host->fingerprint());
      continue;
    }
    // ASSERT stops at the first refused prefix that still changed the host's state.
    ASSERT_EQ(bytesOf(host->fingerprint()), before) << "length " << length;
  }
  // Only two prefixes are accepted: one ending at `at.morph`, where the editor state ends, and one
  // ending at `at.marker`, where the morph field ends.
  EXPECT_EQ(accepted, (std::vector<int>{at.morph, at.marker}));
}

TEST(StateChunk, ParameterEntriesAreFoundByStableId)
{
  FakeStateHost saved;
  saved.fillDistinct(1);
  const FakeStateHost::Layout at = saved.layout();
  const std::vector<uint8_t> good = bytesOf(saved.fingerprint());
  const std::vector<double> savedValues = paramValues(saved);

  struct Entry
  {
    uint32_t id;
    double value;
  };
  // Each entry is written as a 4-byte stable id followed by an 8-byte double. Matching is by id,
  // not by position.
  std::vector<Entry> stored;
  for (int i = 0; i < kNumParams; ++i)
    stored.push_back({zarvo::stableIdOf(i), savedValues[static_cast<size_t>(i)]});

  const plugkit::IParam& resonance = *saved.GetParam(zarvo::par_main_resonance);
  // `Constrain` keeps half the saved value inside the parameter's range, so it is a legal value
  // that differs from the saved one.
  const double otherResonance = resonance.Constrain(savedValues[zarvo::par_main_resonance] / 2.0);
  std::vector<double> withOtherResonance = savedValues;
  withOtherResonance[zarvo::par_main_resonance] = otherResonance;

  struct Case
  {
    const char* name;
    std::vector<Entry> entries;
    std::vector<double> expected;
  };
  std::vector<Case> cases;
  cases.push_back({"reversed order", {stored.rbegin(), stored.rend()}, savedValues});
  {
    std::vector<Entry> shuffled;
    for (size_t i = 0; i < stored.size(); ++i)
      shuffled.push_back(stored[(i * 31) % stored.size()]);
    cases.push_back({"shuffled", shuffled, savedValues});
  }
  {
    std::vector<Entry> withUnknown;
    for (const Entry& e : stored)
    {
      // An unknown id with a value comes before every real entry, so the reader must skip
      // unrecognised ids and keep going.
      withUnknown.push_back({0xDEADBEEF, 123.0});
      withUnknown.push_back(e);
    }
    cases.push_back({"unknown ids between", withUnknown, savedValues});
  }
  {
    std::vector<Entry> duplicated = stored;
    // The second resonance entry comes after the original one, so the expected result takes the
    // later value.
    duplicated.push_back({zarvo::stableIdOf(zarvo::par_main_resonance), otherResonance});
    cases.push_back({"duplicate: the last wins", duplicated, withOtherResonance});
  }
  {
    std::vector<Entry> withNaN = stored;
    // The NaN entry comes after the valid one, and the valid value must survive because the
    // non-finite entry is skipped.
    withNaN.push_back({zarvo::stableIdOf(zarvo::par_main_resonance), std::numeric_limits<double>::quiet_NaN()});
    cases.push_back({"non-finite entry skipped", withNaN, savedValues});
  }

  for (const Case& c : cases)
  {
    // Keeps the bytes before the count, writes a new count, then the entries, then everything from
    // `at.editor` on, so only the parameter section is replaced.
    std::vector<uint8_t> bytes(good.begin(), good.begin() + at.paramCount);
    const double count = static_cast<double>(c.entries.size());
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 8);
    for (const Entry& e : c.entries)
    {
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&e.id), reinterpret_cast<const uint8_t*>(&e.id) + 4);
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&e.value),
                   reinterpret_cast<const uint8_t*>(&e.value) + 8);
    }
    bytes.insert(bytes.end(), good.begin() + at.editor, good.end());

    FakeStateHost host;
    host.fillDistinct(2);
    EXPECT_EQ(host.state.unserializeState(chunkOf(bytes), 0), static_cast<int>(bytes.size())) << c.name;
    EXPECT_EQ(paramValues(host), c.expected) << c.name;
  }
}

TEST(StateChunk, NoParameterEntriesGiveTheDefaultsWithLegacyCompletions)
{
  FakeStateHost saved;
  saved.fillDistinct(1);
  const FakeStateHost::Layout at = saved.layout();
  const std::vector<uint8_t> good = bytesOf(saved.fingerprint());
  // Keeps the bytes up to `at.params`, writes a count of 0.0 at `at.paramCount`, and then resumes
  // at the editor section, so the chunk holds no entries at all.
  std::vector<uint8_t> bytes(good.begin(), good.begin() + at.params);
  putAt(bytes, at.paramCount, 0.0);
  bytes.insert(bytes.end(), good.begin() + at.editor, good.end());

  FakeStateHost host;
  host.fillDistinct(2);
  ASSERT_EQ(host.state.unserializeState(chunkOf(bytes), 0), static_cast<int>(bytes.size()));

  // A host built with `false` supplies the default values that the restored host is compared
  // against.
  FakeStateHost fresh(false);
  for (int i = 0; i < kNumParams; ++i)
  {
    double expected = fresh.GetParam(i)->Value();
    // With no entries, these three parameters are set to fixed values instead of being left at
    // their defaults.
    if (i == zarvo::par_gain_on_dry)
      expected = 1.0;
    if (i == zarvo::par_main_pt_depth) // the default pass type LP with variation 0
      expected = 1.0;
    if (i == zarvo::par_main_pt_tilt)
      expected = 0.0;
    EXPECT_EQ(host.GetParam(i)->Value(), expected) << zarvo::paramName(i);
  }
}

TEST(StateChunk, IdentityMarkerAndRecord)
{
  FakeStateHost saved;
  saved.fillDistinct(1);
  const FakeStateHost::Layout at = saved.layout();
  const std::vector<uint8_t> good = bytesOf(saved.fingerprint());

  struct Case
  {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> edit;
    int expectedEnd;
    int expectedIndex; // the preset manager's current index afterwards
  };
  // A marker of 0 or below ends the read at `at.marker` and ignores the trailing bytes. An
  // identity of unknown kind ends the read at `at.identity`. A kind of 0 reads to the end but
  // selects no preset.
  const Case cases[] = {
    {"marker 0 ends the chunk before trailing bytes", [&](auto& b) { putAt(b, at.marker, int32_t{0}); }, at.marker, -1},
    {"marker -5 likewise", [&](auto& b) { putAt(b, at.marker, int32_t{-5}); }, at.marker, -1},
    {"identity of an unknown kind is skipped", [&](auto& b) { putAt(b, at.identity + 4, int32_t{9}); }, at.identity,
     -1},
    {"identity naming no preset", [&](auto& b) { putAt(b, at.identity + 4, int32_t{0}); }, at.end, -1},
    {"identity read", [](auto&) {}, at.end, 1},
  };
  for (const Case& c : cases)
  {
    std::vector<uint8_t> bytes = good;
    c.edit(bytes);
    FakeStateHost host;
    // Starting at entry 0 shows that a chunk without a usable identity resets the index to -1,
    // while a read identity sets it to 1.
    host.manager->setLoadedEntry(0, false);
    EXPECT_EQ(host.state.unserializeState(chunkOf(bytes), 0), c.expectedEnd) << c.name;
    EXPECT_EQ(host.manager->currentIndex(), c.expectedIndex) << c.name;
  }
}

// Factory presets hold chunks stamped "Alpha", modified; loading "Beta" must stay "Beta", unmodified.
TEST(StateChunk, PresetManagerApplyingKeepsItsOwnIdentity)
{
  FakeStateHost host;
  // Applying index 1 must report index 1 and an unmodified state, whatever identity the applied
  // chunk carries.
  ASSERT_TRUE(host.manager->applyIdx(1));
  EXPECT_EQ(host.manager->currentIndex(), 1);
  EXPECT_FALSE(host.manager->isModified());
}

TEST(StateChunk, ControllerPartOfUndoSnapshots)
{
  FakeStateHost saved;
  saved.fillDistinct(1);
  plugkit::IByteChunk part;
  // The controller part covers only the mapper's mappings and the modulation values. It is read
  // back with `unserializeControllerPart`.
  saved.state.serializeControllerPart(part);

  FakeStateHost host;
  host.fillDistinct(2);
  ASSERT_TRUE(host.state.unserializeControllerPart(part));
  EXPECT_EQ(host.mapper.mappings(), saved.mapper.mappings());
  EXPECT_EQ(host.ccMod.values(), saved.ccMod.values());
  // The held flag is derived again after the restore, not copied from the saved host.
  EXPECT_TRUE(host.ccMod.held(zarvo::par_main_resonance));
  EXPECT_EQ(host.controllerRestores, 1);

  // Refilling makes the host differ from the saved data again, so a partial write from the bad
  // read below would be visible.
  host.fillDistinct(2);
  const zarvo::midi_cc::MappingTable mapBefore = host.mapper.mappings();
  const zarvo::CCModValues modBefore = host.ccMod.values();
  std::vector<uint8_t> cut = bytesOf(part);
  // Dropping the last byte must make the whole part fail, with no change and no further restore
  // callback.
  cut.pop_back();
  EXPECT_FALSE(host.state.unserializeControllerPart(chunkOf(cut)));
  EXPECT_EQ(host.mapper.mappings(), mapBefore);
  EXPECT_EQ(host.ccMod.values(), modBefore);
  EXPECT_EQ(host.controllerRestores, 1);
}

TEST(StateChunk, AfterHostRestoreTheEditorAndMorphFollowTheParameters)
{
  FakeStateHost host;
  host.fillDistinct(1);
  host.GetParam(zarvo::par_morph_active)->Set(1.0);
  host.GetParam(zarvo::par_morph_x)->Set(0.25);
  host.GetParam(zarvo::par_morph_y)->Set(0.75);
  // The focus is set to 2 so the test can show that `onRestoreState` resets it to -1.
  host.morph.engine().edit({.focus = 2});

  host.state.onRestoreState();

  // Every parameter must be sent to the editor once. The second field of each entry is the
  // normalized value.
  ASSERT_EQ(host.sentToEditor.size(), static_cast<size_t>(kNumParams));
  EXPECT_EQ(host.sentToEditor[zarvo::par_main_drive].second, host.GetParam(zarvo::par_main_drive)->GetNormalized());
  // After the restore the selection is cleared, the focus is reset, and the morph takes its on
  // state and its x and y from the parameters.
  EXPECT_EQ(host.morph.engine().selection(), 0u);
  EXPECT_EQ(host.morph.engine().editState().focus, -1);
  EXPECT_TRUE(host.morph.movedSinceOn());
  EXPECT_TRUE(host.morph.morphOn());
  EXPECT_EQ(host.morph.morphX(), 0.25);
  EXPECT_EQ(host.morph.morphY(), 0.75);
  // The whole restore must cause exactly one editor redraw.
  EXPECT_EQ(host.editorRedraws, 1);
}

} // namespace
} // namespace state_test
