// The morph session: from switching morph on to the bake or the revert, with the span of undo
// history it covers.
#pragma once

#include <vector>

#include "IPlugin/IByteChunk.h"
#include "utils/morph/morph_host.h"

namespace zarvo::morph {

// Main thread.
class MorphSession
{
public:
  // Every parameter's normalised value, the morph switch and position left out (they are not the
  // patch's): what the session compares to tell whether it changed the patch.
  using PatchValues = std::vector<double>;

  // Who of the session last changed a parameter; ordered, so that "at least the field" counts both.
  enum class Change : unsigned char
  {
    kNone,
    kField, // the bake, a point applied
    kEditor,
  };

  // A parameter's last change in the session: who made it and, for the editor's, the value it left.
  struct OwnChange
  {
    Change by = Change::kNone;
    double value = 0.0;
  };

  struct Record
  {
    bool active = false;
    // Opened in the editor: the close may return to preMorphChunk (a revert).
    bool preMorphValid = false;
    bool pointApplied = false;
    // The undo depth when the session opened. Closing trims to the history's session mark instead,
    // which starts here and falls when pushes drop older entries from a full history.
    int undoDepthAtStart = 0;
    // The patch with morph off when the session opened (or was adopted): where Undo past the session's
    // step goes.
    plugkit::IByteChunk preMorphChunk;
    // The loaded entry and modified mark when the session opened: what Undo past the session and a
    // session closed with nothing kept show.
    PatchIdentity preMorphIdentity{};
    // The patch when the session opened (or was adopted).
    PatchValues patchAtStart;
    // Per parameter, who of the session last changed it: the editor's edits during it and its bake
    // are the session's own. What the host changes meanwhile (automation, a write through the
    // controller) is not, also after an edit of the editor's. A bake leaves what the editor set last
    // as the editor set it.
    std::vector<OwnChange> changes;
  };

  explicit MorphSession(IPatchHistory& history);
  MorphSession(const MorphSession&) = delete;
  MorphSession& operator=(const MorphSession&) = delete;

  const Record& record() const;
  bool active() const;

  // The editor switched morph on: preMorphChunk is the patch to return to, patch its values. The undo
  // span starts with markStart, once the patch holds what the session starts from.
  void open(plugkit::IByteChunk preMorphChunk, PatchValues patch);
  void markStart();
  // Morphing found on without a session (a new instance, a restore): a session that never reverts to
  // preMorphChunk, though its step (a bake, a kept edit) goes back to it.
  void adopt(plugkit::IByteChunk preMorphChunk, PatchValues patch);
  // An editor edit left a parameter of the patch, by its index, at a normalised value; byField when
  // the field itself sent it (the bake, a point applied).
  void noteOwnChange(int param, double value, bool byField);
  // The host wrote a parameter through the controller: whatever the session did to it, the host's
  // value is not the session's. Automation the main thread does not hear of shows at the close as a
  // value other than the editor left.
  void noteHostChange(int param);
  // The editor's Undo or Redo set the whole patch: what it left in the parameters the editor changed
  // is the editor's.
  void noteEditorRestore(const PatchValues& patch);
  // A point's sound was applied to the parameters during the session.
  void notePointApplied();

  // Ending the session. True when the patch must first return to the one from before it: a point's
  // sound was applied and that patch is known.
  bool revertsOnClose() const;
  // The host restored a state, which brought its own patch, identity and history: the session ends
  // with no step and no identity of its own.
  void endByRestore();
  // After the revert: the session's history becomes one step back to that patch.
  void closeReverted();
  // No bake: the session's history is dropped and the identity from before it is back. When an edit
  // of the session's own stays in the patch, that is one undo step back to preMorphChunk and the
  // identity is marked modified.
  void closeDiscarded(const PatchValues& patch);
  // The blend was baked into the patch, now known as identity: one undo step back to preMorphChunk, the
  // identity marked modified when an editor edit the bake left stays. When the session's own changes
  // left the patch as it started, it closes as one that keeps nothing.
  void closeBaked(const PatchIdentity& identity, const PatchValues& patch);

private:
  void start(plugkit::IByteChunk preMorphChunk, PatchValues patch);
  // The parameter's entry while the session is open, else none.
  OwnChange* changeOf(int param);
  // A parameter the session changed (by `least` or an owner after it) differs from where it started;
  // an editor's change counts while the parameter holds the value the editor left.
  bool keeps(Change least, const PatchValues& patch) const;
  void close();

  IPatchHistory& mHistory;
  Record mRecord;
};

} // namespace zarvo::morph
