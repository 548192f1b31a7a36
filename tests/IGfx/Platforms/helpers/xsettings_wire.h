// What a settings manager puts on the wire, for the settings tests and their helper client: the
// settings property's bytes and the MANAGER announcement.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xsettings_wire {

// The property's bytes, in either byte order.
class SettingsBytes
{
public:
  explicit SettingsBytes(bool msb = false)
    : mMsb(msb)
  {}

  SettingsBytes& Integer(const std::string& name, int32_t value)
  {
    Head(0, name);
    Number(4, static_cast<uint32_t>(value));
    return *this;
  }
  SettingsBytes& String(const std::string& name, const std::string& value)
  {
    Head(1, name);
    Number(4, static_cast<uint32_t>(value.size()));
    Text(value);
    return *this;
  }
  SettingsBytes& Color(const std::string& name)
  {
    Head(2, name);
    Number(4, 0xFFFF0000u);
    Number(4, 0x0000FFFFu);
    return *this;
  }

  // Byte order, serial and count, then the settings.
  std::vector<unsigned char> Bytes() const
  {
    SettingsBytes head(mMsb);
    head.mBody = {static_cast<unsigned char>(mMsb ? 1 : 0), 0, 0, 0};
    head.Number(4, 7);
    head.Number(4, mCount);
    head.mBody.insert(head.mBody.end(), mBody.begin(), mBody.end());
    return head.mBody;
  }

private:
  void Number(size_t width, uint32_t value)
  {
    for (size_t i = 0; i < width; ++i)
      mBody.push_back(static_cast<unsigned char>(value >> (8 * (mMsb ? width - 1 - i : i))));
  }
  void Text(const std::string& s)
  {
    mBody.insert(mBody.end(), s.begin(), s.end());
    mBody.resize(mBody.size() + (4 - s.size() % 4) % 4, 0);
  }
  void Head(unsigned char type, const std::string& name)
  {
    mBody.push_back(type);
    mBody.push_back(0);
    Number(2, static_cast<uint32_t>(name.size()));
    Text(name);
    Number(4, 3); // last change serial
    ++mCount;
  }

  std::vector<unsigned char> mBody;
  bool mMsb;
  uint32_t mCount = 0;
};

// Tells the root window's structure listeners that owner now holds selection.
inline void AnnounceSettingsManager(Display* display, Atom selection, ::Window owner)
{
  const ::Window root = DefaultRootWindow(display);
  XClientMessageEvent announce{};
  announce.type = ClientMessage;
  announce.window = root;
  announce.message_type = XInternAtom(display, "MANAGER", False);
  announce.format = 32;
  announce.data.l[0] = CurrentTime;
  announce.data.l[1] = static_cast<long>(selection);
  announce.data.l[2] = static_cast<long>(owner);
  XSendEvent(display, root, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&announce));
}

} // namespace xsettings_wire
