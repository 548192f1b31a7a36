/*
 * Drives one test plug-in's editor the way a VST3 host does, under an X11 parent window. The
 * constructor initializes the plug-in against the test host and installs its component handler.
 * open() then creates the view, gives it the host frame, sets the content scale if needed and
 * attaches it to the parent. close() takes the view down again, and the destructor closes before
 * terminating and releasing the plug-in. The free functions read back what the X server shows of a
 * window and write it as a PNG.
 */
#include "tests/editor_view/view_session.h"

#include <X11/Xutil.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace vemlor::viewtest {

using namespace Steinberg;

// The members are built in declaration order, so the host and parent exist before the plug-in is
// initialized against them.
ViewSession::ViewSession(float drawScale, bool offerRunLoopOnContext, int parentWidth, int parentHeight)
  : host(offerRunLoopOnContext)
  , parent(parentWidth, parentHeight)
  , plug(new KnobPlugin(drawScale))
{
  // Failure is only recorded; tests check initialized, and construction still completes.
  initialized = plug->initialize(&host.application()) == kResultOk;
  plug->setComponentHandler(&host.handler());
}

ViewSession::~ViewSession()
{
  // The view must be removed before the plug-in is terminated, and the component handler is
  // detached before terminate, so the plug-in makes no further calls into it.
  close();
  plug->setComponentHandler(nullptr);
  plug->terminate();
  plug->release();
}

bool ViewSession::open(float screenScale)
{
  // The scale is stored first so that reopenView, which a host habit can trigger inside a call,
  // opens at the same scale.
  mScreenScale = screenScale;
  view = plug->createView(Vst::ViewType::kEditor);
  // The frame is set before attached, as a host does, and a missing view or a refused frame stops
  // the opening.
  if (!view || view->setFrame(&host.frameForView()) != kResultTrue)
    return false;
  // At scale 1 the content-scale interface is never queried, so views without it still open.
  if (screenScale != 1.f)
  {
    IPlugViewContentScaleSupport* scaling = nullptr;
    if (view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)) != kResultOk)
      return false;
    const bool ok = scaling->setContentScaleFactor(screenScale) == kResultOk;
    // The reference from queryInterface is released whether or not the scale was accepted.
    scaling->release();
    if (!ok)
      return false;
  }
  return view->attached(parent.parent(), kPlatformTypeX11EmbedWindowID) == kResultOk;
}

bool ViewSession::close()
{
  // With no view open this is a no-op that reports success, so closing twice is harmless.
  if (!view)
    return true;
  const bool removed = view->removed() == kResultOk;
  // The frame is cleared and the host's reference dropped even when removed() failed; only the
  // result of removed() is returned.
  view->setFrame(nullptr);
  view->release();
  view = nullptr;
  return removed;
}

bool ViewSession::pumpUntil(const std::function<bool()>& done, int deadlineMs)
{
  // With no editor open there is no editor connection to watch, so -1 is passed in its place
  // alongside the parent display's connection.
  const int fd = ui() ? ui()->EditorWindow().Window().ConnectionFD() : -1;
  return x11test::PumpUntil(host, done, {fd, ConnectionNumber(parent.display())}, deadlineMs);
}

bool ViewSession::waitForFirstFrame()
{
  return pumpUntil([&] {
    const auto children = parent.children();
    // The first child of the parent stands for the editor window; the editor must have drawn a
    // frame and that window must be mapped.
    return ui() && ui()->NFramesDrawn() > 0 && !children.empty() && children.front().mapped;
  });
}

::Window ViewSession::childWindow() const { return ui() ? ui()->EditorWindow().Window().GetWindow() : 0; }

bool ViewSession::screenshot(const std::string& name) const
{
  return Screenshot(parent.display(), childWindow(), name);
}

bool Capture(Display* d, ::Window child, std::vector<unsigned char>& rgb, int& width, int& height)
{
  if (!child)
    return false;
  XWindowAttributes attributes{};
  XWindowAttributes rootAttributes{};
  ::Window root = DefaultRootWindow(d), unused = 0;
  int x = 0, y = 0;
  if (!XGetWindowAttributes(d, child, &attributes) || !XGetWindowAttributes(d, root, &rootAttributes) ||
      !XTranslateCoordinates(d, child, root, 0, 0, &x, &y, &unused))
    return false;
  // What the screen shows of the window: a window wider than the screen is cut at its edge.
  width = std::min(attributes.width, rootAttributes.width - x);
  // Clipping example: a 940 px wide window at x 1000 on a 1920 px root gives a width of 920.
  height = std::min(attributes.height, rootAttributes.height - y);
  // A window starting off screen, or with nothing of it visible, cannot be captured.
  if (x < 0 || y < 0 || width <= 0 || height <= 0)
    return false;
  XImage* image =
    XGetImage(d, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image)
    return false;
  // Three bytes per pixel, rows top to bottom, with no padding between rows.
  rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  size_t i = 0;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
    {
      const unsigned long pixel = XGetPixel(image, col, row);
      // Each channel is masked out of the pixel; red is shifted down by 16 bits and green by 8.
      rgb[i++] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
      rgb[i++] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
      rgb[i++] = static_cast<unsigned char>(pixel & image->blue_mask);
    }
  XDestroyImage(image);
  return true;
}

bool WritePNG(const std::vector<unsigned char>& rgb, int width, int height, const std::string& name)
{
  // The artifacts folder is created on demand, and the name becomes the file name with .png added.
  std::filesystem::create_directories(VEMLOR_TEST_ARTIFACTS);
  const std::string path = std::string(VEMLOR_TEST_ARTIFACTS) + "/" + name + ".png";
  // The row stride is width times 3, matching the tightly packed buffer that Capture fills.
  return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

bool Screenshot(Display* d, ::Window child, const std::string& name)
{
  std::vector<unsigned char> rgb;
  int width = 0, height = 0;
  // Nothing is written when the capture fails.
  return Capture(d, child, rgb, width, height) && WritePNG(rgb, width, height, name);
}

} // namespace vemlor::viewtest
