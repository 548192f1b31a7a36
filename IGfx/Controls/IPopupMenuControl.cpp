/*
 * Draws a popup menu inside the editor. CreatePopupMenu stores the menu, and Expand places a root
 * MenuPanel near the anchor area within mMaxBounds. Each panel lays its items out as cells, in
 * columns, or, when scrolling is enabled and they do not fit, as a fixed window of cells over
 * mScrollItemOffset. Hovering a submenu item adds child panels linked by mParentIdx. A choice by
 * mouse or keyboard goes through CollapseEverything, which records the item, runs the menu's
 * function and steps the state through kConfirming, kCollapsing and kClosing. mMouseCellBounds
 * points into a panel's cells, so it is cleared whenever the panels are dropped.
 */
#include "IGfx/Controls/IPopupMenuControl.h"

#include <algorithm>
#include <cmath>

#include "IGfx/IGfx.h"

namespace plugkit::gfx {

namespace {

// v kept between lo and hi; lo wins when the range is empty (a panel larger than the bounds stays
// anchored at the top left).
float Keep(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

// Virtual key codes compared against IKeyPress::VK in OnKeyDown.
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;

// Null, disabled, separator and title items cannot be chosen.
bool Choosable(const IPopupMenu::Item* item)
{
  return item && item->GetEnabled() && !item->GetIsSeparator() && !item->GetIsTitle();
}

} // namespace

//------------------------------------------------------------------------------------------------
// Panels

IPopupMenuControl::MenuPanel::MenuPanel(IPopupMenuControl& control, IPopupMenu& menu, float x, float y, int parentIdx)
  : mMenu(menu)
  , mParentIdx(parentIdx)
{
  const float P = control.mPadding;
  const float G = control.mCellGap;
  const IRECT& M = control.mMaxBounds;
  // Every cell gets the width and height of the widest and tallest measured row.
  mSingleCellBounds = control.GetLargestCellRectForMenu(menu, x, y);
  const float H = mSingleCellBounds.H();
  const float W = mSingleCellBounds.W();
  const int n = menu.NItems();

  float cx = x + P;
  float cy = y + P;
  bool scrollMode = false;
  for (int j = 0; j < n; ++j)
  {
    const IPopupMenu::Item* item = menu.GetItem(j);
    const float h = item->GetIsSeparator() ? control.mSeparatorSize : H;
    // A column breaks every mMaxColumnItems items from index 2 on (at 10, 20 and so on for 10), or
    // when the next cell plus padding would pass the bottom limit.
    const bool newColumn =
      (control.mMaxColumnItems > 0 && j >= 2 && j % control.mMaxColumnItems == 0) || (cy + h + P > M.B);
    if (newColumn)
    {
      // Scrolling replaces the column layout entirely: the loop stops and all cells are rebuilt
      // below.
      if (control.mScrollIfTooBig)
      {
        scrollMode = true;
        break;
      }
      cx += W + G;
      cy = y + P;
    }
    mCells.push_back(std::make_unique<IRECT>(cx, cy, cx + W, cy + h));
    cy = mCells.back()->B + G;
  }

  if (scrollMode)
  {
    const float s = control.mDropShadowSize;
    // The number of whole cells (cell height plus gap) between the top limit, past padding and
    // shadow, and the bottom limit less padding; for example, limits 0 to 300, padding 5, shadow
    // 10, height 20 and gap 2 give floor(280/22) = 12.
    const int fit = static_cast<int>(std::floor((M.B - P - (M.T + P + s)) / (H + G)));
    mCells.clear();
    if (n < fit)
    {
      // Everything fits: one column is built, starting n-1 cell heights above the requested top.
      cy = y + P - static_cast<float>(n - 1) * H;
      for (int j = 0; j < n; ++j)
      {
        const float h = menu.GetItem(j)->GetIsSeparator() ? control.mSeparatorSize : H;
        mCells.push_back(std::make_unique<IRECT>(cx, cy, cx + W, cy + h));
        cy = mCells.back()->B + G;
      }
    }
    else
    {
      // Scrolling panel: a fixed number of cells of full row height from the top limit down,
      // showing items from mScrollItemOffset onward.
      mScroller = true;
      mMaxVisibleCells = std::max(fit, 0);
      cy = M.T + P + s;
      for (int j = 0; j < mMaxVisibleCells; ++j)
      {
        mCells.push_back(std::make_unique<IRECT>(cx, cy, cx + W, cy + H));
        cy = mCells.back()->B + G;
      }
    }
  }

  IRECT span;
  for (const auto& cell : mCells)
    span = span.Union(*cell);
  // Given expanded bounds with a width replace the cells' extent.
  if (control.mSpecifiedExpandedBounds.W() != 0.f)
    span = control.mSpecifiedExpandedBounds;
  // The target rectangle is the background with padding, and the control rectangle adds the shadow
  // margin around it.
  mTargetRECT = span.GetPadded(P);
  mRECT = span.GetPadded(P + control.mDropShadowSize);
}

IPopupMenuControl::MenuPanel::~MenuPanel() = default;

bool IPopupMenuControl::MenuPanel::IsUpArrowCell(int i) const
{
  // Arrow cells exist only on scrolling panels with more items than cells. With 30 items and 12
  // cells, offset 0 shows only the down arrow and offset 18 only the up arrow.
  return mScroller && mMenu.NItems() > NCells() && i == 0 && mScrollItemOffset > 0;
}

bool IPopupMenuControl::MenuPanel::IsDownArrowCell(int i) const
{
  return mScroller && mMenu.NItems() > NCells() && i == NCells() - 1 && mScrollItemOffset < mMenu.NItems() - NCells();
}

IRECT* IPopupMenuControl::MenuPanel::HitTestCells(float x, float y) const
{
  for (int i = 0; i < NCells(); ++i)
  {
    IRECT* cell = mCells[static_cast<size_t>(i)].get();
    if (!cell->Contains(x, y))
      continue;
    if (IsUpArrowCell(i) || IsDownArrowCell(i))
      return cell;
    // A cell that is not an arrow counts only for an enabled item at its scrolled index; GetItem's
    // null, past the end, is rejected.
    const IPopupMenu::Item* item = mMenu.GetItem(mScrollItemOffset + i);
    if (item && item->GetEnabled())
      return cell;
  }
  return nullptr;
}

void IPopupMenuControl::MenuPanel::ScrollTo(int offset)
{
  // Offset kept from 0 to items minus cells: 0 to 18 for 30 items in 12 cells, and always 0 when
  // the items fit.
  mScrollItemOffset = std::clamp(offset, 0, std::max(mMenu.NItems() - NCells(), 0));
}

int IPopupMenuControl::MenuPanel::CellIndex(const IRECT* cell) const
{
  for (int i = 0; i < NCells(); ++i)
  {
    if (mCells[static_cast<size_t>(i)].get() == cell)
      return i;
  }
  // A null pointer or one into another panel's cells gives -1.
  return -1;
}

//------------------------------------------------------------------------------------------------
// The control

IPopupMenuControl::IPopupMenuControl(int paramIdx, const IText& text, const IRECT& collapsedBounds,
                                     const IRECT& expandedBounds)
  : IPopupMenuControlBase(collapsedBounds, paramIdx)
  , mSpecifiedCollapsedBounds(collapsedBounds)
  , mSpecifiedExpandedBounds(expandedBounds)
{
  mText = text;
  // The animation lasts 200 ms when a submenu is appearing and 100 ms otherwise, and Animate
  // receives its progress.
  SetActionFunction([this](IControl*) {
    SetAnimation([this](IControl* c) { Animate(c->GetAnimationProgress()); },
                 mState == kSubMenuAppearing ? 200. : 100.);
  });
  mHide = true;
}

IPopupMenuControl::~IPopupMenuControl() = default;

const IPopupMenuControl::MenuPanel* IPopupMenuControl::GetPanel(int idx) const
{
  return idx >= 0 && idx < NPanels() ? mMenuPanels[static_cast<size_t>(idx)].get() : nullptr;
}

int IPopupMenuControl::PanelIndex(const MenuPanel* panel) const
{
  for (int i = 0; i < NPanels(); ++i)
  {
    if (mMenuPanels[static_cast<size_t>(i)].get() == panel)
      return i;
  }
  return -1;
}

void IPopupMenuControl::CreatePopupMenu(IPopupMenu& menu, const IRECT& anchorArea)
{
  // A menu that is already open, or still closing, ignores new requests.
  if (mState != kCollapsed)
    return;
  if (menu.NItems() == 0)
  {
    // Nothing to show: a panel without cells would sit at the editor's origin.
    menu.SetChosenItemIdx(-1);
    // The empty menu is reported at once as a choice of nothing.
    menu.ExecFunction();
    if (IGfx* g = GetUI())
      g->SetControlValueAfterPopupMenu(&menu);
    return;
  }
  mMenu = &menu;
  // Whether any item has a submenu changes where Expand puts the root panel.
  mMenuHasSubmenu = false;
  for (int i = 0; i < menu.NItems(); ++i)
  {
    if (menu.GetItem(i)->GetSubmenu())
      mMenuHasSubmenu = true;
  }
  // The limits are taken from the editor size once, while they still have zero width.
  if (mMaxBounds.W() == 0.f && GetUI())
    mMaxBounds = IRECT(0.f, 0.f, static_cast<float>(GetUI()->Width()), static_cast<float>(GetUI()->Height()));
  Expand(anchorArea);
}

void IPopupMenuControl::RowText(const IPopupMenu& menu, int itemIdx, TextString& text)
{
  // The row is the prefix followed by the item's own text; a missing item leaves only the prefix.
  menu.GetPrefixText(itemIdx, text);
  if (const IPopupMenu::Item* item = menu.GetItem(itemIdx))
    text.Append(item->GetText());
}

IRECT IPopupMenuControl::MeasureRows(const IPopupMenu& menu) const
{
  IRECT span;
  // Without a UI the span stays empty, and rows that measure empty do not count.
  IGfx* g = GetUI();
  TextString text;
  for (int i = 0; g && i < menu.NItems(); ++i)
  {
    // Measured as drawn, numbering included, so the widest row fits its cell.
    RowText(menu, i, text);
    IRECT r;
    g->MeasureText(mText, text.Get(), r);
    if (!r.Empty())
      span = span.Union(r);
  }
  return span;
}

void IPopupMenuControl::GetPanelDimensions(IPopupMenu& menu, float& width, float& height) const
{
  int nSeparators = 0;
  for (int i = 0; i < menu.NItems(); ++i)
  {
    if (menu.GetItem(i)->GetIsSeparator())
      ++nSeparators;
  }
  const IRECT span = MeasureRows(menu);
  const int n = menu.NItems();
  // The widest row plus text padding on both sides, the tick column and the submenu arrow column.
  // Height counts the gaps between items, the separators and the other rows: 6 items with one
  // separator, gap 2, separator 5 and row 20 give 10 + 5 + 100 = 115.
  width = span.W() + 2.f * mTextXPad + mTickWidth + mArrowWidth;
  height = static_cast<float>(std::max(n - 1, 0)) * mCellGap + static_cast<float>(nSeparators) * mSeparatorSize +
           static_cast<float>(n - nSeparators) * span.H();
}

IRECT IPopupMenuControl::GetLargestCellRectForMenu(IPopupMenu& menu, float x, float y) const
{
  const IRECT span = MeasureRows(menu);
  return IRECT(x, y, x + span.W() + 2.f * mTextXPad + mTickWidth + mArrowWidth, y + span.H());
}

void IPopupMenuControl::Expand(const IRECT& anchorArea)
{
  Hide(false);
  mState = kExpanding;
  if (IGfx* g = GetUI())
    g->UpdateTooltips();
  // A fresh open drops every panel from before, so the hover and panel pointers into them are
  // cleared too.
  mMenuPanels.clear();
  mActiveMenuPanel = mAppearingMenuPanel = nullptr;
  mMouseCellBounds = nullptr;
  mSubmenuOpened = false;
  mAnchorArea = anchorArea;

  float w = 0.f;
  float h = 0.f;
  GetPanelDimensions(*mMenu, w, h);
  const IRECT& A = anchorArea;
  const IRECT& M = mMaxBounds;
  const float s = mDropShadowSize;
  const float c = mCallOut ? mCalloutSpace : 0.f;
  // Bounds for the panel's top left: a shadow margin inside each limit, with the far limits also
  // less the panel size and two shadows.
  const float minLeft = M.L + s;
  const float maxLeft = M.R - w - 2.f * s;
  const float minTop = M.T + s;
  const float maxTop = M.B - h - 2.f * s;
  const float textSize = mText.mSize;

  float x = 0.f;
  float y = 0.f;
  // The panel goes right of the anchor when the anchor's centre is in the left half or at the
  // centre, and left otherwise. The callout direction numbers follow FillArrowInSquare, so the
  // arrow points back at the anchor.
  auto beside = [&]() {
    if (A.MW() <= M.MW())
    {
      x = A.R + c;
      mCalloutArrowDir = 1;
      mCalloutArrowBounds = IRECT(A.R, A.MH() - c / 2.f, A.R + c, A.MH() + c / 2.f);
    }
    else
    {
      x = A.L - c - w - s;
      mCalloutArrowDir = 3;
      mCalloutArrowBounds = IRECT(A.L - c, A.MH() - c / 2.f, A.L, A.MH() + c / 2.f);
    }
  };
  auto below = [&]() {
    y = A.B + c;
    mCalloutArrowDir = 2;
    mCalloutArrowBounds = IRECT(A.MW() - c / 2.f, A.B, A.MW() + c / 2.f, A.B + c);
  };
  auto above = [&]() {
    y = A.T - c - h - s;
    mCalloutArrowDir = 0;
    mCalloutArrowBounds = IRECT(A.MW() - c / 2.f, A.T - c, A.MW() + c / 2.f, A.T);
  };
  const bool anchorInUpperHalf = A.MH() <= M.MH();

  beside();
  // In the upper half, the panel's top sits one text size plus callout above the anchor's middle;
  // in the lower half, its bottom sits the same distance below.
  y = anchorInUpperHalf ? A.MH() - textSize - c : A.MH() - h + textSize + c;

  auto outH = [&]() { return x <= minLeft || x > maxLeft; };
  if (y <= minTop || y > maxTop || outH())
  {
    // Out of range in the upper half: the panel tries below the anchor, centred on it, and falls
    // back to beside it, pinned at the lowest top. The lower half tries above in the same way.
    // Both values are then kept in range.
    if ((y <= minTop || outH()) && anchorInUpperHalf)
    {
      below();
      if (y > maxTop)
      {
        beside();
        y = maxTop;
      }
      else
        x = A.MW() - w / 2.f;
    }
    if ((y > maxTop || outH()) && !anchorInUpperHalf)
    {
      above();
      if (y <= minTop)
      {
        beside();
        y = minTop;
      }
      else
        x = A.MW() - w / 2.f;
    }
    x = Keep(x, minLeft, maxLeft);
    y = Keep(y, minTop, maxTop);
  }

  // A preference for below wins whenever the top just below the anchor still fits.
  if (mPreferBelow && A.B + c <= maxTop)
  {
    below();
    x = Keep(A.MW() - w / 2.f, minLeft, maxLeft);
  }

  if (mMenuHasSubmenu)
  {
    // With submenus, the root panel is centred on the anchor and shifted by mMenuShift away from
    // the side submenus open to. It goes below when there is at least as much room below the
    // anchor as above, otherwise above.
    mSubMenuOpensRight = A.MW() <= M.MW();
    x = Keep(A.MW() - w / 2.f + mMenuShift * (mSubMenuOpensRight ? -1.f : 1.f), minLeft, maxLeft);
    if (M.B - A.B >= A.T - M.T)
    {
      below();
      y = Keep(y, minTop, maxTop);
    }
    else
    {
      above();
      y = Keep(y, minTop, maxTop);
    }
  }

  // The root panel has parent -1, and the control's rectangles follow it.
  mMenuPanels.push_back(std::make_unique<MenuPanel>(*this, *mMenu, x, y, -1));
  mActiveMenuPanel = mAppearingMenuPanel = mMenuPanels.back().get();
  mRECT = mActiveMenuPanel->mRECT;
  mTargetRECT = mActiveMenuPanel->mTargetRECT;
  mMouseIsOver = false;
  OnResize();
  SetDirty(true);
}

void IPopupMenuControl::UpdateBoundsToPanels()
{
  IRECT bounds;
  IRECT target;
  // Hidden panels count too, so the bounds cover every submenu panel made since the menu opened.
  for (const auto& panel : mMenuPanels)
  {
    bounds = bounds.Union(panel->mRECT);
    target = target.Union(panel->mTargetRECT);
  }
  mRECT = bounds;
  mTargetRECT = target;
  mMouseIsOver = false;
  OnResize();
}

void IPopupMenuControl::CalculateMenuPanels(float, float)
{
  MenuPanel* active = mActiveMenuPanel;
  const int activeIdx = PanelIndex(active);
  const int cellIdx = active ? active->CellIndex(mMouseCellBounds) : -1;
  // Only a hovered item cell changes the panels; arrow cells and empty space leave them as they
  // are.
  if (cellIdx >= 0 && !active->IsUpArrowCell(cellIdx) && !active->IsDownArrowCell(cellIdx))
  {
    IRECT* cell = mMouseCellBounds;
    const IPopupMenu::Item* item = active->mMenu.GetItem(active->mScrollItemOffset + cellIdx);
    IPopupMenu* sub = item ? item->GetSubmenu() : nullptr;
    if (!sub)
    {
      // An item without a submenu hides the active panel's child panels and clears its highlight.
      for (auto& panel : mMenuPanels)
      {
        if (panel->mParentIdx == activeIdx)
        {
          panel->mShouldDraw = false;
          active->mHighlightedCell = nullptr;
          mSubmenuOpened = false;
        }
      }
    }
    else
    {
      MenuPanel* subPanel = nullptr;
      for (auto& panel : mMenuPanels)
      {
        // Only the hovered item's submenu panel stays drawn here, and its ancestors are re-shown
        // below.
        panel->mShouldDraw = &panel->mMenu == sub;
        if (panel->mShouldDraw)
          subPanel = panel.get();
      }
      active->mHighlightedCell = item->GetEnabled() ? cell : nullptr;
      const float P = mPadding;
      const float c = mCallOut ? mCalloutSpace : 0.f;
      const float s = mDropShadowSize;
      const IRECT& M = mMaxBounds;
      // A submenu panel is made the first time its item is hovered and is reused after that.
      if (!subPanel)
      {
        float w = 0.f;
        float h = 0.f;
        GetPanelDimensions(*sub, w, h);
        const float minTop = M.T + s;
        const float maxTop = M.B - h - 2.f * s;
        // It opens beside the cell, past padding and callout. When the root panel sits above its
        // anchor (callout direction 0), it is lifted so it ends near the cell; otherwise it starts
        // a padding above the cell top.
        float x = mSubMenuOpensRight ? cell->R + P + c : cell->L - P - c - w - s;
        x = Keep(x, M.L + s, M.R - w - 2.f * s);
        float y = mCalloutArrowDir == 0 ? cell->T - P / 2.f - h + 2.f * mCellGap + s : cell->T - P;
        y = Keep(y, minTop, maxTop);
        mMenuPanels.push_back(std::make_unique<MenuPanel>(*this, *sub, x, y, activeIdx));
        subPanel = mMenuPanels.back().get();
      }
      // Parents are always made before their children, so each parent index is smaller and the
      // walk ends at the root's -1.
      for (MenuPanel* p = subPanel; p && p->mParentIdx >= 0;)
      {
        p = mMenuPanels[static_cast<size_t>(p->mParentIdx)].get();
        p->mShouldDraw = true;
      }
      mSubmenuOpened = true;
      const float cy = cell->MH();
      // The submenu's callout arrow sits in the padding gap between the cell and the submenu
      // panel.
      mSubMenuCalloutArrowBounds = mSubMenuOpensRight ? IRECT(cell->R + P, cy - c / 2.f, cell->R + P + c, cy + c / 2.f)
                                                      : IRECT(cell->L - P - c, cy - c / 2.f, cell->L - P, cy + c / 2.f);
      UpdateBoundsToPanels();
      // Hovering the submenu that is already appearing again does not restart its fade.
      if (subPanel != mAppearingMenuPanel)
      {
        mAppearingMenuPanel = subPanel;
        mState = kSubMenuAppearing;
        SetDirty(true);
      }
    }
  }
  SetDirty(false);
}

void IPopupMenuControl::CollapseEverything()
{
  MenuPanel* active = mActiveMenuPanel;
  // The choice is recorded on the active panel's menu, which may be a submenu; it stays -1 unless
  // the hovered cell holds a choosable item without a submenu.
  IPopupMenu& menu = active ? active->mMenu : *mMenu;
  menu.SetChosenItemIdx(-1);
  if (active)
  {
    const int i = active->CellIndex(mMouseCellBounds);
    if (i >= 0 && !active->IsUpArrowCell(i) && !active->IsDownArrowCell(i))
    {
      const int itemIdx = active->mScrollItemOffset + i;
      const IPopupMenu::Item* item = menu.GetItem(itemIdx);
      if (Choosable(item) && !item->GetSubmenu())
      {
        menu.SetChosenItemIdx(itemIdx);
        // The clicked cell is marked so Draw leaves out its highlight while confirming.
        active->mClickedCell = mMouseCellBounds;
      }
    }
  }
  // The function and the value update run even when nothing was chosen.
  menu.ExecFunction();
  if (IGfx* g = GetUI())
    g->SetControlValueAfterPopupMenu(&menu);
  mSubmenuOpened = false;
  mActiveMenuPanel = nullptr;
  mState = kConfirming;
  Hide(true);
  SetDirty(true);
}

void IPopupMenuControl::Animate(double p)
{
  // Past the end of the period, the step is finished by OnEndAnimation.
  if (p > 1.)
  {
    OnEndAnimation();
    return;
  }
  const float fp = static_cast<float>(p);
  switch (mState)
  {
  case kExpanding:
    if (mAppearingMenuPanel)
      mAppearingMenuPanel->mBlend.mWeight = fp * mOpacity;
    break;
  case kSubMenuAppearing:
    if (mAppearingMenuPanel)
      mAppearingMenuPanel->mBlend.mWeight = fp > 0.9f ? mOpacity : 0.f;
    break;
  case kCollapsing:
    for (auto& panel : mMenuPanels)
      panel->mBlend.mWeight = (1.f - fp) * mOpacity;
    break;
  case kClosing:
    for (auto& panel : mMenuPanels)
      panel->mBlend.mWeight = 0.f;
    break;
  default: break;
  }
}

void IPopupMenuControl::OnEndAnimation()
{
  // The base end is called only where a stable state is reached: expanded, collapsed, or an
  // unlisted state.
  switch (mState)
  {
  case kExpanding:
  case kSubMenuAppearing:
    for (auto& panel : mMenuPanels)
      panel->mBlend.mWeight = mOpacity;
    mState = kExpanded;
    IControl::OnEndAnimation();
    break;
  case kConfirming:
    mState = kCollapsing;
    SetDirty(true);
    break;
  case kCollapsing:
    // The target falls back to the collapsed bounds while the panels are still kept for the last
    // frame.
    mTargetRECT = mSpecifiedCollapsedBounds;
    for (auto& panel : mMenuPanels)
      panel->mBlend.mWeight = 0.f;
    mMouseCellBounds = nullptr;
    mAnchorArea = IRECT();
    mState = kClosing;
    SetDirty(true);
    break;
  case kClosing:
    if (IGfx* g = GetUI())
      g->UpdateTooltips();
    mActiveMenuPanel = mAppearingMenuPanel = nullptr;
    mMouseCellBounds = nullptr;
    // Every panel and the menu pointer are dropped here, so cell pointers were cleared first.
    mMenuPanels.clear();
    mMenu = nullptr;
    mRECT = mTargetRECT = mSpecifiedCollapsedBounds;
    mState = kCollapsed;
    IControl::OnEndAnimation();
    break;
  default: IControl::OnEndAnimation(); break;
  }
}

//------------------------------------------------------------------------------------------------
// Input

void IPopupMenuControl::FindHoveredCell(float x, float y)
{
  // The active panel is tested first; otherwise the last-made drawn panel under the point, which
  // lies on top, becomes active. With no panel there, the active panel stays and no cell is
  // hovered.
  mMouseCellBounds = mActiveMenuPanel ? mActiveMenuPanel->HitTestCells(x, y) : nullptr;
  if (mMouseCellBounds)
    return;
  for (auto it = mMenuPanels.rbegin(); it != mMenuPanels.rend(); ++it)
  {
    MenuPanel& panel = **it;
    if (panel.mShouldDraw && panel.mRECT.Contains(x, y))
    {
      mActiveMenuPanel = &panel;
      mMouseCellBounds = panel.HitTestCells(x, y);
      return;
    }
  }
}

bool IPopupMenuControl::ScrollByArrow(bool step)
{
  MenuPanel* panel = mActiveMenuPanel;
  if (!panel || !panel->mScroller)
    return false;
  const int i = panel->CellIndex(mMouseCellBounds);
  // A press needs a real arrow cell. Hover scrolls on any first or last cell, and ScrollTo's clamp
  // makes that a no-op at either end. Each call moves one item.
  const bool up = i == 0 && (!step || panel->IsUpArrowCell(i));
  const bool down = i >= 0 && i == panel->NCells() - 1 && (!step || panel->IsDownArrowCell(i));
  if (up || down)
    panel->ScrollTo(panel->mScrollItemOffset + (up ? -1 : 1));
  return up || down;
}

void IPopupMenuControl::OnMouseOver(float x, float y, const IMouseMod&)
{
  if (mMenuPanels.empty())
    return;
  FindHoveredCell(x, y);
  CalculateMenuPanels(x, y);
  ScrollByArrow(false);
  SetDirty(false);
}

void IPopupMenuControl::OnMouseWheel(float x, float y, const IMouseMod&, float d)
{
  if (!GetExpanded() || d == 0.f)
    return;
  FindHoveredCell(x, y);
  MenuPanel* panel = mActiveMenuPanel;
  if (!panel || !panel->mScroller)
    return;
  // At least one item per event, and positive deltas scroll toward earlier items; for example, d =
  // 2.6 moves 3 items back.
  const int steps = std::max(1, static_cast<int>(std::lround(std::fabs(d))));
  panel->ScrollTo(panel->mScrollItemOffset + (d > 0.f ? -steps : steps));
  // The pointer now rests on another item.
  FindHoveredCell(x, y);
  SetDirty(false);
}

void IPopupMenuControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  if (mActiveMenuPanel)
  {
    // Dragging hit-tests only the active panel and never switches panels.
    mMouseCellBounds = mActiveMenuPanel->HitTestCells(x, y);
    SetDirty(false);
  }
}

void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!GetExpanded())
  {
    IControl::OnMouseDown(x, y, mod);
    return;
  }
  FindHoveredCell(x, y);
  // An arrow covers an item the user cannot see: the press scrolls and chooses nothing.
  if (ScrollByArrow(true))
  {
    SetDirty(false);
    return;
  }
  // Any other press closes the menu, choosing the hovered item only if it is choosable.
  CollapseEverything();
}

void IPopupMenuControl::OnMouseOut()
{
  mMouseCellBounds = nullptr;
  SetDirty(false);
}

void IPopupMenuControl::HoverItem(MenuPanel& panel, int itemIdx)
{
  const int n = panel.mMenu.NItems();
  if (itemIdx < 0 || itemIdx >= n)
    return;
  if (panel.mScroller)
  {
    // Keep the item off the arrow cells.
    const int cells = panel.NCells();
    int offset = panel.mScrollItemOffset;
    // The up arrow takes row 0 when the offset is above 0, and the down arrow takes the last row
    // while more items follow. For example, 30 items in 12 cells at offset 0 with item 11 moves
    // the offset to 1, and the item lands on row 10.
    auto firstItemRow = [&](int o) { return o > 0 ? 1 : 0; };
    auto lastItemRow = [&](int o) { return o < n - cells ? cells - 2 : cells - 1; };
    while (itemIdx - offset < firstItemRow(offset) && offset > 0)
      --offset;
    while (itemIdx - offset > lastItemRow(offset) && offset < n - cells)
      ++offset;
    panel.mScrollItemOffset = offset;
  }
  const int cell = itemIdx - panel.mScrollItemOffset;
  if (cell >= 0 && cell < panel.NCells())
    mMouseCellBounds = panel.mCells[static_cast<size_t>(cell)].get();
}

void IPopupMenuControl::MoveKeyboardHover(int dir)
{
  MenuPanel* panel = mActiveMenuPanel;
  if (!panel)
    return;
  const int n = panel->mMenu.NItems();
  const int cell = panel->CellIndex(mMouseCellBounds);
  // With nothing hovered, the search starts just before the first item going down or just after
  // the last going up.
  int idx = cell >= 0 ? panel->mScrollItemOffset + cell : (dir > 0 ? -1 : n);
  for (int step = 0; step < n; ++step)
  {
    idx += dir;
    // The search stops at either end and does not wrap; enabled submenu items are valid stops even
    // though they cannot be chosen.
    if (idx < 0 || idx >= n)
      return;
    const IPopupMenu::Item* item = panel->mMenu.GetItem(idx);
    if (Choosable(item) || (item->GetSubmenu() && item->GetEnabled()))
    {
      HoverItem(*panel, idx);
      return;
    }
  }
}

bool IPopupMenuControl::OnKeyDown(float, float, const IKeyPress& key)
{
  // While expanded, every key is consumed, including ones that do nothing.
  if (!GetExpanded())
    return false;
  MenuPanel* panel = mActiveMenuPanel;
  const int cell = panel ? panel->CellIndex(mMouseCellBounds) : -1;
  // Arrow cells count as no item, so they cannot be entered or chosen.
  const IPopupMenu::Item* item = cell >= 0 && !panel->IsUpArrowCell(cell) && !panel->IsDownArrowCell(cell)
                                   ? panel->mMenu.GetItem(panel->mScrollItemOffset + cell)
                                   : nullptr;
  const bool opensRight = mSubMenuOpensRight;
  switch (key.VK)
  {
  case kKeyDown: MoveKeyboardHover(1); break;
  case kKeyUp: MoveKeyboardHover(-1); break;
  case kKeyEscape:
    // The hover is cleared first, so closing with Escape chooses nothing.
    mMouseCellBounds = nullptr;
    CollapseEverything();
    return true;
  case kKeyRight:
  case kKeyLeft:
  case kKeyReturn:
  case kKeySpace:
  {
    // Which arrow key enters or leaves a submenu depends on the side submenus open to.
    const bool towardSubmenu = key.VK == (opensRight ? kKeyRight : kKeyLeft);
    const bool awayFromSubmenu = key.VK == (opensRight ? kKeyLeft : kKeyRight);
    if (item && item->GetSubmenu() && (towardSubmenu || key.VK == kKeyReturn || key.VK == kKeySpace))
    {
      // Builds or shows the hovered item's submenu panel, then makes it active with its first stop
      // hovered.
      CalculateMenuPanels(0.f, 0.f);
      for (auto& p : mMenuPanels)
      {
        if (&p->mMenu == item->GetSubmenu())
        {
          mActiveMenuPanel = p.get();
          mMouseCellBounds = nullptr;
          MoveKeyboardHover(1);
        }
      }
    }
    else if (awayFromSubmenu && panel && panel->mParentIdx >= 0)
    {
      // Stepping back hides the submenu panel and restores hover to the parent row that opened it.
      panel->mShouldDraw = false;
      MenuPanel* parent = mMenuPanels[static_cast<size_t>(panel->mParentIdx)].get();
      mActiveMenuPanel = parent;
      mMouseCellBounds = parent->mHighlightedCell;
      parent->mHighlightedCell = nullptr;
      mSubmenuOpened = false;
    }
    else if ((key.VK == kKeyReturn || key.VK == kKeySpace) && Choosable(item))
    {
      CollapseEverything();
      return true;
    }
    break;
  }
  default: break;
  }
  SetDirty(false);
  return true;
}

//------------------------------------------------------------------------------------------------
// Drawing

void IPopupMenuControl::Draw(IGfx& g)
{
  TextString rowText;
  // Panels are drawn in creation order, so each submenu lands on top of its parent.
  for (auto& panelPtr : mMenuPanels)
  {
    MenuPanel& panel = *panelPtr;
    if (!panel.mShouldDraw)
      continue;
    DrawPanelShadow(g, panel);
    DrawPanelBackground(g, panel);
    const IBlend* blend = &panel.mBlend;
    const int nItems = panel.mMenu.NItems();
    for (int i = 0; i < panel.NCells(); ++i)
    {
      const int itemIdx = panel.mScrollItemOffset + i;
      if (itemIdx >= nItems)
        return;
      const IRECT& cell = *panel.mCells[static_cast<size_t>(i)];
      // Selected means hovered, or highlighted as the row whose submenu is open.
      const bool sel = &cell == mMouseCellBounds || &cell == panel.mHighlightedCell;
      if (panel.IsUpArrowCell(i))
      {
        DrawCellBackground(g, cell, nullptr, sel, blend);
        DrawUpArrow(g, cell, sel, blend);
        continue;
      }
      if (panel.IsDownArrowCell(i))
      {
        DrawCellBackground(g, cell, nullptr, sel, blend);
        DrawDownArrow(g, cell, sel, blend);
        continue;
      }
      const IPopupMenu::Item* item = panel.mMenu.GetItem(itemIdx);
      if (item->GetIsSeparator())
      {
        DrawSeparator(g, cell, blend);
        continue;
      }
      if (!(mState == kConfirming && panel.mClickedCell))
        DrawCellBackground(g, cell, item, sel, blend);
      RowText(panel.mMenu, itemIdx, rowText);
      DrawCellText(g, cell, item, rowText.Get(), sel, blend);
      if (item->GetChecked())
        DrawTick(g, cell, item, sel, blend);
      if (item->GetSubmenu())
        DrawSubMenuArrow(g, cell, item, sel, blend);
    }
  }
  if (mCallOut && !mMenuPanels.empty())
  {
    // The callouts fade with the root panel.
    const IBlend* blend = &mMenuPanels.front()->mBlend;
    DrawCalloutArrow(g, mCalloutArrowBounds, blend);
    if (mMenuHasSubmenu && mSubmenuOpened)
      DrawSubMenuCalloutArrow(g, mSubMenuCalloutArrowBounds, blend);
  }
}

namespace {

// A filled triangle filling square r, its tip at the centre of the side dir points to
// (0 down, 1 left, 2 up, 3 right).
void FillArrowInSquare(IGfx& g, const IColor& color, const IRECT& r, int dir, const IBlend* blend)
{
  switch (dir)
  {
  case 0: g.FillTriangle(color, r.L, r.T, r.R, r.T, r.MW(), r.B, blend); break;
  case 1: g.FillTriangle(color, r.R, r.T, r.R, r.B, r.L, r.MH(), blend); break;
  case 2: g.FillTriangle(color, r.L, r.B, r.R, r.B, r.MW(), r.T, blend); break;
  default: g.FillTriangle(color, r.L, r.T, r.L, r.B, r.R, r.MH(), blend); break;
  }
}

} // namespace

void IPopupMenuControl::DrawCalloutArrow(IGfx& g, const IRECT& bounds, const IBlend* blend)
{
  // The callout shares the panel background colour.
  FillArrowInSquare(g, mPanelBackgroundColor, bounds, mCalloutArrowDir, blend);
}

void IPopupMenuControl::DrawSubMenuCalloutArrow(IGfx& g, const IRECT& bounds, const IBlend* blend)
{
  // Opening right points the arrow left, back at the cell (1); otherwise it points right (3).
  FillArrowInSquare(g, mPanelBackgroundColor, bounds, mSubMenuOpensRight ? 1 : 3, blend);
}

void IPopupMenuControl::DrawPanelBackground(IGfx& g, MenuPanel& panel)
{
  // The background fills the padded target, leaving the shadow margin around it.
  g.FillRoundRect(mPanelBackgroundColor, panel.mTargetRECT, mRoundness, &panel.mBlend);
}

void IPopupMenuControl::DrawPanelShadow(IGfx& g, MenuPanel& panel)
{
  const IRECT inner = panel.mRECT.GetPadded(-mDropShadowSize);
  g.DrawFastDropShadow(inner, panel.mRECT, 2.f, mRoundness, 10.f, &panel.mBlend);
}

void IPopupMenuControl::DrawCellBackground(IGfx& g, const IRECT& bounds, const IPopupMenu::Item*, bool sel,
                                           const IBlend* blend)
{
  // The highlight extends one padding beyond the cell on each side, horizontally only.
  if (sel)
    g.FillRect(mItemMouseoverColor, bounds.GetPadded(-mPadding, 0.f, mPadding, 0.f), blend);
}

void IPopupMenuControl::DrawCellText(IGfx& g, const IRECT& bounds, const IPopupMenu::Item* item, const char* str,
                                     bool sel, const IBlend* blend)
{
  IText text = mText;
  text.mAlign = EAlign::Near;
  // The hover colour wins, then the disabled colour, then the normal item colour.
  text.mFGColor = sel ? mTextMouseoverColor : (!item->GetEnabled() ? mDisabledItemColor : mItemColor);
  const IRECT r(bounds.L + mTickWidth + mTextXPad, bounds.T, bounds.R - mTextXPad, bounds.B);
  g.DrawText(text, str, r, blend);
}

void IPopupMenuControl::DrawTick(IGfx& g, const IRECT& bounds, const IPopupMenu::Item*, bool sel, const IBlend* blend)
{
  // A square half the tick column wide, centred in that column; for example, a tick width of 20
  // gives a 10x10 square centred 10 from the left.
  const float side = mTickWidth / 2.f;
  const float cx = bounds.L + mTickWidth / 2.f;
  const float cy = bounds.MH();
  const IRECT r(cx - side / 2.f, cy - side / 2.f, cx + side / 2.f, cy + side / 2.f);
  g.FillRoundRect(sel ? mTextMouseoverColor : mItemColor, r, 2.f, blend);
}

void IPopupMenuControl::DrawSubMenuArrow(IGfx& g, const IRECT& bounds, const IPopupMenu::Item*, bool sel,
                                         const IBlend* blend)
{
  // The triangle is half the cell high and as wide, with its tip half a padding beyond the cell's
  // edge on the side submenus open to.
  const float half = bounds.H() / 4.f;
  const float cy = bounds.MH();
  const IColor& color = sel ? mTextMouseoverColor : mItemColor;
  if (mSubMenuOpensRight)
  {
    const float tip = bounds.R + mPadding / 2.f;
    g.FillTriangle(color, tip - 2.f * half, cy - half, tip - 2.f * half, cy + half, tip, cy, blend);
  }
  else
  {
    const float tip = bounds.L - mPadding / 2.f;
    g.FillTriangle(color, tip + 2.f * half, cy - half, tip + 2.f * half, cy + half, tip, cy, blend);
  }
}

void IPopupMenuControl::DrawUpArrow(IGfx& g, const IRECT& bounds, bool sel, const IBlend* blend)
{
  // Centred, with a triangle 0.6 of the cell height on each side.
  const float half = 0.3f * bounds.H();
  g.FillTriangle(sel ? mTextMouseoverColor : mItemColor, bounds.MW() - half, bounds.MH() + half, bounds.MW() + half,
                 bounds.MH() + half, bounds.MW(), bounds.MH() - half, blend);
}

void IPopupMenuControl::DrawDownArrow(IGfx& g, const IRECT& bounds, bool sel, const IBlend* blend)
{
  const float half = 0.3f * bounds.H();
  g.FillTriangle(sel ? mTextMouseoverColor : mItemColor, bounds.MW() - half, bounds.MH() - half, bounds.MW() + half,
                 bounds.MH() - half, bounds.MW(), bounds.MH() + half, blend);
}

void IPopupMenuControl::DrawSeparator(IGfx& g, const IRECT& bounds, const IBlend* blend)
{
  // Separators show only once the panel is almost fully faded in, and always at BLEND_25.
  if (blend && blend->mWeight > 0.9f)
    g.FillRect(mSeparatorColor, bounds, &BLEND_25);
}

//------------------------------------------------------------------------------------------------

void IGfx::AttachPopupMenuControl(const IText& text, const IRECT& bounds)
{
  // Parameter -1 and empty collapsed bounds, with the given bounds used as the expanded bounds.
  AttachPopupMenuControl(new IPopupMenuControl(-1, text, IRECT(), bounds));
}

} // namespace plugkit::gfx
