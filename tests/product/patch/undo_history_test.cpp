/*
 * Tests the preset manager's bounded undo and redo history against a fake plugin. Each test builds
 * a fresh manager through the fixture's `make`, drives edits through the plugin and the manager,
 * then checks the two stacks and the plugin's sound value. The tests cover the undo floor, held
 * redo steps, which change sources count as edits, and a host restore that arrives during a load.
 * `commitEdit` pairs a plugin edit with a commit, so every call adds exactly one undo entry.
 */
#include "product/patch/preset_manager.h"

#include "tests/product/patch/fake_plugin.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarvo {
namespace {

using plugkit::EParamSource;
using test::FakePlugin;

// Reads the first double stored in a serialized state. The tests compare that value with the sound
// they set, so it identifies which patch an entry holds.
double soundIn(const plugkit::IByteChunk& state)
{
  double v = -1.0;
  state.Get(v, 0);
  return v;
}

class History : public ::testing::Test
{
protected:
  void SetUp() override
  {
    plugin.addPresetSlot("Init", 0.25);
    make(100);
  }

  // Replaces the manager with one whose history holds at most `depth` entries. The plugin is
  // pointed at the new manager before its callbacks are installed, so a test can call this again
  // to start over with empty stacks.
  void make(int depth)
  {
    pm = std::make_unique<PresetManager>(plugin, "Vemlor", "", depth);
    plugin.manager = pm.get();
    plugin.installCallbacks();
  }

  void commitEdit(double sound)
  {
    plugin.edit(sound);
    pm->commitDirtyEdit();
  }

  FakePlugin plugin{FakePlugin::kOurId, 1};
  std::unique_ptr<PresetManager> pm;
};

TEST_F(History, BoundedStackKeepsTheNewest)
{
  // With a depth of 100, the 101st push drops the oldest entry, which holds 0. The front is the
  // newest entry (100) and the back is the oldest kept (1).
  for (int i = 0; i < 101; ++i)
  {
    plugin.GetParam(0)->Set(i);
    pm->pushUndo();
  }
  ASSERT_EQ(pm->undoStack().size(), 100u);
  EXPECT_EQ(soundIn(pm->undoStack().front().state), 100.0);
  EXPECT_EQ(soundIn(pm->undoStack().back().state), 1.0);
}

TEST_F(History, UndoWithAPendingEditRevertsOnlyThatEdit)
{
  commitEdit(1.0);
  commitEdit(2.0);
  // Three is left uncommitted, so the stack still holds two entries. The first undo only discards
  // this pending edit.
  plugin.edit(3.0);
  ASSERT_EQ(pm->undoStack().size(), 2u);

  pm->undo();
  EXPECT_EQ(plugin.sound(), 2.0);
  EXPECT_EQ(pm->undoStack().size(), 2u);
  EXPECT_FALSE(pm->editPending());
  pm->undo();
  EXPECT_EQ(plugin.sound(), 1.0);

  pm->redo();
  EXPECT_EQ(plugin.sound(), 2.0);
  pm->redo();
  EXPECT_EQ(plugin.sound(), 3.0);
  EXPECT_TRUE(pm->editPending()); // it comes back as the uncommitted edit it was
  pm->undo();
  EXPECT_EQ(plugin.sound(), 2.0);
}

TEST_F(History, UndoStopsAtTheFloor)
{
  commitEdit(1.0);
  commitEdit(2.0);
  // The floor is set at 2 entries, so undo can pop only what was pushed after it.
  pm->setUndoFloor(static_cast<int>(pm->undoStack().size())); // e.g. the morph field switched on
  commitEdit(3.0);
  pm->undo();
  EXPECT_EQ(plugin.sound(), 2.0);
  pm->undo();
  EXPECT_EQ(plugin.sound(), 2.0);
  EXPECT_EQ(pm->undoStack().size(), 2u);

  // Entries dropped off the far end take the floor down with them.
  make(2);
  commitEdit(4.0);
  commitEdit(5.0);
  // The stack is full at 2. When edit 6 pushes out the oldest entry, the floor drops from 2 to 1.
  pm->setUndoFloor(2);
  commitEdit(6.0);
  EXPECT_EQ(pm->undoFloor(), 1);
  pm->undo();
  EXPECT_EQ(plugin.sound(), 5.0);
  pm->undo();
  EXPECT_EQ(plugin.sound(), 5.0);
}

TEST_F(History, HeldRedoStepsWaitUntilReleased)
{
  commitEdit(1.0);
  commitEdit(2.0);
  commitEdit(3.0);
  pm->undo();
  pm->undo();
  ASSERT_EQ(plugin.sound(), 1.0);
  // While held, the two redo entries stay in the stack but cannot be reached, so redo does
  // nothing.
  pm->holdRedoSteps(true); // e.g. the morph field switched on
  EXPECT_FALSE(pm->canRedo());
  pm->redo();
  EXPECT_EQ(plugin.sound(), 1.0);
  EXPECT_EQ(pm->redoStack().size(), 2u);

  // A step undone while held can be redone; the held ones stay out of reach.
  pm->undo();
  EXPECT_EQ(plugin.sound(), 0.0);
  EXPECT_TRUE(pm->canRedo());
  pm->redo();
  EXPECT_EQ(plugin.sound(), 1.0);
  EXPECT_FALSE(pm->canRedo());

  pm->holdRedoSteps(false);
  EXPECT_TRUE(pm->canRedo());
  pm->redo();
  EXPECT_EQ(plugin.sound(), 2.0);
  pm->redo();
  EXPECT_EQ(plugin.sound(), 3.0);
  EXPECT_FALSE(pm->canRedo());

  // A new edit clears redo, and what it held with it.
  pm->undo();
  pm->holdRedoSteps(true);
  commitEdit(4.0);
  EXPECT_TRUE(pm->redoStack().empty());
  pm->undo();
  EXPECT_TRUE(pm->canRedo()) << "nothing held any more";
}

TEST_F(History, ReleasingHeldRedoStepsDropsTheStepsUndoneWhileHeld)
{
  commitEdit(1.0);
  commitEdit(2.0);
  pm->undo();
  // The step undone here, while redo is held, is thrown away when the hold is released. Only the
  // step held from before remains, which leads to 2.
  pm->holdRedoSteps(true);
  pm->undo();
  ASSERT_EQ(plugin.sound(), 0.0);
  ASSERT_TRUE(pm->canRedo());

  // They load patches of what held them (a morph session), which has ended.
  pm->holdRedoSteps(false);
  ASSERT_EQ(pm->redoStack().size(), 1u);
  pm->redo();
  EXPECT_EQ(plugin.sound(), 2.0);
  EXPECT_FALSE(pm->canRedo());
}

TEST_F(History, OnlyEditorChangesMarkEditsOrClearRedo)
{
  const struct
  {
    const char* name;
    EParamSource source;
    bool marks;
  } cases[] = {
    {"host automation", EParamSource::kHost, false},
    {"preset recall", EParamSource::kPresetRecall, false},
    {"reset", EParamSource::kReset, false},
    {"pushed to the editor", EParamSource::kDelegate, false},
    {"editor", EParamSource::kUI, true},
  };
  for (const auto& c : cases)
  {
    make(100);
    commitEdit(1.0);
    pm->undo();
    ASSERT_EQ(pm->redoStack().size(), 1u);
    // Only a change from the editor (kUI) marks a pending edit, clears redo and flags the patch as
    // modified. Host, recall, reset and delegate changes leave all three untouched.
    pm->onParamChanged(c.source);
    EXPECT_EQ(pm->editPending(), c.marks) << c.name;
    EXPECT_EQ(pm->redoStack().size(), c.marks ? 0u : 1u) << c.name;
    EXPECT_EQ(pm->patchIdentity().modified, c.marks) << c.name;
  }
}

TEST_F(History, CommittedEditsMarkTheEntryAndHostRestoresForgetHistory)
{
  pm->navigateTo(0);
  EXPECT_FALSE(pm->patchIdentity().modified);
  commitEdit(7.0);
  EXPECT_TRUE(pm->isModified());
  pm->undo();
  EXPECT_FALSE(pm->patchIdentity().modified);
  EXPECT_EQ(pm->currentIndex(), 0);

  // A host restore clears both stacks, because the old steps belong to a different project.
  plugin.OnRestoreState(); // the host loaded a project
  EXPECT_TRUE(pm->undoStack().empty());
  EXPECT_TRUE(pm->redoStack().empty());
}

TEST_F(History, StepsKeepTheControllerMapUnlessTheyChangedIt)
{
  plugin.ccMap = 1;
  plugin.GetParam(0)->Set(0.5);
  pm->captureBaseline();
  pm->navigateTo(0);
  // A mapping learned after the load is not part of the undo step, so undo leaves it at 5.
  // `recordCCUndoStep` then makes the change to 9 an undoable step.
  plugin.ccMap = 5; // learned after the load
  pm->undo();
  EXPECT_EQ(plugin.sound(), 0.5);
  EXPECT_EQ(plugin.ccMap, 5);

  pm->recordCCUndoStep();
  plugin.ccMap = 9;
  pm->undo();
  EXPECT_EQ(plugin.ccMap, 5);
  pm->redo();
  EXPECT_EQ(plugin.ccMap, 9);
}

TEST_F(History, CommitFromStateTrimsToTheDepthAndLeavesTheList)
{
  pm->navigateTo(0);
  const int depth = static_cast<int>(pm->undoStack().size());
  plugkit::IByteChunk before;
  plugin.SerializeState(before);
  commitEdit(1.0); // steps of an operation in progress
  commitEdit(2.0);
  // This trims the two in-progress entries back to `depth` and pushes `before` as a single entry.
  // The patch is then no longer tied to a list entry, so the index is -1.
  pm->commitFromState(before, depth);
  ASSERT_EQ(pm->undoStack().size(), static_cast<size_t>(depth) + 1);
  EXPECT_EQ(pm->currentIndex(), -1);
  pm->undo();
  EXPECT_EQ(plugin.sound(), soundIn(before));
}

// The change a load makes ends by telling the host, which may set the state again from inside that
// call (as qtractor does for every restart): the load still counts as the manager's own then.
class ReloadingHost : public ParamEdits
{
public:
  explicit ReloadingHost(FakePlugin& plugin)
    : mPlugin(plugin)
  {}
  // Counts nested begin/end pairs. Only when the outermost change ends does it restore state, the
  // way a host would from inside that call.
  void beginChange(EParamSource) override { ++mDepth; }
  ParamEditResult endChange(bool applied) override
  {
    if (--mDepth == 0)
      mPlugin.OnRestoreState();
    return {applied, 0};
  }

private:
  FakePlugin& mPlugin;
  int mDepth = 0;
};

TEST_F(History, AHostRestoreWhileALoadAnnouncesItselfKeepsTheHistory)
{
  struct Case
  {
    const char* name;
    void (*step)(PresetManager&);
    size_t undoAfter;
    size_t redoAfter;
  };
  const Case cases[] = {
    {"an undo", [](PresetManager& m) { m.undo(); }, 1, 1},
    {"a redo",
     [](PresetManager& m) {
       m.undo();
       m.redo();
     },
     2, 0},
    {"a preset load", [](PresetManager& m) { m.navigateTo(0); }, 3, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    make(100);
    commitEdit(1.0);
    commitEdit(2.0);
    ReloadingHost host(plugin);
    pm->setParamEdits(&host);
    c.step(*pm);
    EXPECT_EQ(pm->undoStack().size(), c.undoAfter);
    EXPECT_EQ(pm->redoStack().size(), c.redoAfter);
  }
}

} // namespace
} // namespace zarvo
