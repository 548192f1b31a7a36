/*
 * Builds and rebuilds the user tab's children from the slots. Each edit or mode change goes
 * through notifyChanged, which reports the slots and mode, and then rebuild. Rebuild removes every
 * child and makes them again from UserTabGeometry's column and cell rectangles: registry controls
 * or padding in the cells, and in edit mode the overlays, borders, "+" and width buttons, toolbar
 * and drag indicator. Removed children are held in mDying with an extra reference until the next
 * IsDirty frame check. File dialogs check a weak reference to mLifeToken before acting.
 */
#include "utils/user_tab/user_tab_panel.h"

#include <algorithm>
#include <cstring>

#include "IGfx/Controls/IVButtonControl.h"
#include "IGfx/IGfx.h"
#include "IGfx/IGfxEditorDelegate.h"
#include "IPlugin/IPluginParameter.h"
#include "utils/ui/CellText.h"
#include "utils/ui/GlyphButtonControl.h"
#include "utils/ui/GlyphLabelControl.h"
#include "utils/ui/LegibleText.h"
#include "utils/user_tab/user_tab_border_overlay.h"
#include "utils/user_tab/user_tab_cell_overlay.h"
#include "utils/user_tab/user_tab_drag_indicator.h"
#include "utils/user_tab/user_tab_geometry.h"
#include "utils/user_tab/user_tab_padding_control.h"

namespace zarvo::ui {

using namespace plugkit::gfx;

namespace {

// Spacer ids run downward from -1, so -1 maps to kSpacerDefs[0] and -2 to kSpacerDefs[1]. Ids of 0
// and above, or below the table's end, have no definition.
const UserTabLayout::SpacerDef* spacerDef(int id)
{
  if (id > -1 || id < -static_cast<int>(UserTabLayout::kSpacerDefs.size()))
    return nullptr;
  return &UserTabLayout::kSpacerDefs[static_cast<size_t>(-id - 1)];
}

void setLabelFont(IVStyle& style, const char* font)
{
  if (font)
  {
    style.labelText.SetFont(font);
    style.valueText.SetFont(font);
  }
}

} // namespace

UserTabPanel::UserTabPanel(const IRECT& bounds, std::unique_ptr<UserTabControlSource> registry, std::vector<Slot> slots,
                           bool unlocked, const IVStyle& style, const IColor& accentColor, Callbacks callbacks,
                           std::string pluginName, std::string pluginVersion, std::string fileExtension,
                           const char* fontA, const char* fontB)
  : IContainerBase(bounds)
  , UserTabCallbacks(std::move(callbacks))
  , mRegistry(std::move(registry))
  , mSlots(std::move(slots))
  , mUnlocked(unlocked)
  , mStyle(style)
  , mAccentColor(accentColor)
  , mPluginName(std::move(pluginName))
  , mPluginVersion(std::move(pluginVersion))
  , mFileExtension(std::move(fileExtension))
  , mBaseRect(bounds)
{
  // Files dropped on the tab reach the panel wherever no child answers.
  mIgnoreMouse = false;

  // Derived styles: the large style doubles the label size, centred and in the accent colour, and
  // the button style is three quarters of that. A base size of 12 therefore gives 24 and 18.
  mLargeStyle = mStyle;
  mLargeStyle.labelText.mSize = mStyle.labelText.mSize * 2.f;
  mLargeStyle.labelText.mAlign = EAlign::Center;
  mLargeStyle.labelText.mVAlign = EVAlign::Middle;
  mLargeStyle.labelText.mFGColor = mAccentColor;
  // Glyph buttons draw with the value text: it follows the label text in these styles.
  mLargeStyle.valueText = mLargeStyle.labelText;
  mButtonStyle = mLargeStyle;
  mButtonStyle.labelText.mSize = mLargeStyle.labelText.mSize * 0.75f;
  mButtonStyle.valueText = mButtonStyle.labelText;
  mGlyphStyle = mLargeStyle;
  setLabelFont(mGlyphStyle, fontA);
  setLabelFont(mButtonStyle, fontB);

  // The given slots are copied so that only a change that sanitize makes is reported.
  std::vector<Slot> given = mSlots;
  sanitize(mSlots);
  if (mSlots != given && onChanged)
    onChanged(mSlots, mUnlocked);
}

// Releases any children a rebuild removed that no frame check has released yet.
UserTabPanel::~UserTabPanel() { releaseDying(); }

bool UserTabPanel::hasControl(int id) const { return (mRegistry && mRegistry->contains(id)) || spacerDef(id); }

float UserTabPanel::controlSize(int id) const
{
  if (mRegistry && mRegistry->contains(id))
    return mRegistry->size(id);
  // Width modifiers take no height and spacers give their fraction of the column; an id that
  // neither source knows counts as 1.
  if (const SpacerDef* def = spacerDef(id))
    return def->isWidthMod ? 0.f : def->fraction;
  return 1.f;
}

bool UserTabPanel::slotHasRealControl(const Slot& slot) const
{
  return std::ranges::any_of(slot, [this](int id) { return id >= 0 && hasControl(id); });
}

float UserTabPanel::slotHeightSum(const Slot& slot) const
{
  float sum = 0.f;
  for (int id : slot)
    sum += controlSize(id);
  return sum;
}

bool UserTabPanel::fitsColumn(const Slot& slot, float size) const
{
  // For example, a column holding 0.75 still takes a control of 0.25, reaching 1.0, within
  // kFullTolerance.
  return slotHeightSum(slot) + size <= kFullTolerance;
}

void UserTabPanel::sanitize(std::vector<Slot>& slots) const
{
  // Order matters here: ids are dropped before empty slots are removed, so a slot emptied by the
  // first step goes too. Truncation to kMaxSlots and kMaxSlotEntries comes after normalisation.
  for (Slot& slot : slots)
    std::erase_if(slot, [this](int id) { return !hasControl(id); });
  std::erase_if(slots, [](const Slot& slot) { return slot.empty(); });
  UserTabLayout::normalizeSlots(slots);
  if (slots.size() > UserTabLayout::kMaxSlots)
    slots.resize(UserTabLayout::kMaxSlots);
  for (Slot& slot : slots)
  {
    if (slot.size() > UserTabLayout::kMaxSlotEntries)
      slot.resize(UserTabLayout::kMaxSlotEntries);
  }
}

//--------------------------------------------------------------------------------------------------
// Mode

void UserTabPanel::setUnlocked(bool unlocked)
{
  if (unlocked == mUnlocked)
    return;
  mUnlocked = unlocked;
  // Entering edit mode starts the undo history empty; locking keeps it.
  if (mUnlocked)
    mHistory.clear();
  notifyChanged();
  rebuild();
}

void UserTabPanel::notifyChanged()
{
  if (onChanged)
    onChanged(mSlots, mUnlocked);
}

void UserTabPanel::slotsChanged()
{
  notifyChanged();
  rebuild();
}

void UserTabPanel::OnAttached() { rebuild(); }

bool UserTabPanel::IsHit(float x, float y) const { return mBaseRect.Contains(x, y); }

bool UserTabPanel::IsDirty()
{
  // Each frame check is where controls removed by a rebuild are finally released, outside the
  // handler that may have started the rebuild.
  releaseDying();
  return IContainerBase::IsDirty();
}

void UserTabPanel::releaseDying()
{
  // The list is swapped out before releasing, so each held control is released once.
  for (IControl* c : std::exchange(mDying, {}))
    c->release();
}

//--------------------------------------------------------------------------------------------------
// Rebuilding

void UserTabPanel::clearChildren()
{
  mHoveredOverlay = nullptr;
  if (!mGraphics)
    return;
  // A container child's own children go first.
  std::vector<IControl*> order;
  // Depth-first collection puts each nested container's children before the container itself, so
  // no container is removed ahead of its own children.
  std::function<void(IContainerBase&)> collect = [&](IContainerBase& container) {
    container.ForAllChildrenFunc([&](int, IControl* child) {
      if (auto* inner = dynamic_cast<IContainerBase*>(child))
        collect(*inner);
      order.push_back(child);
    });
  };
  collect(*this);
  for (IControl* child : order)
  {
    // Controls that the graphics context no longer lists are skipped.
    if (mGraphics->GetControlIdx(child) < 0)
      continue;
    // The extra reference keeps the control alive after RemoveControl until releaseDying, because
    // the current event may still be running in it.
    child->addRef();
    mDying.push_back(child);
    mGraphics->RemoveControl(child);
  }
}

IControl* UserTabPanel::attachChild(IControl* control)
{
  if (!control)
    return nullptr;
  IControl* attached = AddChildControl(control);
  if (attached && IsHidden())
    attached->Hide(true);
  return attached;
}

bool UserTabPanel::columnClosed(const Slot& slot) const
{
  // Only a column with a width modifier can close. It closes when no catalogue control of id 0 or
  // above still fits its remaining height, and a closed column then gets no "+" button.
  if (!slotHasWidthMod(slot))
    return false;
  bool anyFits = false;
  if (mRegistry)
  {
    mRegistry->walkTree({nullptr,
                         [&](int id) {
                           if (id >= 0 && mRegistry->contains(id) && fitsColumn(slot, mRegistry->size(id)))
                             anyFits = true;
                         },
                         nullptr});
  }
  return !anyFits;
}

void UserTabPanel::rebuild()
{
  clearChildren();
  if (!mGraphics)
    return;

  // In edit mode the panel grows up and down by the bands, while the columns stay within
  // mBaseRect.
  IRECT panelRect = mBaseRect;
  if (mUnlocked)
  {
    if (topBand > 0.f)
      panelRect.T -= topBand;
    if (bottomBand > 0.f)
      panelRect.B += bottomBand;
  }
  SetTargetAndDrawRECTs(panelRect);
  OnResize();
  // The "+" buttons sit in the top band when there is one, or else along the top 18 pixels of the
  // tab.
  const IRECT topStrip = topBand > 0.f ? IRECT(mBaseRect.L, panelRect.T, mBaseRect.R, mBaseRect.T)
                                       : IRECT(mBaseRect.L, mBaseRect.T, mBaseRect.R, mBaseRect.T + 18.f);
  // The lock button sits at the top right, toolbarButtonSize wide and 18 tall; glyphsOverCell
  // reads mLockRect.
  const IRECT lockRect(mBaseRect.R - toolbarButtonSize, mBaseRect.T, mBaseRect.R, mBaseRect.T + 18.f);
  mLockRect = lockRect;

  mColumnRects.clear();
  mCellRects.clear();
  mWidthModRects.clear();
  mHoveredOverlay = nullptr;

  // A locked, empty tab shows only a hint and the lock button.
  if (mSlots.empty() && !mUnlocked)
  {
    IVStyle hintStyle = mStyle;
    hintStyle.colorSpec.SetColor(EVColor::BG, COLOR_TRANSPARENT);
    hintStyle.valueText = mStyle.labelText;
    hintStyle.valueText.mSize = 22.f;
    hintStyle.valueText.mFGColor = IColor(80, 255, 255, 255);
    GlyphLabel hint = GlyphLabel("tap ") + (lockedGlyph.runs.empty() ? GlyphLabel("'edit'") : lockedGlyph) +
                      GlyphLabel(" to add your controls");
    auto* hintLabel = new GlyphLabelControl(mBaseRect, std::move(hint), hintStyle);
    hintLabel->spacing = glyphScale;
    attachChild(hintLabel);
    attachChild(makeLockBtn(lockRect));
    mGraphics->SetAllControlsDirty();
    return;
  }

  // In edit mode a strip on the right holds the add-column button and the toolbar, for example 20
  // + 40 = 60 pixels, never wider than the tab.
  const float strip = mUnlocked ? std::min(mBaseRect.W(), addColumnWidth + toolbarButtonSize) : 0.f;
  mColumnRects = UserTabGeometry::columnRects(mSlots, mBaseRect, strip);
  mCellRects.resize(mSlots.size());
  // Ids that neither source knows yield nullopt, which UserTabGeometry::cells skips.
  const UserTabGeometry::SizeOf sizeOf = [this](int id) -> std::optional<float> {
    if (!hasControl(id))
      return std::nullopt;
    return controlSize(id);
  };

  for (size_t i = 0; i < mSlots.size(); ++i)
  {
    const Slot& slot = mSlots[i];
    const IRECT& col = mColumnRects[i];
    const int column = static_cast<int>(i);
    // Each column gets a "+" in the top strip, unless the column is closed.
    if (mUnlocked && !columnClosed(slot))
      attachChild(makePlusBtn(IRECT(col.L, topStrip.T, col.R, topStrip.B), column));
    if (mUnlocked)
      attachChild(new BorderOverlay(col, IColor(140, mAccentColor.R, mAccentColor.G, mAccentColor.B)));

    const std::vector<UserTabGeometry::Cell> cells = UserTabGeometry::cells(slot, col, sizeOf);
    for (const UserTabGeometry::Cell& cell : cells)
    {
      // cell.index is the entry's position in the slot, so it still names the right id after any
      // skipped width modifiers.
      const int id = slot[static_cast<size_t>(cell.index)];
      IControl* control = nullptr;
      if (mRegistry && mRegistry->contains(id))
        control = mRegistry->create(id, cell.rect);
      else
        control = new PaddingControl(cell.rect);
      control = attachChild(control);
      if (mUnlocked)
      {
        // Cell rectangles are recorded only in edit mode, where drag positions count them. Each
        // overlay is tied to its cell's control.
        mCellRects[i].emplace_back(cell.index, cell.rect);
        if (IControl* overlay = attachChild(makeCellOverlay(cell.rect, column, cell.index, false)))
          static_cast<CellOverlay*>(overlay)->setCellControl(control);
      }
      else if (control)
        setTextKeepOuts(*control, glyphsOverCell(cell.rect, nullptr));
    }
    // A column with no cells gets a whole-column overlay, named by its width modifier's index.
    if (mUnlocked && cells.empty())
      attachChild(makeCellOverlay(col, column, widthModIndex(slot), true));
    if (mUnlocked && slotHasWidthMod(slot))
    {
      // The width button goes in the bottom band under the column, or over the column's bottom 40
      // pixels when there is no band.
      const IRECT widthRect = bottomBand > 0.f ? IRECT(col.L, mBaseRect.B, col.R, mBaseRect.B + bottomBand)
                                               : IRECT(col.L, col.B - std::min(40.f, col.H()), col.R, col.B);
      attachChild(makeWidthModBtn(widthRect, column));
    }
  }

  if (mUnlocked)
  {
    // With a 60-pixel strip and 40-pixel buttons, the add-column button spans the strip's left 20
    // pixels; with no slots it covers the whole tab.
    const IRECT addRect = mSlots.empty()
                            ? mBaseRect
                            : IRECT(mBaseRect.R - strip, mBaseRect.T,
                                    std::max(mBaseRect.R - strip, mBaseRect.R - toolbarButtonSize), mBaseRect.B);
    attachChild(makePlusBtn(addRect, -1));
  }
  attachChild(makeLockBtn(lockRect));
  if (mUnlocked)
  {
    // The toolbar buttons stack below the lock button at fixed offsets; clear and undo move up
    // when the clipboard buttons are hidden.
    const auto below = [&lockRect](float dy) { return lockRect.GetTranslated(0.f, dy); };
    attachChild(makeSaveBtn(below(27.f)));
    attachChild(makeLoadBtn(below(45.f)));
    if (showClipboardButtons)
    {
      attachChild(makeCopyBtn(below(72.f)));
      attachChild(makePasteBtn(below(90.f)));
      attachChild(makeClearBtn(below(117.f)));
      attachChild(makeUndoBtn(below(144.f)));
    }
    else
    {
      attachChild(makeClearBtn(below(72.f)));
      attachChild(makeUndoBtn(below(99.f)));
    }
    attachChild(new DragIndicator(panelRect, *this));
  }

  // Every parameter's current value is sent again so that the newly made controls show it.
  if (IGEditorDelegate* dlg = GetDelegate())
  {
    for (int p = 0; p < dlg->NParams(); ++p)
    {
      if (const plugkit::IParam* param = dlg->GetParam(p))
        dlg->SendParameterValueFromDelegate(p, param->ToNormalized(param->Value()), true);
    }
  }
  if (afterRebuild)
    afterRebuild();
  if (mGraphics)
    mGraphics->SetAllControlsDirty();
}

//--------------------------------------------------------------------------------------------------
// Buttons

IControl* UserTabPanel::makeButton(const IRECT& rect, const GlyphLabel& glyph, const char* text, const IVStyle& style,
                                   std::function<void()> action, bool toolbar)
{
  auto run = [action = std::move(action)](IControl*) {
    if (action)
      action();
  };
  if (glyph.runs.empty())
  {
    // The flash's end releases the vector button, which a press leaves down.
    return new IVButtonControl(
      rect,
      [run](IControl* caller) {
        SplashClickActionFunc(caller);
        run(caller);
      },
      text, style, true, true, EVShape::Rectangle);
  }
  IVStyle buttonStyle = style;
  // When a highlight colour is set, column buttons drop their pressed and hover fills and show
  // hover through the text colour instead.
  if (!toolbar && hasHighlight)
  {
    buttonStyle.colorSpec.SetColor(EVColor::PR, COLOR_TRANSPARENT);
    buttonStyle.colorSpec.SetColor(EVColor::HL, COLOR_TRANSPARENT);
  }
  auto* button = new GlyphButtonControl(rect, glyph, std::move(run), buttonStyle);
  button->spacing = glyphScale;
  // Column buttons shrink with narrow columns and must stay off their neighbours.
  button->fitLabel = !toolbar;
  if (!toolbar && hasHighlight)
  {
    button->hoverTextColor = highlightColor;
    button->useHoverTextColor = true;
  }
  return button;
}

IControl* UserTabPanel::makeLockBtn(const IRECT& rect)
{
  IControl* b = makeButton(
    rect, mUnlocked ? unlockedGlyph : lockedGlyph, mUnlocked ? "lock" : "edit", mStyle, [this] { toggleLock(); }, true);
  b->SetTooltip((mUnlocked ? lockTipUnlocked : lockTipLocked).c_str());
  // It lies over the top cell of the last column.
  if (auto* glyph = dynamic_cast<GlyphButtonControl*>(b))
    glyph->plated = true;
  return b;
}

IControl* UserTabPanel::makePlusBtn(const IRECT& rect, int column)
{
  // The "+" is square: its side is the smallest of the rect's width, its height and the button
  // text size.
  const float side = std::min({rect.W(), rect.H(), mButtonStyle.labelText.mSize});
  IControl* b = makeButton(
    rect.GetCentredInside(side, side), plusGlyph, "+", mButtonStyle,
    [this, column, rect] { showParamPicker(column, rect); }, false);
  b->SetTooltip((column < 0 ? addColumnTip : addControlTip).c_str());
  return b;
}

IControl* UserTabPanel::makeWidthModBtn(const IRECT& rect, int column)
{
  IControl* b = makeButton(
    rect.GetCentredInside(std::min(80.f, rect.W()), std::min(40.f, rect.H())), widthGlyph, "\xE2\x96\xAD", mButtonStyle,
    [this, column] { resetColumnWidth(column); }, false);
  // The centred button rectangle, at most 80 by 40, is recorded so that dragHintRect can keep the
  // hint off it.
  mWidthModRects.push_back(b->GetRECT());
  const Slot& slot = mSlots[static_cast<size_t>(column)];
  const int mod = widthModIndex(slot);
  b->SetTooltip(mod < 0 ? "" : colWidthTip(slot[static_cast<size_t>(mod)]).c_str());
  return b;
}

std::optional<IRECT> UserTabPanel::dragHintRect(const IRECT& band, float textWidth) const
{
  constexpr float kClearance = 4.f;
  const float left = std::max(band.L, mRECT.L);
  const float right = std::min(band.R, mRECT.R);
  // freeAt accepts a span only if it lies within both the band and the panel and stays kClearance
  // away from every width button.
  const auto freeAt = [&](float l, float r) {
    if (l < left || r > right)
      return false;
    for (const IRECT& b : mWidthModRects)
    {
      if (l < b.R + kClearance && r > b.L - kClearance)
        return false;
    }
    return true;
  };
  const float half = textWidth / 2.f;
  const float middle = band.MW();
  if (freeAt(middle - half, middle + half))
    return IRECT(middle - half, band.T, middle + half, band.B);
  // The stretches of the band between the buttons, and the one nearest the centre that holds the text.
  std::vector<IRECT> taken = mWidthModRects;
  std::sort(taken.begin(), taken.end(), [](const IRECT& a, const IRECT& b) { return a.L < b.L; });
  std::optional<float> best;
  float gapL = left;
  const auto consider = [&](float l, float r) {
    if (r - l < textWidth)
      return;
    const float x = std::clamp(middle, l + half, r - half);
    if (!best || std::abs(x - middle) < std::abs(*best - middle))
      best = x;
  };
  for (const IRECT& b : taken)
  {
    consider(gapL, std::min(right, b.L - kClearance));
    gapL = std::max(gapL, b.R + kClearance);
  }
  consider(gapL, right);
  if (!best)
    return std::nullopt;
  return IRECT(*best - half, band.T, *best + half, band.B);
}

UserTabPanel::DragHintPlace
UserTabPanel::dragHintPlace(const IRECT& band, const std::function<float(const std::string&, float)>& widthOf) const
{
  // How finely the size is tried, in pixels.
  constexpr float kSizeStep = 0.5f;
  // The full hint is tried first, then each short form, each from the style's size down in
  // half-pixel steps. The first that fits wins; an empty result means none does.
  std::vector<const std::string*> texts{&dragHint};
  for (const std::string& shorter : dragHintShortForms)
    texts.push_back(&shorter);
  for (const std::string* text : texts)
  {
    if (text->empty())
      continue;
    for (float size = mStyle.labelText.mSize; size >= kMinLegibleTextSize; size -= kSizeStep)
    {
      if (const std::optional<IRECT> rect = dragHintRect(band, widthOf(*text, size)))
        return {*text, size, *rect};
    }
  }
  return {};
}

IControl* UserTabPanel::makeSaveBtn(const IRECT& rect)
{
  IControl* b = makeButton(
    rect, saveGlyph, "save", mStyle, [this] { promptFile(true); }, true);
  b->SetTooltip(saveTip.c_str());
  return b;
}

IControl* UserTabPanel::makeLoadBtn(const IRECT& rect)
{
  IControl* b = makeButton(
    rect, loadGlyph, "load", mStyle, [this] { promptFile(false); }, true);
  b->SetTooltip(loadTip.c_str());
  return b;
}

IControl* UserTabPanel::makeCopyBtn(const IRECT& rect)
{
  IControl* b = makeButton(
    rect, copyGlyph, "copy", mStyle, [this] { copyToClipboard(); }, true);
  b->SetTooltip(copyTip.c_str());
  return b;
}

IControl* UserTabPanel::makePasteBtn(const IRECT& rect)
{
  IControl* b = makeButton(
    rect, pasteGlyph, "paste", mStyle, [this] { pasteFromClipboard(); }, true);
  b->SetTooltip(pasteTip.c_str());
  return b;
}

IControl* UserTabPanel::makeClearBtn(const IRECT& rect)
{
  IControl* b = makeButton(
    rect, clearGlyph, "clear", mStyle, [this] { clearSlots(); }, true);
  // There is nothing to clear without slots.
  b->SetDisabled(mSlots.empty());
  b->SetTooltip(clearTip.c_str());
  return b;
}

IControl* UserTabPanel::makeUndoBtn(const IRECT& rect)
{
  IControl* b = makeButton(
    rect, undoGlyph, "undo", mStyle, [this] { undo(); }, true);
  // Disabled while there is no undo step.
  b->SetDisabled(mHistory.empty());
  b->SetTooltip(undoTip.c_str());
  return b;
}

IControl* UserTabPanel::makeCellOverlay(const IRECT& rect, int column, int index, bool wholeColumn)
{
  return new CellOverlay(rect, *this, column, index, wholeColumn);
}

std::vector<IRECT> UserTabPanel::glyphsOverCell(const IRECT& cell, const CellOverlay* overlay) const
{
  std::vector<IRECT> glyphs;
  // The lock rectangle counts only when it overlaps the cell with positive area.
  if (const IRECT both = mLockRect.Intersect(cell); both.W() > 0.f && both.H() > 0.f)
    glyphs.push_back(mLockRect);
  if (overlay)
  {
    for (const IRECT& box : overlay->glyphBoxes())
      glyphs.push_back(box);
  }
  return glyphs;
}

std::string UserTabPanel::colWidthTip(int id)
{
  const SpacerDef* def = spacerDef(id);
  if (!def || !def->isWidthMod)
    return {};
  std::string word = "full";
  // A fraction of 1 reads "full". Otherwise the label's last space-separated word is used, or the
  // whole label when it has no space, since npos + 1 wraps to 0.
  if (def->fraction < 0.9999f)
  {
    const std::string_view label = def->label;
    word = std::string(label.substr(label.rfind(' ') + 1));
  }
  return word + " width. click to remove";
}

void UserTabPanel::promptFile(bool save)
{
  if (!mGraphics)
    return;
  TextString fileName(save ? "layout" : "");
  TextString folder;
  mGraphics->PromptForFile(
    fileName, folder, save ? EFileAction::Save : EFileAction::Open, mFileExtension.c_str(),
    [this, save, alive = std::weak_ptr<int>(mLifeToken)](const TextString& chosen, const TextString&) {
      const std::string path = chosen.Get();
      if (path.empty() || alive.expired())
        return;
      if (save)
        saveLayout(path);
      else
        loadLayout(path);
    });
}

} // namespace zarvo::ui
