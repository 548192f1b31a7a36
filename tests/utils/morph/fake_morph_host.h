// The morph controller's host for tests: the product's real parameter table, the preset manager's
// real identity format, a plug-in state of all parameter values plus the morph section, preset files
// in the real container, and recorders for what the controller asks of the editor, the preset
// manager, the randomizer, the clipboard and the file dialog.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "IPlugin/IPluginConfig.h"
#include "product/VemlorConfig.h"
#include "product/dsp/morph_pass_shapes.h"
#include "product/params/param_init.h"
#include "product/params/rig_param_naming.h"
#include "product/patch/preset_manager.h"
#include "product/patch/randomizer.h"
#include "utils/midi_cc/mapper.h"
#include "utils/midi_cc/mapper_serializer.h"
#include "tests/support/distinct_field.h"
#include "utils/morph/morph_controller.h"

namespace morph_test {

using namespace zarvo::morph;
using EFileContent = zarvo::IEditorServices::EFileContent;

// A state chunk as the plug-in writes it, up to the parameters: version word, controller map,
// modulation records, then (stable id, plain value) per parameter.
inline plugkit::IByteChunk stateChunkOfIds(const std::vector<std::pair<uint32_t, double>>& entries)
{
  // Written in this order: the version word, an empty controller map through the real serializer,
  // a zero where the modulation records go, the entry count as a double, then each stable id with
  // its plain value.
  plugkit::IByteChunk c;
  c.Put(int32_t{0x00010300});
  zarvo::midi_cc::mapper_serializer::serialize(zarvo::midi_cc::Mapper(), c);
  c.Put(int32_t{0});
  c.Put(static_cast<double>(entries.size()));
  for (const auto& [id, value] : entries)
  {
    c.Put(id);
    c.Put(value);
  }
  return c;
}

// Turns parameter indices into stable ids with zarvo::stableIdOf, so tests can name parameters by
// index.
inline plugkit::IByteChunk stateChunkOf(const std::vector<std::pair<int, double>>& params)
{
  std::vector<std::pair<uint32_t, double>> entries;
  for (const auto& [index, value] : params)
    entries.push_back({zarvo::stableIdOf(index), value});
  return stateChunkOfIds(entries);
}

// Writes the four bytes most significant first, whatever the machine's own byte order.
inline void putBigEndian(plugkit::IByteChunk& c, uint32_t v)
{
  const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  c.PutBytes(bytes, 4);
}

// A preset file in the program-file container holding a state chunk.
inline plugkit::IByteChunk presetFileOf(const plugkit::IByteChunk& state,
                                        int32_t uniqueId = zarvo::kVemlorConfig.uniqueId)
{
  // The container header fields go in through putBigEndian, then the inner header follows, and the
  // state chunk is appended whole at the end.
  plugkit::IByteChunk f;
  putBigEndian(f, static_cast<uint32_t>(plugkit::MakeFourCC("CcnK")));
  putBigEndian(f, static_cast<uint32_t>(state.Size() + 68));
  putBigEndian(f, static_cast<uint32_t>(plugkit::MakeFourCC("FPCh")));
  putBigEndian(f, 1);
  // Defaults to the product's unique id; a test can pass another id to build a file that names a
  // different plug-in.
  putBigEndian(f, static_cast<uint32_t>(uniqueId));
  putBigEndian(f, 10300);
  putBigEndian(f, zarvo::kNumParams);
  // A zeroed 28-byte program name field.
  const char name[28] = {};
  f.PutBytes(name, 28);
  putBigEndian(f, static_cast<uint32_t>(state.Size() + 8));
  putBigEndian(f, static_cast<uint32_t>(plugkit::MakeFourCC("tffp")));
  // Written with Put rather than putBigEndian, like the state chunk after it.
  f.Put(int32_t{0x00010000});
  f.PutChunk(state);
  return f;
}

// One object implements all six collaborator interfaces of MorphController. Every call the
// controller makes lands here and is either answered from the public fields or recorded into them,
// so tests can compare what happened.
class FakeMorphHost : public IMorphParams,
                      public IPatchHistory,
                      public IMorphEditor,
                      public zarvo::IEditorServices,
                      public IPluginStates,
                      public IPatchGenerator
{
public:
  // Each parameter is set up by the product's own initParam, so ranges, defaults and
  // plain/normalized conversions match the plug-in's.
  FakeMorphHost()
  {
    for (int i = 0; i < zarvo::kNumParams; ++i)
      zarvo::initParam(mParams[static_cast<size_t>(i)], i);
  }

  // at() throws std::out_of_range for an index outside the table instead of reading past it.
  plugkit::IParam& param(int index) override { return mParams.at(static_cast<size_t>(index)); }
  const plugkit::IParam& param(int index) const override { return mParams.at(static_cast<size_t>(index)); }

  // Both identity methods delegate to PresetManager's static routines, so identities stored in
  // morph state use the plug-in's real byte format.
  bool putPatchIdentity(plugkit::IByteChunk& chunk, const PatchIdentity& identity) const override
  {
    return zarvo::PresetManager::putPatchIdentity(chunk, identity);
  }
  int getPatchIdentity(const plugkit::IByteChunk& chunk, int pos, PatchIdentity& out) const override
  {
    return zarvo::PresetManager::getPatchIdentity(chunk, pos, out);
  }

  // ---- editor
  bool editorOpen() const override { return editorIsOpen; }
  void pushParamsToEditor() override { calls.push_back("pushParams"); }
  void markControlsDirty() override { calls.push_back("dirty"); }
  void raiseLayoutUpdate() override { ++layoutUpdates; }
  // Keeps only the latest call per control index, as a pair of (normalized value or nullopt,
  // disabled).
  void driveControls(int index, std::optional<double> normalized, bool disabled) override
  {
    driven[index] = {normalized, disabled};
  }

  // ---- parameters as the editor changes them: the value, then the plug-in's handler
  void editParamFromEditor(int index, double normalized) override
  {
    // Follows the plug-in's order. The edit is recorded and the value is set before the controller
    // hears of it as an editor change, so the controller reads the new value. onEditorEdit runs
    // last and can observe controller state during the edit.
    edits.push_back({index, normalized});
    param(index).SetNormalized(normalized);
    if (controller)
      controller->noteParamChanged(index, plugkit::EParamSource::kUI);
    if (onEditorEdit)
      onEditorEdit(index);
  }
  bool heldByController(int index) const override { return held.count(index) > 0; }
  bool cutoffFollowsNotes(int index) const override { return followingNotes.count(index) > 0; }

  // ---- preset manager
  bool hasPresetManager() const override { return withPresetManager; }
  void pushUndo() override { calls.push_back("pushUndo"); }
  void captureBaseline() override { calls.push_back("captureBaseline"); }
  void setCurrentListIndex(int listIndex) override { calls.push_back("listIndex " + std::to_string(listIndex)); }
  PatchIdentity currentIdentity() const override { return current; }
  PatchIdentity identityForListIndex(int listIndex) const override
  {
    // List indices 0 to 99 give a kind-1 identity named "Preset <n>" carrying that index; any
    // other index gives a default PatchIdentity.
    return listIndex >= 0 && listIndex < 100 ? PatchIdentity{1, "Preset " + std::to_string(listIndex), listIndex, false}
                                             : PatchIdentity{};
  }
  int undoDepth() const override { return depth; }
  void setMorphSessionMark(int mark) override
  {
    // Stored so that morphSessionMark() returns it, and also recorded as "sessionMark <n>".
    sessionMark = mark;
    calls.push_back("sessionMark " + std::to_string(mark));
  }
  int morphSessionMark() const override { return sessionMark; }
  void holdRedoSteps(bool hold) override { calls.push_back(hold ? "holdRedo" : "releaseRedo"); }
  void commitFromState(const plugkit::IByteChunk& before, int atDepth, const PatchIdentity& /*beforeIdentity*/) override
  {
    // Records only whether the before-state is empty and the depth, as in "commitFromState state
    // 2"; the identity argument is ignored.
    calls.push_back("commitFromState " + std::string(before.Size() > 0 ? "state" : "empty") + " " +
                    std::to_string(atDepth));
  }
  void trimUndoTo(int atDepth) override { calls.push_back("trimUndoTo " + std::to_string(atDepth)); }
  void selectIdentity(const PatchIdentity& identity) override
  {
    calls.push_back("selectIdentity " + identity.name + (identity.modified ? " modified" : ""));
  }
  // Returns false and leaves path and chunk untouched when listEntries holds nothing for that
  // index.
  bool presetListEntry(int listIndex, std::string& path, plugkit::IByteChunk& chunk) const override
  {
    const auto it = listEntries.find(listIndex);
    if (it == listEntries.end())
      return false;
    path = it->second.first;
    chunk = it->second.second;
    return true;
  }

  // ---- whole states: every parameter's plain value, the editor state, then the morph section
  bool serializePluginState(plugkit::IByteChunk& chunk) const override
  {
    // Each parameter's plain value goes in as a double, in index order from the start of the
    // chunk, so parameter i sits at byte 8 * i. The result is false without a controller or when
    // its morph section fails, even though the parameters and the editor value are already written
    // by then.
    for (const plugkit::IParam& p : mParams)
      chunk.Put(p.Value());
    chunk.Put(editorValue);
    return controller && controller->serializeMorphState(chunk);
  }
  int unserializePluginState(const plugkit::IByteChunk& chunk, int pos) override
  {
    // Reads the same layout back. On a chunk that runs short it returns -1, and any parameters
    // read before that point keep their new values.
    for (plugkit::IParam& p : mParams)
    {
      double v = 0.0;
      if ((pos = chunk.Get(v, pos)) < 0)
        return -1;
      p.Set(v);
    }
    if ((pos = chunk.Get(editorValue, pos)) < 0)
      return -1;
    // Without a controller the morph section is skipped and the position after the editor value is
    // returned.
    return controller ? controller->unserializeMorphState(chunk, pos) : pos;
  }
  // Succeeds when Put reports a nonzero byte count.
  bool serializeEditorState(plugkit::IByteChunk& chunk) const override { return chunk.Put(editorValue) > 0; }
  int unserializeEditorState(const plugkit::IByteChunk& chunk, int pos) override { return chunk.Get(editorValue, pos); }
  bool savePresetFile(const std::string& path) const override;

  // ---- randomizer: patch k sets the drive to k / 100 and the main cutoff anchoring on
  zarvo::ParamValueMap generatePatch() override
  {
    // The k-th call returns drive k / 100 with the main cutoff's note-anchor switch on, so a test
    // can tell which point got which generated patch.
    ++generated;
    return {{zarvo::par_main_drive, generated / 100.0}, {zarvo::par_main_cutoff_note_anchored, 1.0}};
  }
  zarvo::ParamValueMap mutatePatch(zarvo::Randomizer::MutationSession&,
                                   const zarvo::Randomizer::Getter& current) override
  {
    // Halves the current drive; for example 0.8 becomes 0.4.
    ++mutated;
    return {{zarvo::par_main_drive, current(zarvo::par_main_drive) * 0.5}};
  }
  void recordRandomized(zarvo::Randomizer::MutationSession& session, const zarvo::Randomizer::Getter& current) override
  {
    // The base recorded is only the current drive; recordMutated appends the same one-entry map to
    // the history on each call.
    session.base = {{zarvo::par_main_drive, current(zarvo::par_main_drive)}};
  }
  void recordMutated(zarvo::Randomizer::MutationSession& session, const zarvo::Randomizer::Getter& current) override
  {
    session.history.push_back({{zarvo::par_main_drive, current(zarvo::par_main_drive)}});
  }
  // Returns the starter parameter maps and their list indices exactly as the test filled them.
  StarterPresets starterPresets() const override { return {starterParams, starterIndices}; }

  // ---- clipboard, file dialog and file messages
  bool getClipboardText(std::string& text) override
  {
    // An unset optional means the clipboard holds no text; an empty string still counts as text.
    if (!clipboard)
      return false;
    text = *clipboard;
    return true;
  }
  bool setClipboardText(const std::string& text) override
  {
    clipboard = text;
    return true;
  }
  // "save <name> .<extension>", with " in <folder>" when the caller names a folder.
  void promptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                     const std::string& extension, FileCompletion completion) override
  {
    // Only one completion is pending at a time: a new dialog replaces any earlier one that was
    // never answered.
    dialogs.push_back((action == EFileAction::Save ? "save " : "open ") + fileName + " ." + extension +
                      (folder.empty() ? "" : " in " + folder));
    pendingChoice = std::move(completion);
  }
  void reportFileResult(plugkit::EFileResult result, EFileContent content) override
  {
    fileResults.push_back(result);
    fileContents.push_back(content);
  }
  // The user picks a file in the open dialog.
  void choose(const std::string& path)
  {
    // The completion is moved out and cleared before it runs, so a completion that opens another
    // dialog keeps that new one. With nothing pending, choose does nothing. An empty path is how
    // tests cancel a dialog.
    FileCompletion done = std::move(pendingChoice);
    pendingChoice = nullptr;
    if (done)
      done(path, {});
  }

  // Set by the test to the controller under test. While it is null, editor edits reach no
  // controller and the plug-in state carries no morph section.
  MorphController* controller = nullptr;
  bool editorIsOpen = false;
  bool withPresetManager = false;
  int depth = 0;
  int sessionMark = 0;
  PatchIdentity current;
  int layoutUpdates = 0;
  // The single int32 that serializeEditorState and unserializeEditorState read and write as the
  // editor's state.
  int32_t editorValue = 0;
  int generated = 0;
  int mutated = 0;
  // Indices that heldByController reports as held.
  std::set<int> held;
  std::set<int> followingNotes;
  std::vector<std::string> calls;
  // Every editParamFromEditor call, in order, as (index, normalized).
  std::vector<std::pair<int, double>> edits;
  std::function<void(int)> onEditorEdit;
  std::map<int, std::pair<std::optional<double>, bool>> driven;
  // Preset list entries by list index, each a file path and a file chunk, returned by
  // presetListEntry.
  std::map<int, std::pair<std::string, plugkit::IByteChunk>> listEntries;
  std::vector<zarvo::ParamValueMap> starterParams;
  std::vector<int32_t> starterIndices;
  std::optional<std::string> clipboard;
  std::vector<std::string> dialogs;
  std::vector<plugkit::EFileResult> fileResults;
  std::vector<EFileContent> fileContents;
  FileCompletion pendingChoice;
  // The parameters' plain values at the last preset-file write.
  mutable std::vector<double> savedParams;

private:
  // Fixed-size, with one IParam per parameter index of the product.
  std::array<plugkit::IParam, zarvo::kNumParams> mParams;
};

// A preset file of the current parameters, as the plug-in's writer makes it.
inline bool FakeMorphHost::savePresetFile(const std::string& path) const
{
  // Builds the file through stateChunkOf and presetFileOf, the same path tests use for hand-made
  // preset files, and keeps the values in savedParams.
  std::vector<std::pair<int, double>> values;
  savedParams.clear();
  for (int i = 0; i < zarvo::kNumParams; ++i)
  {
    values.push_back({i, param(i).Value()});
    savedParams.push_back(param(i).Value());
  }
  const plugkit::IByteChunk file = presetFileOf(stateChunkOf(values));
  // Binary mode keeps the bytes exactly as built; a failed open returns false before anything is
  // written.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  const bool ok =
    std::fwrite(file.GetData(), 1, static_cast<size_t>(file.Size()), f) == static_cast<size_t>(file.Size());
  // The file is closed even after a short write; the result is true only if both the write and the
  // close succeed.
  return std::fclose(f) == 0 && ok;
}

// Every row of every point set to a distinct in-range value, points at distinct spots.
using vemlor_test::fillDistinctField;

} // namespace morph_test
