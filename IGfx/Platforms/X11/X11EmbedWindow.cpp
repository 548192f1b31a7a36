#include "IGfx/Platforms/X11/X11EmbedWindow.h"

#include <algorithm>
#include <cstring>

#include <GL/gl.h>
#include <GL/glxext.h>
#include <X11/Xatom.h>

#include "IGfx/Platforms/X11/GLDriverHold.h"
#include "IGfx/Platforms/X11/X11ErrorTrap.h"

namespace plugkit::gfx {

namespace {

// No key events: while the window selects none, X passes the keys typed over it on to the host's
// window as if the editor were not there. They are selected only while the editor holds the focus.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
constexpr long kKeyMask = KeyPressMask | KeyReleaseMask;

bool HasExtension(const char* list, const char* name)
{
  const size_t n = std::strlen(name);
  for (const char* p = list; p != nullptr && (p = std::strstr(p, name)) != nullptr; p += n)
  {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[n] == ' ' || p[n] == '\0';
    if (startOk && endOk)
      return true;
  }
  return false;
}

} // namespace

SavedGLCurrent::SavedGLCurrent(Display* ours, GLXContext mine)
  : mOurs(ours)
{
  const GLXContext current = glXGetCurrentContext();
  if (current == nullptr || current == mine)
    return;
  mContext = current;
  mDisplay = glXGetCurrentDisplay();
  mDraw = glXGetCurrentDrawable();
  mRead = glXGetCurrentReadDrawable();
}

SavedGLCurrent::~SavedGLCurrent()
{
  if (mContext != nullptr && mDisplay != nullptr)
    glXMakeContextCurrent(mDisplay, mDraw, mRead, mContext);
  else if (mOurs != nullptr)
    glXMakeCurrent(mOurs, None, nullptr);
}

bool X11EmbedWindow::Fail(const char* why)
{
  mError = why;
  return false;
}

bool X11EmbedWindow::Open(unsigned long parent, int width, int height)
{
  Close();
  mError.clear();
  if (parent == 0)
    return Fail("no parent window");
  // A busy server may refuse a connection for a moment (EAGAIN); a second attempt gets through.
  for (int attempt = 0; attempt < 3 && mDisplay == nullptr; ++attempt)
    mDisplay = XOpenDisplay(nullptr);
  if (mDisplay == nullptr)
    return Fail("cannot open the X display");
  // The host destroys its window when it likes: what we then send about ours must never reach its
  // error handler, which may end the process.
  X11ErrorTrap::Confine(mDisplay);
  mParent = parent;
  // The error trap inside Create must be gone before the connection closes.
  if (Create(width, height))
    return true;
  const std::string error = mError;
  Close();
  mError = error;
  return false;
}

bool X11EmbedWindow::Create(int width, int height)
{
  mWidth = std::max(width, 1);
  mHeight = std::max(height, 1);
  mShownWidth = mWidth;
  mShownHeight = mHeight;

  X11ErrorTrap trap(mDisplay);
  const int screen = DefaultScreen(mDisplay);
  int major = 0;
  int minor = 0;
  if (!glXQueryVersion(mDisplay, &major, &minor) || major < 1 || (major == 1 && minor < 3))
    return Fail("GLX 1.3 is not available");

  const int attributes[] = {GLX_X_RENDERABLE,
                            True,
                            GLX_DRAWABLE_TYPE,
                            GLX_WINDOW_BIT,
                            GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,
                            GLX_X_VISUAL_TYPE,
                            GLX_TRUE_COLOR,
                            GLX_RED_SIZE,
                            8,
                            GLX_GREEN_SIZE,
                            8,
                            GLX_BLUE_SIZE,
                            8,
                            GLX_ALPHA_SIZE,
                            8,
                            GLX_STENCIL_SIZE,
                            8,
                            GLX_DOUBLEBUFFER,
                            True,
                            None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(mDisplay, screen, attributes, &count);
  if (configs == nullptr || count == 0)
    return Fail("no RGBA8 + stencil double-buffered GLX config");
  const GLXFBConfig config = configs[0];
  mConfig = config;
  XFree(configs);
  XVisualInfo* visual = glXGetVisualFromFBConfig(mDisplay, config);
  if (visual == nullptr)
    return Fail("the GLX config has no visual");

  XWindowAttributes parentAttributes{};
  if (!XGetWindowAttributes(mDisplay, mParent, &parentAttributes) || trap.Errors() > 0)
  {
    XFree(visual);
    return Fail("the parent window does not exist");
  }
  mRoot = parentAttributes.root;
  mColormap = XCreateColormap(mDisplay, mRoot, visual->visual, AllocNone);
  XSetWindowAttributes set{};
  set.colormap = mColormap;
  set.event_mask = kEventMask;
  set.background_pixmap = None; // the GL frame covers everything; no flash of background on resize
  set.border_pixel = 0;
  mWindow = XCreateWindow(mDisplay, mParent, 0, 0, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight), 0,
                          visual->depth, InputOutput, visual->visual,
                          CWColormap | CWEventMask | CWBackPixmap | CWBorderPixel, &set);
  XFree(visual);
  if (trap.Errors() > 0)
  {
    mWindow = 0;
    return Fail("cannot create the child window");
  }

  // XEmbed: version 0, mapped. Hosts that embed through XEmbed map us themselves; others see it mapped.
  const Atom xembedInfo = XInternAtom(mDisplay, "_XEMBED_INFO", False);
  const long info[2] = {0, 1};
  XChangeProperty(mDisplay, mWindow, xembedInfo, xembedInfo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(info), 2);

  if (!CreateContext(config))
    return false;
  XMapWindow(mDisplay, mWindow);
  XFlush(mDisplay);
  if (trap.Errors() > 0)
    return Fail("X error while opening the window");
  return true;
}

bool X11EmbedWindow::CreateContext(GLXFBConfig config)
{
  const char* extensions = glXQueryExtensionsString(mDisplay, DefaultScreen(mDisplay));
  if (!HasExtension(extensions, "GLX_ARB_create_context") ||
      !HasExtension(extensions, "GLX_ARB_create_context_profile"))
    return Fail("GLX_ARB_create_context is not available");
  auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
    glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
  if (create == nullptr)
    return Fail("glXCreateContextAttribsARB is missing");
  const int attributes[] = {
    GLX_CONTEXT_MAJOR_VERSION_ARB,    3,   GLX_CONTEXT_MINOR_VERSION_ARB, 2, GLX_CONTEXT_PROFILE_MASK_ARB,
    GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
  {
    // An unsupported version is reported as an X error, not only as a null context.
    X11ErrorTrap trap(mDisplay);
    mContext = create(mDisplay, config, nullptr, True, attributes);
    if (trap.Errors() > 0 && mContext != nullptr)
    {
      glXDestroyContext(mDisplay, mContext);
      mContext = nullptr;
    }
  }
  if (mContext == nullptr)
    return Fail("cannot create an OpenGL 3.2 core context");

  if (!ActivateGLContext())
    return Fail("cannot make the OpenGL context current");
  GLint major = 0;
  GLint minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  mGLVersion = major * 10 + minor;
  // Never wait for vertical blank: one editor must not hold up the host's UI thread.
  if (HasExtension(extensions, "GLX_EXT_swap_control"))
  {
    auto interval = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
    if (interval != nullptr)
      interval(mDisplay, mWindow, 0);
  }
  else if (HasExtension(extensions, "GLX_MESA_swap_control"))
  {
    auto interval = reinterpret_cast<int (*)(unsigned)>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
    if (interval != nullptr)
      interval(0);
  }
  // A frame that changed a few controls then reaches the window as those pixels alone.
  if (HasExtension(extensions, "GLX_MESA_copy_sub_buffer"))
    mCopySubBuffer = reinterpret_cast<void (*)(Display*, GLXDrawable, int, int, int, int)>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
  DeactivateGLContext();
  // The next editor's connection then finds the driver still loaded.
  HoldLoadedGLDrivers();
  return true;
}

void X11EmbedWindow::TakeKeyboardFocus(long extraEvents)
{
  if (!IsOpen() || mFocusTaken)
    return;
  X11ErrorTrap trap(mDisplay);
  XGetInputFocus(mDisplay, &mPreviousFocus, &mPreviousRevert);
  XSelectInput(mDisplay, mWindow, kEventMask | kKeyMask | extraEvents);
  // Focus notices about older requests (our own earlier hand-back) must not end this hold.
  mFocusSerial = NextRequest(mDisplay);
  XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
  mFocusTaken = trap.Errors() == 0;
  if (!mFocusTaken)
    XSelectInput(mDisplay, mWindow, kEventMask);
}

bool X11EmbedWindow::TakeFocusOut(const XFocusChangeEvent& event)
{
  // Grabs take the keyboard only for a while (a window manager's shortcut); focus moved into our
  // own subwindows or notices about the pointer's window are not a loss either.
  if (!mFocusTaken || event.type != FocusOut || event.window != mWindow || event.serial < mFocusSerial ||
      event.mode == NotifyGrab || event.mode == NotifyUngrab || event.detail == NotifyInferior ||
      event.detail == NotifyPointer)
    return false;
  mFocusTaken = false;
  X11ErrorTrap trap(mDisplay);
  XSelectInput(mDisplay, mWindow, kEventMask);
  return true;
}

void X11EmbedWindow::ReturnKeyboardFocus()
{
  if (!IsOpen() || !mFocusTaken)
    return;
  mFocusTaken = false;
  X11ErrorTrap trap(mDisplay);
  XSelectInput(mDisplay, mWindow, kEventMask);
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(mDisplay, &focus, &revert);
  if (focus != mWindow)
    return; // someone else took it meanwhile: theirs to keep
  auto shows = [&](::Window w) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(mDisplay, w, &attributes) && attributes.map_state == IsViewable;
  };
  // The parent is where the host's own key handling starts when the previous window is gone.
  ::Window to = PointerRoot;
  if (mPreviousFocus == None || mPreviousFocus == PointerRoot)
    to = mPreviousFocus;
  else if (shows(mPreviousFocus))
    to = mPreviousFocus;
  else if (shows(mParent))
    to = mParent;
  XSetInputFocus(mDisplay, to, mPreviousRevert, CurrentTime);
}

bool X11EmbedWindow::Hosts(::Window child)
{
  if (!IsOpen() || child == 0 || std::find(mHosted.begin(), mHosted.end(), child) == mHosted.end())
    return false;
  X11ErrorTrap trap(mDisplay);
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  const bool ok = XQueryTree(mDisplay, child, &root, &parent, &children, &count) != 0;
  if (children != nullptr)
    XFree(children);
  if (trap.Errors() == 0 && ok && parent == mWindow)
    return true;
  // Destroyed, or taken elsewhere by its owner: no longer ours to move.
  mHosted.erase(std::find(mHosted.begin(), mHosted.end(), child));
  return false;
}

void X11EmbedWindow::AttachChild(::Window child, int x, int y, int width, int height)
{
  if (!IsOpen() || child == 0 || child == mWindow)
    return;
  // The protocol carries positions in 16 bits and sizes in 16 bits without sign: beyond them Xlib
  // would cut off the high bits and place the window somewhere else entirely.
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
  const auto size = [](int v) { return static_cast<unsigned>(std::clamp(v, 1, 65535)); };
  X11ErrorTrap trap(mDisplay);
  XReparentWindow(mDisplay, child, mWindow, x, y);
  // A window that is gone, or one that holds ours, is left as it was.
  if (trap.Errors() > 0)
    return;
  XMoveResizeWindow(mDisplay, child, x, y, size(width), size(height));
  XMapWindow(mDisplay, child);
  if (trap.Errors() == 0 && std::find(mHosted.begin(), mHosted.end(), child) == mHosted.end())
    mHosted.push_back(child);
}

void X11EmbedWindow::HideChild(::Window child, bool hide)
{
  if (!Hosts(child))
    return;
  X11ErrorTrap trap(mDisplay);
  if (hide)
    XUnmapWindow(mDisplay, child);
  else
    XMapWindow(mDisplay, child);
}

void X11EmbedWindow::RemoveChild(::Window child)
{
  if (!Hosts(child))
    return;
  GiveBackToRoot(child);
  mHosted.erase(std::find(mHosted.begin(), mHosted.end(), child));
}

void X11EmbedWindow::GiveBackToRoot(::Window child)
{
  X11ErrorTrap trap(mDisplay);
  XUnmapWindow(mDisplay, child);
  XReparentWindow(mDisplay, child, DefaultRootWindow(mDisplay), 0, 0);
}

void X11EmbedWindow::Close()
{
  if (mDisplay == nullptr)
    return;
  ReturnKeyboardFocus();
  // Destroying our window would destroy what it hosts with it.
  for (::Window child : std::vector<::Window>(mHosted))
    if (Hosts(child))
      GiveBackToRoot(child);
  mHosted.clear();
  {
    // The host may have destroyed the parent, and with it our window, before telling us.
    X11ErrorTrap trap(mDisplay);
    if (mContext != nullptr)
    {
      // Released before any window goes: the driver lets go of its drawables then, asking the
      // server about them while they still exist.
      if (mOuterGL)
        mOuterGL.reset(); // what was current before ours comes back
      else if (glXGetCurrentContext() == mContext)
        glXMakeCurrent(mDisplay, None, nullptr);
      glXDestroyContext(mDisplay, mContext);
    }
    if (mWindow != 0 && !mWindowGone)
      XDestroyWindow(mDisplay, mWindow);
    if (mStandIn != 0)
      XDestroyWindow(mDisplay, mStandIn);
    if (mColormap != 0)
      XFreeColormap(mDisplay, mColormap);
  }
  XCloseDisplay(mDisplay);
  mDisplay = nullptr;
  mContext = nullptr;
  mConfig = nullptr;
  mWindow = 0;
  mStandIn = 0;
  mWindowGone = false;
  mColormap = 0;
  mParent = 0;
  mRoot = 0;
  mGLVersion = 0;
  mFocusTaken = false;
}

int X11EmbedWindow::ConnectionFD() const { return mDisplay ? ConnectionNumber(mDisplay) : -1; }

void X11EmbedWindow::Resize(int width, int height)
{
  if (!IsOpen())
    return;
  mWidth = std::max(width, 1);
  mHeight = std::max(height, 1);
  X11ErrorTrap trap(mDisplay);
  XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight));
}

X11EmbedWindow::Configured X11EmbedWindow::TakeConfigure(const XConfigureEvent& event)
{
  Configured configured;
  if (event.window != mWindow)
    return configured;
  configured.resized = event.width != mShownWidth || event.height != mShownHeight;
  mShownWidth = event.width;
  mShownHeight = event.height;
  configured.unasked = event.width != mWidth || event.height != mHeight;
  mWidth = event.width;
  mHeight = event.height;
  return configured;
}

bool X11EmbedWindow::ActivateGLContext()
{
  if (mContext == nullptr)
    return false;
  if (!mOuterGL)
    mOuterGL.emplace(mDisplay, mContext);
  if (mWindowGone)
    return ActivateOnStandIn();
  return glXMakeCurrent(mDisplay, mWindow, mContext);
}

bool X11EmbedWindow::ActivateOnStandIn()
{
  X11ErrorTrap trap(mDisplay);
  if (mStandIn == 0 && mConfig != nullptr)
  {
    // Unmapped, so nobody sees it; the same visual as our window, so our context can draw on it.
    if (XVisualInfo* visual = glXGetVisualFromFBConfig(mDisplay, mConfig))
    {
      XSetWindowAttributes set{};
      set.colormap = mColormap;
      set.border_pixel = 0;
      mStandIn = XCreateWindow(mDisplay, mRoot, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                               CWColormap | CWBorderPixel, &set);
      XFree(visual);
    }
    if (trap.Errors() > 0)
      mStandIn = 0;
  }
  if (mStandIn != 0 && glXMakeCurrent(mDisplay, mStandIn, mContext) && trap.Errors() == 0 &&
      glXGetCurrentContext() == mContext)
    return true;
  // Whatever a failed switch left current must not receive our teardown's GL calls.
  glXMakeCurrent(mDisplay, None, nullptr);
  return false;
}

bool X11EmbedWindow::CheckWindowExists()
{
  if (!IsOpen())
    return false;
  if (!mWindowGone)
  {
    X11ErrorTrap trap(mDisplay);
    XWindowAttributes attributes{};
    mWindowGone = !XGetWindowAttributes(mDisplay, mWindow, &attributes) || trap.Errors() > 0;
  }
  return !mWindowGone;
}

void X11EmbedWindow::DeactivateGLContext()
{
  // Releasing a context whose window is gone makes the driver ask the server about that window.
  std::optional<X11ErrorTrap> trap;
  if (mWindowGone && mDisplay != nullptr)
    trap.emplace(mDisplay);
  if (mOuterGL)
    mOuterGL.reset();
  else if (mDisplay != nullptr && mContext != nullptr && glXGetCurrentContext() == mContext)
    glXMakeCurrent(mDisplay, None, nullptr);
}

void X11EmbedWindow::SwapBuffers()
{
  if (mContext != nullptr && !mWindowGone)
    glXSwapBuffers(mDisplay, mWindow);
}

bool X11EmbedWindow::PresentRegion(int x, int y, int w, int h)
{
  if (mContext == nullptr || mCopySubBuffer == nullptr)
    return false;
  if (mWindowGone)
    return true; // nothing left to show it on
  mCopySubBuffer(mDisplay, mWindow, x, y, w, h);
  return true;
}

} // namespace plugkit::gfx
