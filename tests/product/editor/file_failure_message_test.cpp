// What the open editor tells when a preset file chosen with the strip's save or load button could not
// be written or read: a message of its own in the bubble, and the patch, its name and the undo history
// stay as they were; a prompt the platform could not show, told in the same place; and, once, that
// the preferences file could not be read and so is not replaced.
// Root writes into read-only folders, so the failures are made of things no one can write or read:
// a "Presets" that is a plain file, a link to a named pipe, a missing file, a file over the size cap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "product/editor/morph_page.h"
#include "product/patch/prefs_access.h"
#include "product/patch/preset_manager.h"
#include "product/patch/settings_store.h"
#include "product/ui/tooltip_bubble_control.h"
#include "tests/product/editor/tab_labels.h"
#include "tests/product/editor/vemlor_editor_fixture.h"
#include "tests/support/morph_pad_probe.h"
#include "utils/ui/PresetStripControl.h"

namespace vemlor::ui::test {
namespace {

namespace fs = std::filesystem;
using plugkit::gfx::IBubbleControl;

constexpr const char* kNotSavedText = "the preset could not be saved.\nnothing was written.";
constexpr const char* kUnreadableText = "the preset could not be read.\nnothing was changed.";
constexpr const char* kNotOursText = "not a preset of this plug-in, or damaged.\nnothing was changed.";

std::vector<uint8_t> stateOf(Vemlor& plug)
{
  plugkit::IByteChunk chunk;
  EXPECT_TRUE(plug.SerializeState(chunk));
  return {chunk.GetData(), chunk.GetData() + chunk.Size()};
}

void writeFile(const fs::path& path, std::string_view bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool shown(const TooltipBubbleControl& bubble)
{
  return bubble.GetState() == IBubbleControl::kExpanding || bubble.GetState() == IBubbleControl::kShown;
}

// The preset strip and the bubble of the editor, once it has had its first idle tick and frame.
std::pair<zarvo::ui::PresetStripControl*, TooltipBubbleControl*> stripAndBubble(VemlorEditorFixture& f)
{
  f.idle();
  f.frame();
  return {dynamic_cast<zarvo::ui::PresetStripControl*>(f.tagged(kTagPresetStrip)),
          dynamic_cast<TooltipBubbleControl*>(f.G().GetBubbleControl(0))};
}

// A message's bubble lies inside the editor, whole, and clear of the tab labels beside the content.
void expectInsideAndClearOfTabLabels(VemlorEditorFixture& f, const plugkit::gfx::IRECT& r)
{
  EXPECT_TRUE(plugkit::gfx::IRECT(0.f, 0.f, f.G().Width(), f.G().Height()).Contains(r));
  const std::vector<plugkit::gfx::IRECT> labels = tabLabelRects(f.G());
  EXPECT_EQ(labels.size(), 2u);
  for (const plugkit::gfx::IRECT& label : labels)
    EXPECT_FALSE(label.Intersects(r)) << label.L << " " << label.T << " " << label.R << " " << label.B;
}

TEST(PresetFileMessage, AFailedSaveOrLoadFromTheStripIsToldAndChangesNothing)
{
  const fs::path folder = fs::temp_directory_path() / ("vemlor_preset_file_message_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  writeFile(folder / "Presets", "a file where the preset folder should be");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0666), 0);
  fs::create_symlink(folder / "pipe", folder / "linked.fxp");
  writeFile(folder / "notes.fxp", "not a preset\n");

  struct Row
  {
    const char* name;
    bool save;
    fs::path path;
    const char* text;
  };
  const Row rows[] = {
    {"save into a Presets that is a file", true, folder / "Presets" / "Mine.fxp", kNotSavedText},
    {"save through a link to a pipe", true, folder / "linked.fxp", kNotSavedText},
    {"load a missing file", false, folder / "gone.fxp", kUnreadableText},
    {"load a pipe", false, folder / "pipe", kUnreadableText},
    {"load a file of no preset format", false, folder / "notes.fxp", kNotOursText},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    VemlorEditorFixture f;
    const auto [strip, bubble] = stripAndBubble(f);
    ASSERT_TRUE(strip && bubble);
    zarvo::PresetManager& pm = *f.plug->presetManager();
    const std::vector<uint8_t> before = stateOf(*f.plug);
    const zarvo::PatchIdentity identity = pm.patchIdentity();
    const size_t undoDepth = pm.undoStack().size();

    f.platform.fileAnswers.push_back(
      plugkit::gfx::test::HeadlessPlatform::FileAnswer{row.path.string(), row.path.parent_path().string()});
    if (row.save)
      strip->promptSave();
    else
      strip->promptLoad();
    f.idle();
    f.frame();

    EXPECT_TRUE(f.platform.fileAnswers.empty()) << "the dialog was asked";
    EXPECT_EQ(stateOf(*f.plug), before);
    EXPECT_EQ(pm.patchIdentity(), identity);
    EXPECT_EQ(pm.undoStack().size(), undoDepth);
    ASSERT_TRUE(shown(*bubble));
    EXPECT_STREQ(bubble->GetStr(), row.text);
    expectInsideAndClearOfTabLabels(f, bubble->GetBubbleBounds());
  }
  EXPECT_EQ(readFile(folder / "Presets"), "a file where the preset folder should be");
  EXPECT_TRUE(fs::is_fifo(folder / "pipe"));
  fs::remove_all(folder);
}

TEST(DialogNotice, APromptWithNoChooserToShowIsToldUnderTheStripPointingAtTheButtonAndHeldAsAFileMessage)
{
  constexpr const char* kNoChooserText = "No file chooser found: install zenity or kdialog to choose files.";
  struct Row
  {
    const char* name;
    bool morphOn;
    int zone; // the strip's button pressed; -1: a morph rig's file prompt through the editor services
  };
  const Row rows[] = {
    {"the strip adds a folder", false, zarvo::ui::PresetStripControl::kAddFolder},
    {"the strip loads a preset", false, zarvo::ui::PresetStripControl::kLoad},
    {"the strip adds a folder, pad shown", true, zarvo::ui::PresetStripControl::kAddFolder},
    {"a rig is loaded, pad shown", true, -1},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    VemlorEditorFixture f({.morphOn = row.morphOn});
    const auto [strip, bubble] = stripAndBubble(f);
    ASSERT_TRUE(strip && bubble);
    const std::vector<uint8_t> before = stateOf(*f.plug);
    const int listed = f.plug->presetManager()->listSize();
    bool answered = false;

    f.platform.dialogNotice = kNoChooserText;
    if (row.zone >= 0)
    {
      const plugkit::gfx::IRECT button = strip->zoneRect(row.zone);
      f.input().Click(button.MW(), button.MH());
    }
    else
      f.plug->editorServices().promptForFile(
        {}, {}, zarvo::IEditorServices::EFileAction::Open, "zarvo",
        [&](const std::string& path, const std::string&) { answered = path.empty(); });
    f.idle();
    f.frame();

    EXPECT_EQ(stateOf(*f.plug), before);
    EXPECT_EQ(f.plug->presetManager()->listSize(), listed);
    EXPECT_EQ(answered, row.zone < 0) << "the prompt completes as cancelled";
    ASSERT_TRUE(shown(*bubble));
    EXPECT_STREQ(bubble->GetStr(), kNoChooserText);
    // Where a preset file's message is: under the strip.
    EXPECT_EQ(bubble->GetCaller(), strip);
    EXPECT_GE(bubble->GetBubbleBounds().T, strip->GetRECT().B);
    expectInsideAndClearOfTabLabels(f, bubble->GetBubbleBounds());
    if (row.zone >= 0)
    {
      // Its arrow points up at the button pressed.
      const plugkit::gfx::IRECT button = strip->zoneRect(row.zone);
      EXPECT_EQ(bubble->GetArrowDir(), IBubbleControl::kNorth);
      EXPECT_GE(bubble->GetArrowPosition(), button.L);
      EXPECT_LE(bubble->GetArrowPosition(), button.R);
      EXPECT_FLOAT_EQ(bubble->GetBubbleBounds().T, button.B) << "the arrow's tip touches the button";
    }

    // Hover help waits as long as for a file message, then takes the bubble back.
    f.idle(190);
    EXPECT_TRUE(shown(*bubble));
    EXPECT_STREQ(bubble->GetStr(), kNoChooserText);
    f.idle(20);
    EXPECT_FALSE(shown(*bubble) && std::string_view(bubble->GetStr()) == kNoChooserText);
  }
}

TEST(DialogNotice, APadActionsPromptWithNoChooserPointsAtTheSpotPressed)
{
  constexpr const char* kNoChooserText = "No file chooser found: install zenity or kdialog to choose files.";
  VemlorEditorFixture f({.morphOn = true});
  const auto bubble = stripAndBubble(f).second;
  zarvo::morph::MorphPadControl* pad = openMorphPad(&f.G());
  ASSERT_TRUE(pad && bubble);
  auto probe = zarvo::morph::padProbe(*pad);
  probe.engine.edit({.editing = true}); // the action bar shows in the settings mode
  f.frame();
  constexpr int kSaveBlend = 5;
  ASSERT_TRUE(probe.actionEnabled(kSaveBlend));
  const plugkit::gfx::IRECT button = probe.actionBtnRect(kSaveBlend);

  f.platform.dialogNotice = kNoChooserText;
  f.input().Click(button.MW(), button.MH());
  f.idle();
  f.frame();
  ASSERT_TRUE(shown(*bubble));
  EXPECT_STREQ(bubble->GetStr(), kNoChooserText);
  EXPECT_EQ(bubble->GetCaller(), pad);
  EXPECT_GE(bubble->GetArrowPosition(), button.L);
  EXPECT_LE(bubble->GetArrowPosition(), button.R);
  // The arrow's tip lies just past the spot pressed, within the button.
  const plugkit::gfx::IRECT r = bubble->GetBubbleBounds();
  const float tip = bubble->GetArrowDir() == IBubbleControl::kNorth ? r.T : r.B;
  EXPECT_TRUE(bubble->GetArrowDir() == IBubbleControl::kNorth || bubble->GetArrowDir() == IBubbleControl::kSouth);
  EXPECT_GE(tip, button.T);
  EXPECT_LE(tip, button.B);
  expectInsideAndClearOfTabLabels(f, r);
}

TEST(PreferencesFileMessage, AFileThatCannotBeReadIsKeptAndToldOnce)
{
  const fs::path path = zarvo::prefs().path();
  ASSERT_FALSE(path.empty());
  fs::create_directories(path.parent_path());
  const std::string handWritten = "my_own=line\n" + std::string(zarvo::SettingsStore::kMaxFileBytes, '#');
  writeFile(path, handWritten);

  VemlorEditorFixture f;
  f.idle();
  f.frame();
  auto* bubble = dynamic_cast<TooltipBubbleControl*>(f.G().GetBubbleControl(0));
  ASSERT_NE(bubble, nullptr);
  const auto shown = [&] {
    return bubble->GetState() == IBubbleControl::kExpanding || bubble->GetState() == IBubbleControl::kShown;
  };
  f.plug->writePreference(zarvo::prefkey::kHoverHelp, "0");
  f.frame();
  EXPECT_EQ(readFile(path), handWritten);
  EXPECT_EQ(zarvo::prefs().getString(zarvo::prefkey::kHoverHelp, ""), "0");
  ASSERT_TRUE(shown());
  EXPECT_STREQ(bubble->GetStr(),
               "preferences.ini could not be read, so it is not replaced.\nsettings last until the host quits.");

  // The message holds a while and goes; the next save is held back too, silently.
  f.idle(210);
  ASSERT_FALSE(shown());
  f.plug->writePreference(zarvo::prefkey::kHoverHelp, "1");
  f.frame();
  EXPECT_FALSE(shown());
  EXPECT_EQ(readFile(path), handWritten);

  fs::remove(path);
  EXPECT_EQ(zarvo::prefs().save(), plugkit::EFileResult::kOk);
}

} // namespace
} // namespace vemlor::ui::test
