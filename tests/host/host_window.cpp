/*
 * Opens a plain X11 top-level window for the test host to hold a plug-in's view, and creates an
 * offscreen GLX context. The window's methods read its children, take keyboard focus, drain key
 * presses, and hold and later grant its children's geometry requests. forwardKeys passes drained
 * key presses to a view. The display connection, the window and the accumulated event mask are
 * shared by every method. A caller must select events first (listenForKeys, takeKeyboardFocus,
 * holdChildGeometry) before takeKeys, forwardKeys or giveHeldGeometry can find any.
 */
#include "tests/host/host_window.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace vemlor::testhost {

HostWindow::HostWindow(int width, int height)
{
  // A busy server may refuse a connection for a moment (EAGAIN).
  for (int attempt = 0; attempt < 3 && dpy == nullptr; ++attempt)
    dpy = XOpenDisplay(nullptr);
  // After three refused connections the object is left without a display and without a window.
  if (dpy == nullptr)
    return;
  const int screen = DefaultScreen(dpy);
  window = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, BlackPixel(dpy, screen), BlackPixel(dpy, screen));
  XStoreName(dpy, window, "vemlor-host");
  XMapWindow(dpy, window);
  // Waits until the server has created and mapped the window, so a view can be attached to it
  // right away.
  XSync(dpy, False);
}

HostWindow::~HostWindow()
{
  // The window goes first, while the display connection it needs is still open.
  destroy();
  if (dpy != nullptr)
    XCloseDisplay(dpy);
}

void HostWindow::destroy()
{
  if (window != 0)
  {
    XDestroyWindow(dpy, window);
    XSync(dpy, False);
    // Zeroing the id makes a second destroy, and every guarded method, do nothing.
    window = 0;
  }
}

void HostWindow::hide()
{
  if (window == 0)
    return;
  XUnmapWindow(dpy, window);
  XSync(dpy, False);
}

void HostWindow::show()
{
  if (window == 0)
    return;
  XMapWindow(dpy, window);
  XSync(dpy, False);
}

std::vector<HostWindow::Child> HostWindow::children() const
{
  std::vector<Child> out;
  if (window == 0)
    return out;
  // Flushes this connection's queued requests so the tree read reflects them.
  XSync(dpy, False);
  ::Window root = 0;
  ::Window parentOfOurs = 0;
  ::Window* list = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, window, &root, &parentOfOurs, &list, &count))
    return out;
  for (unsigned i = 0; i < count; ++i)
  {
    XWindowAttributes attributes{};
    // Only children whose attributes can be read are listed; any map state other than IsUnmapped,
    // unviewable included, counts as visible.
    if (XGetWindowAttributes(dpy, list[i], &attributes))
      out.push_back(
        {list[i], attributes.x, attributes.y, attributes.width, attributes.height, attributes.map_state != IsUnmapped});
  }
  if (list != nullptr)
    XFree(list);
  return out;
}

void HostWindow::selectInput(long mask)
{
  // Masks accumulate, so listening for keys and holding child geometry can both be on at once.
  selected |= mask;
  XSelectInput(dpy, window, selected);
}

void HostWindow::takeKeyboardFocus()
{
  if (window == 0)
    return;
  selectInput(KeyPressMask | KeyReleaseMask | FocusChangeMask);
  XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
  XSync(dpy, False);
}

bool HostWindow::hasKeyboardFocus() const
{
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  return window != 0 && focus == window;
}

std::vector<KeySym> HostWindow::takeKeys()
{
  std::vector<KeySym> keys;
  for (const XKeyEvent& e : takeKeyPresses())
  {
    XKeyEvent copy = e;
    // Index 0 gives the unshifted keysym, so Shift+a reads as a; the copy is needed because
    // XLookupKeysym takes a non-const event.
    keys.push_back(XLookupKeysym(&copy, 0));
  }
  return keys;
}

std::vector<XKeyEvent> HostWindow::takeKeyPresses()
{
  std::vector<XKeyEvent> presses;
  if (window == 0)
    return presses;
  XSync(dpy, False);
  XEvent event;
  // Removes only this window's KeyPress events; releases and focus events stay queued.
  while (XCheckTypedWindowEvent(dpy, window, KeyPress, &event))
    presses.push_back(event.xkey);
  return presses;
}

void HostWindow::listenForKeys()
{
  if (window == 0)
    return;
  selectInput(KeyPressMask | KeyReleaseMask | FocusChangeMask);
  XSync(dpy, False);
}

void HostWindow::holdChildGeometry()
{
  if (window == 0)
    return;
  // With substructure redirect, a child's move or resize arrives here as a ConfigureRequest and is
  // not applied until giveHeldGeometry grants it.
  selectInput(SubstructureRedirectMask);
  XSync(dpy, False);
}

int HostWindow::giveHeldGeometry()
{
  if (window == 0)
    return 0;
  XSync(dpy, False);
  int given = 0;
  XEvent event;
  while (XCheckTypedWindowEvent(dpy, window, ConfigureRequest, &event))
  {
    const XConfigureRequestEvent& request = event.xconfigurerequest;
    XWindowChanges changes{};
    changes.x = request.x;
    changes.y = request.y;
    changes.width = request.width;
    changes.height = request.height;
    changes.border_width = request.border_width;
    changes.sibling = request.above;
    changes.stack_mode = request.detail;
    // The request's value_mask makes only the fields the child named change.
    XConfigureWindow(dpy, request.window, static_cast<unsigned>(request.value_mask), &changes);
    ++given;
  }
  XSync(dpy, False);
  return given;
}

void HostWindow::keepChildContentOnResize()
{
  if (window == 0)
    return;
  XSetWindowAttributes attributes{};
  // NorthWestGravity keeps a child's existing pixels at the top left on resize instead of clearing
  // them; only children present now get it.
  attributes.bit_gravity = NorthWestGravity;
  for (const Child& c : children())
    XChangeWindowAttributes(dpy, c.id, CWBitGravity, &attributes);
  XSync(dpy, False);
}

int HostWindow::forwardKeys(Steinberg::IPlugView* view)
{
  // The SDK's virtual key codes of the keys the tests use; others go as their character.
  struct Code
  {
    KeySym sym;
    Steinberg::int16 code;
  };
  static constexpr Code kCodes[] = {{XK_BackSpace, 1}, {XK_Tab, 2},    {XK_Return, 4}, {XK_Escape, 6}, {XK_space, 7},
                                    {XK_End, 9},       {XK_Home, 10},  {XK_Left, 11},  {XK_Up, 12},    {XK_Right, 13},
                                    {XK_Down, 14},     {XK_Prior, 15}, {XK_Next, 16}};
  int forwarded = 0;
  for (XKeyEvent& e : takeKeyPresses())
  {
    char text[8] = {};
    KeySym sym = NoSymbol;
    // XLookupString applies the modifiers, so Shift+a puts 'A' in text.
    XLookupString(&e, text, sizeof(text), &sym, nullptr);
    Steinberg::int16 code = 0;
    for (const Code& c : kCodes)
      if (c.sym == sym)
        code = c.code;
    // Shift counts as 1, Mod1 as 2 and Control as 4; Shift+Control gives 5.
    const Steinberg::int16 modifiers = static_cast<Steinberg::int16>(
      ((e.state & ShiftMask) ? 1 : 0) | ((e.state & Mod1Mask) ? 2 : 0) | ((e.state & ControlMask) ? 4 : 0));
    // A key found in the table goes with character 0, any other key with text's first byte; Return
    // gives code 4 and character 0. A key with neither, such as Shift pressed alone, is still
    // drained but not forwarded.
    const auto character = static_cast<Steinberg::char16>(code == 0 ? static_cast<unsigned char>(text[0]) : 0);
    if (view != nullptr && (code != 0 || character != 0))
    {
      view->onKeyDown(character, code, modifiers);
      ++forwarded;
    }
  }
  return forwarded;
}

HostGLContext::HostGLContext(Display* display)
  : dpy(display)
{
  if (dpy == nullptr)
    return;
  const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), attributes, &count);
  if (configs == nullptr || count == 0)
    return;
  const int size[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
  // Two separate 16x16 pbuffers are made, so draw and read differ and isCurrent can tell each
  // apart.
  draw = glXCreatePbuffer(dpy, configs[0], size);
  read = glXCreatePbuffer(dpy, configs[0], size);
  context = glXCreateNewContext(dpy, configs[0], GLX_RGBA_TYPE, nullptr, True);
  XFree(configs);
}

HostGLContext::~HostGLContext()
{
  if (dpy == nullptr)
    return;
  // Unbinds the context first when it is current on this thread, so it is not destroyed while
  // bound.
  if (glXGetCurrentContext() == context && context != nullptr)
    glXMakeContextCurrent(dpy, None, None, nullptr);
  if (context != nullptr)
    glXDestroyContext(dpy, context);
  if (draw != 0)
    glXDestroyPbuffer(dpy, draw);
  if (read != 0)
    glXDestroyPbuffer(dpy, read);
}

bool HostGLContext::makeCurrent() { return ok() && glXMakeContextCurrent(dpy, draw, read, context); }

bool HostGLContext::isCurrent() const
{
  // Is false as soon as anything else is bound, such as another context or other drawables set by
  // a plug-in.
  return ok() && glXGetCurrentContext() == context && glXGetCurrentDrawable() == draw &&
         glXGetCurrentReadDrawable() == read && glXGetCurrentDisplay() == dpy;
}

} // namespace vemlor::testhost
