/*
 * Builds a headless editor around a fake delegate and opens it at once. Fake component handler and
 * view objects are wired into the delegate before the open, so the editor can reach them. The
 * delegate then makes a HeadlessGfx over the session's platform and recorder. An input driver is
 * built on the open graphics context and rebuilt whenever the session reopens. AnswerEditorMenu
 * advances the platform clock so that an in-editor popup menu finishes fading in, then clicks it.
 */
#include "tests/gfx_harness/editor_session.h"

#include "IGfx/Controls/IPopupMenuControl.h"

namespace plugkit::gfx::test {

EditorSession::EditorSession(int nParams, int w, int h, float scale, IGEditorDelegate::LayoutFunc layout)
  : handler(new FakeComponentHandler())
  , view(new FakePlugView())
  , dlg(nParams)
{
  // The fakes are handed over before OpenWindow, since the delegate's getters return them to the
  // editor.
  dlg.handler = handler;
  dlg.view = view;
  dlg.UseHeadlessEditor(platform, recorder, w, h, scale);
  if (layout)
    dlg.SetLayoutFunc(std::move(layout));
  // Layout runs inside this call, so controls exist once the constructor returns.
  dlg.OpenWindow(nullptr);
  // The driver is built only after the open, because it takes the graphics context the open
  // produced.
  mInput = std::make_unique<InputDriver>(G());
}

EditorSession::~EditorSession()
{
  dlg.CloseWindow();
  // The fakes came from new and are released only after the window is closed.
  view->release();
  handler->release();
}

void EditorSession::Reopen()
{
  // The old driver is dropped before the close and built again on the context the reopen yields.
  mInput.reset();
  dlg.CloseWindow();
  dlg.OpenWindow(nullptr);
  mInput = std::make_unique<InputDriver>(G());
}

bool EditorSession::AnswerEditorMenu(int row)
{
  auto* popup = static_cast<IPopupMenuControl*>(G().GetPopupMenuControl());
  if (!popup || !popup->GetPanel(0))
    return false;
  G().Tick();
  // The two ticks bracket a clock step of 101 ms, so the second one sees the fade-in as finished.
  platform.nowMs += 101.; // the fade-in ends
  G().Tick();
  const auto* panel = popup->GetPanel(0);
  // Returns false if the menu is not fully expanded or the row is past the last cell.
  if (popup->GetState() != IPopupMenuControl::kExpanded || row >= panel->NCells())
    return false;
  if (row < 0)
  {
    // Left of the panel when there is room, else right of it.
    const IRECT& r = panel->mRECT;
    // Any negative row clicks one pixel beside the panel: left of it when L > 1, otherwise at R +
    // 1.
    Input().Click(r.L > 1.f ? r.L - 1.f : r.R + 1.f, r.MH());
    return true;
  }
  const IRECT cell = *panel->mCells[static_cast<size_t>(row)];
  // The cell is hovered before the click, as a real pointer would.
  Input().Hover(cell.MW(), cell.MH());
  Input().Click(cell.MW(), cell.MH());
  return true;
}

} // namespace plugkit::gfx::test
