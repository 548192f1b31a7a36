#include "IGfx/Platforms/X11/X11ErrorTrap.h"

// XESetWireToError: the per-connection hook that can drop an error before the process's handler.
#include <X11/Xlibint.h>

namespace plugkit::gfx {

namespace {

X11ErrorTrap* sInnermost = nullptr;
long sTotalErrors = 0;
long sStrayErrors = 0;
XErrorHandler sOutsideHandler = nullptr; // the handler in place before the outermost trap

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display)
  : mDisplay(display)
  , mPrevious(nullptr)
  , mOuter(sInnermost)
{
  // Errors of requests sent before the trap belong to whoever sent them.
  XSync(mDisplay, False);
  mPrevious = XSetErrorHandler(&X11ErrorTrap::Handle);
  if (mOuter == nullptr)
    sOutsideHandler = mPrevious;
  sInnermost = this;
}

X11ErrorTrap::~X11ErrorTrap()
{
  XSync(mDisplay, False);
  sInnermost = mOuter;
  XSetErrorHandler(mPrevious);
}

int X11ErrorTrap::Errors()
{
  XSync(mDisplay, False);
  return mErrors;
}

long X11ErrorTrap::TotalErrors() { return sTotalErrors; }

long X11ErrorTrap::StrayErrors() { return sStrayErrors; }

struct ConfinedErrors
{
  // Returning False tells Xlib to drop the error: the process's handler never sees it.
  static Bool Keep(Display* display, XErrorEvent* event, xError*)
  {
    if (!X11ErrorTrap::Record(display, event->error_code))
    {
      ++sTotalErrors;
      ++sStrayErrors;
    }
    return False;
  }
};

void X11ErrorTrap::Confine(Display* display)
{
  if (display == nullptr)
    return;
  // Every code, core and extension alike (GLX reports its own through the same path).
  for (int code = 1; code < 256; ++code)
    XESetWireToError(display, code, &ConfinedErrors::Keep);
}

bool X11ErrorTrap::Record(Display* display, unsigned char code)
{
  for (X11ErrorTrap* trap = sInnermost; trap != nullptr; trap = trap->mOuter)
  {
    if (trap->mDisplay == display)
    {
      ++trap->mErrors;
      trap->mLastCode = code;
      ++sTotalErrors;
      return true;
    }
  }
  return false;
}

int X11ErrorTrap::Handle(Display* display, XErrorEvent* event)
{
  if (Record(display, event->error_code))
    return 0;
  return sOutsideHandler ? sOutsideHandler(display, event) : 0;
}

} // namespace plugkit::gfx
