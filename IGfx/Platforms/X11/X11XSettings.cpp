#include "IGfx/Platforms/X11/X11XSettings.h"

#include <string>

#include "IGfx/Platforms/X11/X11ErrorTrap.h"

namespace plugkit::gfx {

namespace {

// Largest property read: the settings of a desktop take a few kilobytes.
constexpr long kMaxPropertyLongs = 64 * 1024 / 4;

// Reads the property's numbers in the byte order it declares, never past its end.
class SettingsReader
{
public:
  SettingsReader(const unsigned char* data, size_t size)
    : mData(data)
    , mSize(data ? size : 0)
  {}

  void SetMostSignificantFirst(bool msb) { mMsb = msb; }
  bool AtEnd() const { return mPos == mSize; }

  bool Skip(size_t n)
  {
    if (n > mSize - mPos)
      return false;
    mPos += n;
    return true;
  }
  // Skips what pads n bytes to a multiple of four.
  bool SkipPadding(size_t n) { return Skip((4 - n % 4) % 4); }
  bool Bytes(size_t n, std::string_view& out)
  {
    if (n > mSize - mPos)
      return false;
    out = std::string_view(reinterpret_cast<const char*>(mData + mPos), n);
    mPos += n;
    return true;
  }
  bool Number(size_t width, uint32_t& out)
  {
    if (width > mSize - mPos)
      return false;
    out = 0;
    for (size_t i = 0; i < width; ++i)
    {
      const uint32_t byte = mData[mPos + (mMsb ? i : width - 1 - i)];
      out = (out << 8) | byte;
    }
    mPos += width;
    return true;
  }

private:
  const unsigned char* mData;
  size_t mSize;
  size_t mPos = 0;
  bool mMsb = false;
};

enum SettingType : uint32_t
{
  kInteger = 0,
  kString = 1,
  kColor = 2,
};

} // namespace

std::optional<int32_t> FindXSettingsInteger(const unsigned char* data, size_t size, std::string_view name)
{
  SettingsReader in(data, size);
  uint32_t order = 0, serial = 0, count = 0;
  if (!in.Number(1, order) || (order != LSBFirst && order != MSBFirst))
    return std::nullopt;
  in.SetMostSignificantFirst(order == MSBFirst);
  if (!in.Skip(3) || !in.Number(4, serial) || !in.Number(4, count))
    return std::nullopt;
  // The count is only a bound: the bytes end the list as well.
  for (uint32_t i = 0; i < count && !in.AtEnd(); ++i)
  {
    uint32_t type = 0, nameLength = 0, changed = 0;
    std::string_view settingName;
    if (!in.Number(1, type) || !in.Skip(1) || !in.Number(2, nameLength) || !in.Bytes(nameLength, settingName) ||
        !in.SkipPadding(nameLength) || !in.Number(4, changed))
      return std::nullopt;
    switch (type)
    {
    case kInteger:
    {
      uint32_t value = 0;
      if (!in.Number(4, value))
        return std::nullopt;
      if (settingName == name)
        return static_cast<int32_t>(value);
      break;
    }
    case kString:
    {
      uint32_t length = 0;
      if (!in.Number(4, length) || !in.Skip(length) || !in.SkipPadding(length))
        return std::nullopt;
      if (settingName == name)
        return std::nullopt;
      break;
    }
    case kColor:
      if (!in.Skip(8) || settingName == name)
        return std::nullopt;
      break;
    default: return std::nullopt; // an unknown type has no known size: nothing after it can be read
    }
  }
  return std::nullopt;
}

void X11XSettings::Attach(Display* display, int screen)
{
  Detach();
  mDisplay = display;
  mRoot = RootWindow(display, screen);
  const std::string selection = "_XSETTINGS_S" + std::to_string(screen);
  mSelection = XInternAtom(display, selection.c_str(), False);
  mSettings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  mManager = XInternAtom(display, "MANAGER", False);
  {
    // A manager that starts later announces itself to the root window's structure listeners.
    X11ErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, mRoot, &attributes))
      XSelectInput(display, mRoot, attributes.your_event_mask | StructureNotifyMask);
  }
  FollowManager();
}

void X11XSettings::Detach()
{
  if (mDisplay != nullptr)
    Unwatch();
  mDisplay = nullptr;
  mRoot = mOwner = mSeenOwner = 0;
  mOwnerMayHaveChanged = mSettingsChanged = false;
  mDoubleClickMs = ClickCounter::kDefaultDoubleClickMs;
}

void X11XSettings::Update()
{
  if (mDisplay == nullptr)
    return;
  if (mOwnerMayHaveChanged)
  {
    mOwnerMayHaveChanged = false;
    const ::Window before = mOwner;
    FollowManager();
    if (mOwner != before) // the new owner's settings were just read
      mSettingsChanged = false;
  }
  if (mSettingsChanged)
  {
    mSettingsChanged = false;
    Read();
  }
}

void X11XSettings::FollowManager()
{
  ++mCounts.ownerQueries;
  // No error is possible here: the atom is ours and the request names no window.
  const ::Window owner = XGetSelectionOwner(mDisplay, mSelection);
  if (owner == mSeenOwner)
    return;
  mSeenOwner = owner;
  Unwatch();
  if (owner != 0 && owner != mRoot && Watch(owner))
    mOwner = owner;
  Read();
}

bool X11XSettings::Watch(::Window owner)
{
  X11ErrorTrap trap(mDisplay);
  XWindowAttributes attributes{};
  // A manager that ended meanwhile fails here and is as good as none. A mask this connection
  // already holds belongs to the editor: it is not ours to replace.
  if (!XGetWindowAttributes(mDisplay, owner, &attributes) || attributes.your_event_mask != 0)
    return false;
  XSelectInput(mDisplay, owner, StructureNotifyMask | PropertyChangeMask);
  return trap.Errors() == 0;
}

void X11XSettings::Unwatch()
{
  if (mOwner == 0)
    return;
  X11ErrorTrap trap(mDisplay); // the window may be gone
  XSelectInput(mDisplay, mOwner, NoEventMask);
  mOwner = 0;
}

void X11XSettings::Read()
{
  std::optional<int32_t> ms;
  if (mOwner != 0)
  {
    ++mCounts.propertyReads;
    X11ErrorTrap trap(mDisplay);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(mDisplay, mOwner, mSettings, 0, kMaxPropertyLongs, False, mSettings, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr && type == mSettings && format == 8)
      ms = FindXSettingsInteger(data, items, "Net/DoubleClickTime");
    if (data != nullptr)
      XFree(data);
  }
  mDoubleClickMs = ms && *ms > 0 ? static_cast<uint32_t>(*ms) : ClickCounter::kDefaultDoubleClickMs;
}

bool X11XSettings::HandleEvent(const XEvent& event)
{
  if (mDisplay == nullptr)
    return false;
  if (event.type == ClientMessage && event.xclient.window == mRoot)
  {
    if (event.xclient.message_type != mManager || event.xclient.format != 32 ||
        static_cast<Atom>(event.xclient.data.l[1]) != mSelection)
      return false;
    ++mCounts.announcements;
    // The message's owner is only a hint (anyone may send one); the frame asks the server.
    if (static_cast<::Window>(event.xclient.data.l[2]) != mSeenOwner)
      mOwnerMayHaveChanged = true;
    return true;
  }
  if (mOwner == 0 || event.xany.window != mOwner)
    return event.xany.window == mRoot && event.type != ClientMessage;
  if (event.type == PropertyNotify && event.xproperty.atom == mSettings)
    mSettingsChanged = true;
  else if (event.type == DestroyNotify)
  {
    // Back to the default now; the frame follows a manager that already took over.
    mOwner = mSeenOwner = 0;
    mSettingsChanged = false;
    mOwnerMayHaveChanged = true;
    mDoubleClickMs = ClickCounter::kDefaultDoubleClickMs;
  }
  return true;
}

} // namespace plugkit::gfx
