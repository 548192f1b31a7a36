// The user tab's layout text: applying it, files, the clipboard and dropped files.
#include "IGfx/IGfx.h"
#include "utils/user_tab/user_tab_panel.h"
#include "utils/zarvo_file.h"

namespace zarvo::ui {

namespace {

// Name of the file section that holds the slot lines.
constexpr const char* kSection = "user-tab";

} // namespace

// tokenToId is the decoder that applySection hands to parseSlotLines.
void UserTabPanel::setLayoutTokenCodec(IdToToken toToken, TokenToId toId)
{
  idToToken = std::move(toToken);
  tokenToId = std::move(toId);
}

std::string UserTabPanel::serializeLayout() const
{
  ZarvoFile file(mPluginName, mPluginVersion);
  file.setSection(kSection, serializeSlots());
  return file.toString();
}

// Parses and sanitizes the lines, then replaces the whole layout as one undo step. It always
// returns true, so failures come only from the callers' file and section checks.
bool UserTabPanel::applySection(const std::vector<std::string>& lines)
{
  std::vector<Slot> slots = parseSlotLines(lines, tokenToId);
  sanitize(slots);
  pushHistory();
  mSlots = std::move(slots);
  slotsChanged();
  return true;
}

bool UserTabPanel::applySlots(std::string_view text)
{
  const std::optional<ZarvoFile> file = ZarvoFile::fromText(text);
  // Text that does not parse, or has no user-tab section, returns false and leaves the layout and
  // history untouched.
  if (!file || !file->hasSection(kSection))
    return false;
  return applySection(file->section(kSection));
}

bool UserTabPanel::saveLayout(const std::string& path) const
{
  ZarvoFile file(mPluginName, mPluginVersion);
  file.setSection(kSection, serializeSlots());
  return file.toFile(path) == plugkit::EFileResult::kOk;
}

bool UserTabPanel::loadLayout(const std::string& path)
{
  const ZarvoFile::Loaded loaded = ZarvoFile::fromFile(path);
  if (!loaded.file || !loaded.file->hasSection(kSection))
    return false;
  return applySection(loaded.file->section(kSection));
}

bool UserTabPanel::copyToClipboard() const
{
  return mGraphics && mGraphics->SetTextInClipboard(serializeLayout().c_str());
}

bool UserTabPanel::pasteFromClipboard()
{
  if (!mGraphics)
    return false;
  TextString text;
  // Missing or empty clipboard text fails before any parsing.
  if (!mGraphics->GetTextFromClipboard(text) || !text.Get() || !*text.Get())
    return false;
  return applySlots(text.Get());
}

void UserTabPanel::OnDrop(const char* path)
{
  // The load result is ignored, so a dropped file without the section changes nothing.
  if (path && *path)
    loadLayout(path);
}

} // namespace zarvo::ui
