/*
 * An IGfx with no real window or renderer. Its platform side takes answers from a HeadlessPlatform
 * and records requests to it. Those answers are popup choices, text entry, dialogs, clipboard and
 * cursor state; the recorded requests are menus, dialogs and URLs opened. Its drawing side turns
 * each primitive into a DrawCall in the DrawRecorder, for tests to compare. Tick() draws only when
 * some region is dirty. With deferDialogs set, dialog completions are posted to the platform's
 * task queue, otherwise they run at once. A popup answered as async stays pending until
 * CompletePendingPopup() delivers its choice.
 */
#include "tests/gfx_harness/headless_gfx.h"

#include <cctype>
#include <cstring>

#include "IGfx/IGfxEditorDelegate.h"

namespace plugkit::gfx::test {

HeadlessGfx::HeadlessGfx(IGEditorDelegate& dlg, HeadlessPlatform& platform, DrawRecorder& recorder, int w, int h,
                         int fps, float scale)
  : IGfx(dlg, w, h, fps, scale)
  , mPlatform(platform)
  , mRecorder(recorder)
{}

HeadlessGfx::~HeadlessGfx() = default;

bool HeadlessGfx::Tick()
{
  IRECTList rects;
  // With nothing dirty, no frame is drawn and no calls are recorded, and false tells the test so.
  if (!IsDirty(rects))
    return false;
  // Controls are marked clean before drawing, so a control that dirties itself while drawing shows
  // up on the next Tick.
  SetAllControlsClean();
  Draw(rects);
  return true;
}

bool HeadlessGfx::CompletePendingPopup()
{
  if (!mPendingPopup)
    return false;
  // The pending slot is cleared before the value is delivered, so a popup opened in response can
  // become pending in turn.
  IPopupMenu* menu = std::exchange(mPendingPopup, nullptr);
  // A chosen index of -1 is delivered as nullptr, the same as a dismissed menu.
  SetControlValueAfterPopupMenu(menu->GetChosenItemIdx() > -1 ? menu : nullptr);
  return true;
}

void HeadlessGfx::Record(const char* op, std::vector<float> args, const IRECT& rect, const IBlend* blend)
{
  DrawCall call;
  call.op = op;
  call.args = std::move(args);
  call.rect = rect;
  if (blend)
  {
    // hasBlend tells apart a call without a blend from one with a default blend.
    call.hasBlend = true;
    call.blend = *blend;
  }
  mRecorder.Record(std::move(call));
}

//------------------------------------------------------------------------------------------------
// Platform

void* HeadlessGfx::OpenWindow(void*)
{
  // The opening flag covers both the layout and OnUIOpen; the platform's screen scale is applied
  // before layout, so controls are laid out at it.
  SetOpening(true);
  mWindowOpen = true;
  SetScreenScale(mPlatform.screenScale);
  GetDelegate()->LayoutUI(this);
  GetDelegate()->OnUIOpen();
  SetOpening(false);
  // The graphics object itself serves as the window handle.
  return this;
}

void HeadlessGfx::CloseWindow()
{
  mWindowOpen = false;
  // Controls are removed after the view is destroyed, so the next OpenWindow lays them out afresh.
  OnViewDestroyed();
  // The controls go with the view, as the drawing backend's do.
  RemoveAllControls();
}

void HeadlessGfx::PlatformResize(bool parentHasResized) { mPlatform.platformResizes.push_back(parentHasResized); }

void HeadlessGfx::GetMouseLocation(float& x, float& y) const
{
  x = mPlatform.mouseX;
  y = mPlatform.mouseY;
}

void HeadlessGfx::HideMouseCursor(bool hide, bool lock)
{
  mPlatform.cursorHides.emplace_back(hide, lock);
  // The pointer is locked only when hiding: hide false with lock true locks nothing. The position
  // passed is the platform's current pointer.
  SetCursorHiddenState(hide, hide && lock, mPlatform.mouseX, mPlatform.mouseY);
}

void HeadlessGfx::MoveMouseCursor(float x, float y)
{
  mPlatform.mouseX = x;
  mPlatform.mouseY = y;
}

ECursor HeadlessGfx::SetMouseCursor(ECursor cursor)
{
  // Returns the cursor set before this one, or ARROW on the first call.
  const ECursor previous = mPlatform.cursorsSet.empty() ? ECursor::ARROW : mPlatform.cursorsSet.back();
  mPlatform.cursorsSet.push_back(cursor);
  return previous;
}

void HeadlessGfx::CreatePlatformTextEntry(int paramIdx, const IText&, const IRECT& bounds, int length, const char* str)
{
  // A null initial string is recorded as "".
  mPlatform.textEntries.push_back({paramIdx, bounds, length, str ? str : ""});
  // With a queued answer the edit completes at once; without one, the entry is only recorded and
  // no value is applied.
  if (!mPlatform.textEntryAnswers.empty())
  {
    const std::string answer = mPlatform.textEntryAnswers.front();
    mPlatform.textEntryAnswers.pop_front();
    SetControlValueAfterTextEdit(answer.c_str());
  }
}

IPopupMenu* HeadlessGfx::CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync)
{
  // The items' texts and flags are copied, so the request stays readable after the menu changes.
  HeadlessPlatform::MenuRequest request{menu.GetRootTitle(), {}, {}, bounds};
  for (int i = 0; i < menu.NItems(); ++i)
  {
    request.items.emplace_back(menu.GetItem(i)->GetText());
    request.flags.push_back(menu.GetItem(i)->GetFlags());
  }
  mPlatform.menusShown.push_back(std::move(request));

  // With no queued answer, a default-constructed PopupAnswer is used.
  HeadlessPlatform::PopupAnswer answer;
  if (!mPlatform.popupAnswers.empty())
  {
    answer = mPlatform.popupAnswers.front();
    mPlatform.popupAnswers.pop_front();
  }
  menu.SetChosenItemIdx(answer.chosen);
  isAsync = answer.async;
  // An async answer leaves the menu pending and returns nullptr; CompletePendingPopup delivers it
  // later.
  if (answer.async)
  {
    mPendingPopup = &menu;
    return nullptr;
  }
  return answer.chosen > -1 ? &menu : nullptr;
}

EMsgBoxResult HeadlessGfx::ShowMessageBox(const char* str, const char* caption, EMsgBoxType,
                                          IMsgBoxCompletionHandlerFunc completion)
{
  // Mouse capture is released before the box appears.
  ReleaseMouseCapture();
  mPlatform.msgBoxes.push_back(std::string(caption ? caption : "") + ": " + (str ? str : ""));
  // With no queued answer the box answers OK; the return value is immediate even when the
  // completion is deferred.
  EMsgBoxResult result = EMsgBoxResult::OK;
  if (!mPlatform.msgBoxAnswers.empty())
  {
    result = mPlatform.msgBoxAnswers.front();
    mPlatform.msgBoxAnswers.pop_front();
  }
  if (completion)
  {
    if (mPlatform.deferDialogs)
      mPlatform.tasks.Post([completion, result] { completion(result); });
    else
      completion(result);
  }
  return result;
}

void HeadlessGfx::PromptForFile(TextString& fileName, TextString& path, EFileAction, const char* ext,
                                IFileDialogCompletionHandlerFunc completion)
{
  // The chooser takes the pointer, as the platform's does.
  TakeCaptureForPrompt();
  mPlatform.fileDialogExtensions.emplace_back(ext ? ext : "");
  // The extension and folder are recorded before any answer is chosen, including when a notice
  // cancels the dialog.
  mPlatform.fileDialogFolders.emplace_back(path.Get());
  std::optional<HeadlessPlatform::FileAnswer> answer;
  // A non-empty dialogNotice cancels the dialog: the out-parameters are cleared, the notice is
  // shown and the completion gets empty strings.
  if (!mPlatform.dialogNotice.empty())
  {
    fileName.Set("");
    path.Set("");
    auto cancel = [this, completion] {
      ShowPlatformNotice(mPlatform.dialogNotice.c_str());
      if (completion)
        completion(TextString(), TextString());
    };
    if (mPlatform.deferDialogs)
      mPlatform.tasks.Post(cancel);
    else
      cancel();
    return;
  }
  if (!mPlatform.fileAnswers.empty())
  {
    answer = mPlatform.fileAnswers.front();
    mPlatform.fileAnswers.pop_front();
  }
  // With no queued answer, both file and path are empty.
  TextString chosenFile(answer ? answer->fileName.c_str() : "");
  TextString chosenPath(answer ? answer->path.c_str() : "");
  // Without a completion the result goes into the out-parameters synchronously; with one, the
  // out-parameters keep their prior contents.
  if (!completion)
  {
    fileName = chosenFile;
    path = chosenPath;
  }
  else if (mPlatform.deferDialogs)
    mPlatform.tasks.Post([completion, chosenFile, chosenPath] { completion(chosenFile, chosenPath); });
  else
    completion(chosenFile, chosenPath);
}

void HeadlessGfx::PromptForDirectory(TextString& dir, IFileDialogCompletionHandlerFunc completion)
{
  TextString file;
  // The file part is discarded; without a completion, dir receives the chosen path.
  PromptForFile(file, dir, EFileAction::Open, "", std::move(completion));
}

bool HeadlessGfx::PromptForColor(IColor& color, const char*, IColorPickerHandlerFunc func)
{
  // With no colour queued the picker counts as refused, and neither the colour nor func is
  // touched.
  if (!mPlatform.colorAnswer)
    return false;
  color = *mPlatform.colorAnswer;
  // The handler runs synchronously, with the colour already set.
  if (func)
    func(color);
  return true;
}

bool HeadlessGfx::OpenURL(const char* url, const char*, const char*, const char*)
{
  mPlatform.openedURLs.emplace_back(url ? url : "");
  // Every URL is logged, and the result is the test's setting, whatever the URL.
  return mPlatform.openURLResult;
}

bool HeadlessGfx::RevealPathInExplorerOrFinder(TextString& path, bool)
{
  // Revealed paths go into the same list as opened URLs; only a non-empty path counts as success.
  mPlatform.openedURLs.emplace_back(path.Get());
  return path.GetLength() > 0;
}

bool HeadlessGfx::GetTextFromClipboard(TextString& str)
{
  str.Set(mPlatform.clipboard ? mPlatform.clipboard->c_str() : "");
  // An unset clipboard gives "" and false; one set to "" gives "" and true.
  return mPlatform.clipboard.has_value();
}

bool HeadlessGfx::SetTextInClipboard(const char* str)
{
  // A null string is stored as "", so the clipboard counts as set afterwards.
  mPlatform.clipboard = str ? str : "";
  return true;
}

// File paths share the text clipboard.
bool HeadlessGfx::SetFilePathInClipboard(const char* path) { return SetTextInClipboard(path); }

bool HeadlessGfx::InitiateExternalFileDragDrop(const char*, const IRECT&)
{
  // Starting a drag gives up mouse capture and always reports success, with no drag recorded.
  ReleaseMouseCapture();
  return true;
}

// No platform fonts are loaded; each overload returns nullptr.
PlatformFontPtr HeadlessGfx::LoadPlatformFont(const char*, const char*) { return nullptr; }
PlatformFontPtr HeadlessGfx::LoadPlatformFont(const char*, void*, int) { return nullptr; }
PlatformFontPtr HeadlessGfx::LoadPlatformFont(const char*, const char*, ETextStyle) { return nullptr; }
void HeadlessGfx::CachePlatformFont(const char*, const PlatformFontPtr&) {}

//------------------------------------------------------------------------------------------------
// Recording backend

void HeadlessGfx::PathClear() { Record("PathClear"); }
void HeadlessGfx::PathClose() { Record("PathClose"); }

void HeadlessGfx::PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding)
{
  // The winding enum is recorded as its numeric value.
  Record("PathArc", {cx, cy, r, a1, a2, static_cast<float>(winding)});
}

void HeadlessGfx::PathMoveTo(float x, float y) { Record("PathMoveTo", {x, y}); }
void HeadlessGfx::PathLineTo(float x, float y) { Record("PathLineTo", {x, y}); }
// Clockwise is recorded as 1, otherwise 0.
void HeadlessGfx::PathSetWinding(bool clockwise) { Record("PathSetWinding", {clockwise ? 1.f : 0.f}); }

void HeadlessGfx::PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2)
{
  Record("PathCubicBezierTo", {c1x, c1y, c2x, c2y, x2, y2});
}

void HeadlessGfx::PathQuadraticBezierTo(float cx, float cy, float x2, float y2)
{
  Record("PathQuadraticBezierTo", {cx, cy, x2, y2});
}

void HeadlessGfx::PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                             const IBlend* blend)
{
  // The arguments are pattern type, cap, join and dash count; the rect stays empty, since a stroke
  // has no bounds here.
  Record("PathStroke",
         {static_cast<float>(pattern.mType), static_cast<float>(options.mCapOption),
          static_cast<float>(options.mJoinOption), static_cast<float>(options.mDash.mCount)},
         IRECT(), blend);
  DrawCall& call = mRecorder.Last();
  // Only the first stop's colour is kept; a pattern with no stops records a default IColor.
  call.color = pattern.NStops() > 0 ? pattern.GetStop(0).mColor : IColor();
  // The thickness is set on the call just recorded, through Last().
  call.thickness = thickness;
}

void HeadlessGfx::PathFill(const IPattern& pattern, const IFillOptions& options, const IBlend* blend)
{
  // The arguments are pattern type, fill rule and preserve as 1 or 0.
  Record("PathFill",
         {static_cast<float>(pattern.mType), static_cast<float>(options.mFillRule), options.mPreserve ? 1.f : 0.f},
         IRECT(), blend);
  DrawCall& call = mRecorder.Last();
  call.color = pattern.NStops() > 0 ? pattern.GetStop(0).mColor : IColor();
}

void HeadlessGfx::PathTransformSetMatrix(const IMatrix& m)
{
  Record("PathTransformSetMatrix", {static_cast<float>(m.mXX), static_cast<float>(m.mYX), static_cast<float>(m.mXY),
                                    static_cast<float>(m.mYY), static_cast<float>(m.mTX), static_cast<float>(m.mTY)});
}

// The clip goes in the rect field, with no arguments.
void HeadlessGfx::SetClipRegion(const IRECT& r) { Record("SetClipRegion", {}, r); }

void HeadlessGfx::DrawBitmap(const IBitmap&, const IRECT& bounds, int srcX, int srcY, const IBlend* blend)
{
  // The bitmap itself is not recorded; only the source offsets and the destination bounds are.
  Record("DrawBitmap", {static_cast<float>(srcX), static_cast<float>(srcY)}, bounds, blend);
}

void HeadlessGfx::DoDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  // The string, colour, font and size are set on the recorded call, so tests can match on text.
  Record("DoDrawText", {}, bounds, blend);
  DrawCall& call = mRecorder.Last();
  call.color = text.mFGColor;
  call.text = str ? str : "";
  call.font = text.mFont;
  call.fontSize = text.mSize;
}

float HeadlessGfx::DoMeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  // Each byte counts as half the font size: size 14 with "gain" gives 28, and the bounds become L
  // to L + 28 and T to T + 14.
  const float w = 0.5f * text.mSize * static_cast<float>(std::strlen(str ? str : ""));
  bounds = IRECT(bounds.L, bounds.T, bounds.L + w, bounds.T + text.mSize);
  return w;
}

bool HeadlessGfx::BitmapExtSupported(const char* ext)
{
  std::string e(ext ? ext : "");
  for (char& c : e)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e.find("png") != std::string::npos || e.find("jpg") != std::string::npos ||
         e.find("jpeg") != std::string::npos;
}

void HeadlessGfx::UpdateLayer() { Record("UpdateLayer"); }

void HeadlessGfx::DrawResize()
{
  // Resizes are counted on the platform as well as recorded.
  ++mPlatform.drawResizes;
  Record("DrawResize");
}

void HeadlessGfx::EndFrame() { Record("EndFrame"); }
void HeadlessGfx::CompleteRegion(const IRECT& r) { Record("CompleteRegion", {}, r); }

void HeadlessGfx::BeginFrame()
{
  // BeginFrame is recorded before the base call, so it comes before any call the base may record.
  Record("BeginFrame");
  IGfx::BeginFrame();
}

} // namespace plugkit::gfx::test
