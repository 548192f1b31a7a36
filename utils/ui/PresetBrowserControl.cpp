/*
 * A drop-down panel that lists presets as a collapsible tree under user and factory roots. open
 * refreshes the library, rebuilds the tree from its browse list, expands the path to the current
 * preset and marks that preset to be scrolled into view. While open, the control spans the whole
 * editor, so a press outside the panel closes it. layoutRows flattens the tree into rows with y
 * offsets, and Draw, rowAt and the scroll bar all read these against scrollY. geometry works out
 * the panel, list and notice rectangles from the anchor on every call, and measureContent runs at
 * the next draw after the rows or the appearance change.
 */
#include "utils/ui/PresetBrowserControl.h"

#include <algorithm>
#include <utility>

#include "IGfx/IGfx.h"
#include "utils/ui/PresetStripControl.h"

namespace zarvo::ui {

using namespace plugkit::gfx;

namespace {

constexpr int kVKEscape = 0x1B;

// Half-open: a point on the right or bottom edge is outside.
bool inside(const IRECT& r, float x, float y) { return x >= r.L && x < r.R && y >= r.T && y < r.B; }

IText leftMiddle(IText t)
{
  t.mAlign = EAlign::Near;
  t.mVAlign = EVAlign::Middle;
  return t;
}

} // namespace

PresetBrowserControl::PresetBrowserControl(PresetLibrary& library, const IVStyle& style)
  : IControl(IRECT())
  , IVectorBase(style)
  , presetLibrary(library)
{
  headerText = leftMiddle(style.valueText);
  itemText = leftMiddle(style.valueText);
  AttachIControl(this, "");
  SetTooltip("");
  // Starts hidden; open shows it.
  mHide = true;
}

PresetBrowserControl::~PresetBrowserControl() = default;

void PresetBrowserControl::setAppearance(const Appearance& look)
{
  // Overwrites only the Appearance base of this control and leaves the tree and the open state as
  // they are; widths are measured again at the next draw.
  static_cast<Appearance&>(*this) = look;
  measured = false;
  SetDirty(false);
}

void PresetBrowserControl::connectStrip(PresetStripControl& strip)
{
  // Taken now as well, so geometry has an anchor before the first click.
  anchor = strip.nameZoneRect();
  // The strip may have been expanded or resized since the editor was built.
  strip.onNameClicked = [this, &strip] {
    anchor = strip.nameZoneRect();
    open();
  };
}

void PresetBrowserControl::open()
{
  // The control takes the editor's whole bounds, so the backdrop fills the editor and presses
  // outside the panel reach OnMouseDown, which closes the panel.
  if (GetUI())
    SetTargetAndDrawRECTs(GetUI()->GetBounds());
  // Refreshed first, so the unreadable counts and the tree describe the same scan.
  presetLibrary.refreshUserPresets();
  unreadable =
    unreadableText(presetLibrary.unreadableFolders(), presetLibrary.unreadableFiles(), presetLibrary.tooDeepFolders());
  buildTree();
  // Called after buildTree because it expands nodes of the new tree.
  revealCurrent();
  // The new rows may differ in width, so they are measured again at the next draw.
  measured = false;
  isOpen = true;
  Hide(false);
  SetDirty(false);
}

void PresetBrowserControl::close()
{
  isOpen = false;
  // Hover and a thumb drag do not carry over to the next opening.
  hoveredRow = -1;
  draggingThumb = false;
  Hide(true);
  SetDirty(false);
}

void PresetBrowserControl::buildTree()
{
  PresetLibrary::BrowseList list = presetLibrary.browseEntries();
  entries = std::move(list.entries);
  // The nodes are rebuilt from nothing on each opening.
  nodes.clear();
  roots.clear();

  auto addNode = [this](std::vector<int32_t>& siblings, const std::string& name) {
    nodes.push_back(Node{name, false, {}, {}});
    const auto added = static_cast<int32_t>(nodes.size() - 1);
    siblings.push_back(added);
    return added;
  };
  // Each folder's node under each root (user, factory), made when an entry first reaches it: the
  // list names each level of a group once.
  int32_t rootNodes[2] = {-1, -1};
  std::vector<int32_t> folderNodes[2] = {std::vector<int32_t>(list.folders.size(), -1),
                                         std::vector<int32_t>(list.folders.size(), -1)};
  std::vector<int32_t> missing;
  for (size_t e = 0; e < entries.size(); ++e)
  {
    // Each root is created when its first entry comes up, so the roots appear in the order of
    // their first entries.
    const int tree = entries[e].factory ? 1 : 0;
    if (rootNodes[tree] < 0)
      rootNodes[tree] = addNode(roots, tree == 1 ? "FACTORY" : "USER");
    std::vector<int32_t>& made = folderNodes[tree];
    int32_t folder = entries[e].folder;
    missing.clear();
    // Walks up from the entry's folder until it reaches a folder that already has a node, or the
    // top, collecting the missing folders deepest first. E.g. for a/b/c with only a made, it
    // collects c, then b.
    for (; folder >= 0 && made[static_cast<size_t>(folder)] < 0;
         folder = list.folders[static_cast<size_t>(folder)].parent)
      missing.push_back(folder);
    // A folder of -1 means the walk reached the top, so the new chain hangs under the root.
    int32_t node = folder >= 0 ? made[static_cast<size_t>(folder)] : rootNodes[tree];
    // Created outermost first, each one under the one before.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    {
      // Not a reference into nodes across addNode, which may move them.
      std::vector<int32_t> children = std::move(nodes[static_cast<size_t>(node)].children);
      const int32_t child = addNode(children, list.folders[static_cast<size_t>(*it)].name);
      nodes[static_cast<size_t>(node)].children = std::move(children);
      made[static_cast<size_t>(*it)] = child;
      node = child;
    }
    // Within each node, entries keep the order of the list.
    nodes[static_cast<size_t>(node)].entries.push_back(static_cast<int32_t>(e));
  }
  layoutRows();
}

void PresetBrowserControl::layoutRows()
{
  rows.clear();
  float y = 0.f;
  for (int32_t root : roots)
    emitNode(root, 0, y);
  // The total height of every row that is shown, which is what the scrolling works against.
  contentHeight = y;
}

void PresetBrowserControl::emitNode(int node, int depth, float& y)
{
  // A collapsed node shows only its header row.
  rows.push_back(Row{true, node, -1, depth, y, headerHeight});
  y += headerHeight;
  const Node& n = nodes[static_cast<size_t>(node)];
  if (n.collapsed)
    return;
  for (int32_t e : n.entries)
  {
    // Entries sit one level deeper than their node's header and come before its subfolders.
    rows.push_back(Row{false, node, e, depth + 1, y, rowHeight});
    y += rowHeight;
  }
  // Copied: emitNode appends to rows only, but keep the loop independent of the node's storage.
  const std::vector<int32_t> children = n.children;
  for (int32_t child : children)
    emitNode(child, depth + 1, y);
}

bool PresetBrowserControl::expandToEntry(int node, int listIndex)
{
  Node& n = nodes[static_cast<size_t>(node)];
  // On a match, expands every node on the path to the entry, innermost first, and stops the
  // search.
  for (int32_t e : n.entries)
    if (entries[static_cast<size_t>(e)].index == listIndex)
    {
      n.collapsed = false;
      return true;
    }
  const std::vector<int32_t> children = n.children;
  for (int32_t child : children)
    if (expandToEntry(child, listIndex))
    {
      nodes[static_cast<size_t>(node)].collapsed = false;
      return true;
    }
  return false;
}

void PresetBrowserControl::revealCurrent()
{
  // revealY stays -1 unless the current preset is found, which tells updateScroll to leave the
  // scroll alone.
  revealY = -1.f;
  const int current = presetLibrary.currentIndex();
  bool found = false;
  if (current >= 0)
    for (int32_t root : roots)
      if ((found = expandToEntry(root, current)))
        break;
  if (!found)
  {
    // With no current preset in the tree, the list starts at the top.
    scrollY = 0.f;
    return;
  }
  // Laid out again because expandToEntry may have opened nodes.
  layoutRows();
  for (const Row& row : rows)
    if (!row.header && entries[static_cast<size_t>(row.entry)].index == current)
    {
      // Only the row's position is kept here; the scroll is set at the next draw, once the list
      // height is known.
      revealY = row.y;
      break;
    }
}

std::string PresetBrowserControl::unreadableText(int folders, int files, int tooDeep)
{
  const auto count = [](int n, const char* one, const char* many) {
    // E.g. 1 gives "1 folder" and 3 gives "3 folders".
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string what;
  if (folders > 0)
    what = count(folders, "folder", "folders");
  if (files > 0)
    what += (what.empty() ? "" : " and ") + count(files, "file", "files");
  // With no unreadable folders or files the notice stays empty, even when tooDeep is positive.
  if (what.empty())
    return what;
  what += " could not be read";
  // Deeper than the walk reads is not a fault of the folder: say so, or the user looks for one.
  if (tooDeep > 0)
    what += " (" + std::to_string(tooDeep) + " too deep)";
  return what;
}

// Falls back to the control's own rectangle when no UI is attached.
IRECT PresetBrowserControl::boundsNow() const { return GetUI() ? GetUI()->GetBounds() : GetRECT(); }

PresetBrowserControl::Geometry PresetBrowserControl::geometry() const
{
  const IRECT bounds = boundsNow();
  Geometry out;
  out.panel.L = anchor.L;
  out.panel.T = anchor.B;
  // At least as wide as the anchor, as wide as the content needs, and cut off at the editor's
  // right edge.
  out.panel.R = std::min(anchor.L + std::max(contentWidth, anchor.W()), bounds.R);
  // The notice line, when there is one, takes a row under the list.
  const float noticeHeight = unreadable.empty() ? 0.f : rowHeight;
  // The panel keeps at least the distance from the bottom that its top has from the top.
  const float avail = bounds.B - (anchor.B - bounds.T) - panelInset - (anchor.B + panelInset) - noticeHeight;
  // E.g. bounds 0..600, an anchor bottom of 100, an inset of 4 and no notice give avail = 600 −
  // 100 − 4 − 104 = 392. Content up to one row taller than avail is shown whole rather than
  // scrolled.
  const float listHeight = contentHeight <= avail + rowHeight ? contentHeight : avail;
  // An inset above and below the list, then the notice row.
  out.panel.B = anchor.B + 2.f * panelInset + listHeight + noticeHeight;
  out.list = out.panel.GetPadded(-panelInset);
  // The notice row is taken off the bottom of the padded list area.
  out.list.B -= noticeHeight;
  if (noticeHeight > 0.f)
    out.notice = IRECT(out.list.L, out.list.B, out.list.R, out.list.B + noticeHeight);
  return out;
}

IRECT PresetBrowserControl::thumbRect() const
{
  const IRECT list = geometry().list;
  const float listHeight = list.H();
  if (contentHeight <= listHeight)
    return IRECT();
  // The thumb's length is the visible share of the track, but never less than minThumbHeight; a
  // list of 200 with content of 800 gives 50.
  const float thumbHeight = std::max(listHeight * listHeight / contentHeight, minThumbHeight);
  // The top moves linearly with scrollY, from list.T at zero scroll to list.B minus the thumb's
  // height at the largest scroll.
  const float top = list.T + (listHeight - thumbHeight) * scrollY / (contentHeight - listHeight);
  return IRECT(list.R - scrollBarWidth, top, list.R, top + thumbHeight);
}

void PresetBrowserControl::updateScroll(float listHeight)
{
  if (revealY >= 0.f)
  {
    // Puts the revealed row's centre at the list's centre; the clamp below pulls rows near either
    // end back into range.
    scrollY = revealY - listHeight / 2.f + rowHeight / 2.f;
    revealY = -1.f;
  }
  // The scroll runs from 0 up to the overflow, and is 0 when the content fits.
  scrollY = std::clamp(scrollY, 0.f, std::max(contentHeight - listHeight, 0.f));
}

int PresetBrowserControl::rowAt(float x, float y) const
{
  const IRECT list = geometry().list;
  if (!inside(list, x, y))
    return -1;
  // Converted to content coordinates, the same space as each row's y, then matched by a linear
  // search over the rows.
  const float position = y - list.T + scrollY;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].y <= position && position < rows[i].y + rows[i].height)
      return static_cast<int>(i);
  return -1;
}

std::string PresetBrowserControl::itemLabel(int entry) const
{
  const PresetLibrary::BrowseEntry& e = entries[static_cast<size_t>(entry)];
  // Only factory indices get numbers, counted from 1, so index 0 shows as "1", then the separator,
  // then the name. User entries, indexed after the factory ones, show their name alone.
  if (showNumbers && e.index >= 0 && e.index < presetLibrary.factoryCount())
    return std::to_string(e.index + 1) + numberSeparator + e.name;
  return e.name;
}

void PresetBrowserControl::measureContent(IGfx& g)
{
  // The panel is never narrower than the anchor.
  float widest = anchor.W();
  for (const Row& row : rows)
  {
    IRECT bounds;
    // Each level of depth indents by one row height.
    const float indent = static_cast<float>(row.depth) * rowHeight;
    float need = 0.f;
    if (row.header)
      need = indent + chevronWidth +
             g.MeasureText(headerText, nodes[static_cast<size_t>(row.node)].name.c_str(), bounds) + textGap;
    else
      need = indent + textGap + g.MeasureText(itemText, itemLabel(row.entry).c_str(), bounds) + rowHeight;
    widest = std::max(widest, need);
  }
  if (!unreadable.empty())
  {
    IRECT bounds;
    widest = std::max(widest, textGap + g.MeasureText(itemText, unreadable.c_str(), bounds) + textGap);
  }
  // Room for the scroll bar and one gap is added to the widest row.
  contentWidth = widest + scrollBarWidth + textGap;
  measured = true;
}

void PresetBrowserControl::drawHeader(IGfx& g, const IRECT& rect, int node, int row, int depth)
{
  if (headerColor.A > 0)
    g.FillRect(headerColor, rect, &mBlend);
  if (row == hoveredRow && hoverColor.A > 0)
    g.FillRect(hoverColor, rect, &mBlend);
  const Node& n = nodes[static_cast<size_t>(node)];
  const float x = rect.L + static_cast<float>(depth) * rowHeight;
  IText chevron = headerText;
  chevron.mAlign = EAlign::Center;
  chevron.mSize *= chevronScale;
  drawGlyphLabel(g, n.collapsed ? collapsedGlyph : expandedGlyph, IRECT(x, rect.T, x + chevronWidth, rect.B), chevron,
                 &mBlend, chevronSpacing);
  g.DrawText(headerText, n.name.c_str(), IRECT(x + chevronWidth + textGap, rect.T, rect.R, rect.B), &mBlend);
}

void PresetBrowserControl::drawItem(IGfx& g, const IRECT& rect, int entry, int row, int depth)
{
  // The current preset gets its own fill and text colour, and no hover fill.
  const bool current = entries[static_cast<size_t>(entry)].index == presetLibrary.currentIndex();
  if (current)
  {
    if (currentColor.A > 0)
      g.FillRect(currentColor, rect, &mBlend);
  }
  else if (row == hoveredRow && hoverColor.A > 0)
    g.FillRect(hoverColor, rect, &mBlend);
  IText text = itemText;
  if (current)
    text.mFGColor = currentTextColor;
  const float x = rect.L + static_cast<float>(depth) * rowHeight + textGap;
  g.DrawText(text, itemLabel(entry).c_str(), IRECT(x, rect.T, rect.R, rect.B), &mBlend);
  if (current)
    drawGlyphLabel(g, currentMarker, IRECT(rect.R - rowHeight, rect.T, rect.R - scrollBarWidth, rect.B), text, &mBlend,
                   0.f);
}

void PresetBrowserControl::Draw(IGfx& g)
{
  if (!isOpen)
    return;
  // Measuring needs the graphics context, so it waits for a draw.
  if (!measured)
    measureContent(g);
  if (backdropColor.A > 0)
    g.FillRect(backdropColor, GetRECT(), &mBlend);
  Geometry geo = geometry();
  g.FillRect(panelColor, geo.panel, &mBlend);
  const IRECT& list = geo.list;
  // Applies any pending reveal and clamps the scroll before the rows are placed.
  updateScroll(list.H());

  // Rows are clipped to the list, so rows partly in view at either end are cut off at the list's
  // edge.
  g.PathClipRegion(list);
  for (size_t i = 0; i < rows.size(); ++i)
  {
    const Row& row = rows[i];
    const float top = list.T - scrollY + row.y;
    const float bottom = top + row.height;
    // Rows wholly outside the list are skipped.
    if (bottom <= list.T || top >= list.B)
      continue;
    const IRECT rect(list.L, top, list.R, bottom);
    if (row.header)
      drawHeader(g, rect, row.node, static_cast<int>(i), row.depth);
    else
      drawItem(g, rect, row.entry, static_cast<int>(i), row.depth);
  }
  g.PathClipRegion();

  if (contentHeight > list.H())
  {
    // The "more" hint covers the last visible row until the list is scrolled to within half a
    // pixel of its end.
    if (scrollY < contentHeight - list.H() - 0.5f)
    {
      const IRECT hint(list.L, list.B - rowHeight, list.R, list.B);
      g.FillRect(panelColor, hint, &mBlend);
      IText centred = itemText;
      centred.mAlign = EAlign::Center;
      g.DrawText(centred, moreText.c_str(), hint, &mBlend);
    }
    const IRECT track(list.R - scrollBarWidth, list.T, list.R, list.B);
    if (trackColor.A > 0)
      g.FillRect(trackColor, track, &mBlend);
    g.FillRect(thumbColor, thumbRect(), &mBlend);
  }
  if (!unreadable.empty())
  {
    IText notice = itemText;
    notice.mFGColor = noticeColor;
    // Inset by textGap on both sides.
    g.DrawText(notice, unreadable.c_str(), geo.notice.GetPadded(textGap, 0.f, -textGap, 0.f), &mBlend);
  }
  if (borderColor.A > 0)
    g.DrawRect(borderColor, geo.panel, &mBlend, 1.f);
}

void PresetBrowserControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  if (!isOpen)
    return;
  const Geometry geo = geometry();
  // Any press outside the panel closes it without acting.
  if (!inside(geo.panel, x, y))
  {
    close();
    return;
  }
  // The thumb exists only when the content overflows; a press on it starts a drag and selects
  // nothing.
  if (contentHeight > geo.list.H())
  {
    const IRECT thumb = thumbRect();
    if (inside(thumb, x, y))
    {
      draggingThumb = true;
      // The offset within the thumb, so the drag moves it without a jump.
      thumbGrabOffset = y - thumb.T;
      return;
    }
  }
  const int row = rowAt(x, y);
  if (row < 0)
    return;
  const Row& hit = rows[static_cast<size_t>(row)];
  if (hit.header)
  {
    Node& node = nodes[static_cast<size_t>(hit.node)];
    // Collapsing can make the content shorter than the current scroll, so the rows are laid out
    // again and the scroll clamped again.
    node.collapsed = !node.collapsed;
    layoutRows();
    updateScroll(geometry().list.H());
    SetDirty(false);
    return;
  }
  const int index = entries[static_cast<size_t>(hit.entry)].index;
  // The list may have changed since the panel opened: a stale row only closes it.
  if (index >= 0 && index < presetLibrary.factoryCount() + presetLibrary.userCount())
    presetLibrary.navigateTo(index);
  // Any click on an item closes the panel, whether or not it navigated.
  close();
}

void PresetBrowserControl::OnMouseDrag(float, float y, float, float, const IMouseMod&)
{
  if (!draggingThumb)
    return;
  const IRECT list = geometry().list;
  const float listHeight = list.H();
  if (contentHeight <= listHeight)
    return;
  const float thumbHeight = thumbRect().H();
  // Keeps the thumb's top within the track, then maps it back onto scrollY, the inverse of
  // thumbRect; the 1-pixel floor avoids a division by zero when the thumb fills the track.
  float top = std::min(y - thumbGrabOffset, list.B - thumbHeight);
  top = std::max(top, list.T);
  scrollY = (top - list.T) / std::max(listHeight - thumbHeight, 1.f) * (contentHeight - listHeight);
  SetDirty(false);
}

void PresetBrowserControl::OnMouseUp(float, float, const IMouseMod&) { endThumbDrag(); }

void PresetBrowserControl::OnPressLost()
{
  IControl::OnPressLost();
  endThumbDrag();
}

void PresetBrowserControl::endThumbDrag()
{
  if (std::exchange(draggingThumb, false))
    SetDirty(false);
}

void PresetBrowserControl::OnMouseWheel(float, float, const IMouseMod&, float d)
{
  if (!isOpen)
    return;
  // Each step of d scrolls one row height; a positive d moves toward the top.
  scrollY -= d * rowHeight;
  updateScroll(geometry().list.H());
  SetDirty(false);
}

bool PresetBrowserControl::OnKeyDown(float, float, const plugkit::IKeyPress& key)
{
  // Returns false for other keys, or while closed, so the key is reported as not handled.
  if (!isOpen || key.VK != kVKEscape)
    return false;
  close();
  return true;
}

void PresetBrowserControl::setHoveredRow(int row)
{
  // Redraws only when the hovered row changes.
  if (hoveredRow == row)
    return;
  hoveredRow = row;
  SetDirty(false);
}

void PresetBrowserControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IControl::OnMouseOver(x, y, mod);
  // Outside the panel no row is hovered.
  setHoveredRow(inside(geometry().panel, x, y) ? rowAt(x, y) : -1);
}

void PresetBrowserControl::OnMouseOut()
{
  IControl::OnMouseOut();
  setHoveredRow(-1);
}

void PresetBrowserControl::OnResize()
{
  // Keeps the control spanning the whole editor after a resize.
  if (GetUI())
    SetTargetAndDrawRECTs(GetUI()->GetBounds());
}

} // namespace zarvo::ui
