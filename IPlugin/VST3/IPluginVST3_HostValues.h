// What the host knows of each framework parameter: the normalised value it last set, or last heard
// through an edit or a re-read it was asked for. A host is asked to re-read values only for news,
// never for values it wrote itself, whichever way they came (the controller or a block). Apart from
// that, the value it last read of each, until it writes another or is told of an edit: a host that
// writes back what it read changes nothing, even when the value in use moved meanwhile (an idle tick
// of the morph field between its reads and the block that carries its writes).
#pragma once

#include <atomic>
#include <memory>

namespace plugkit {

// A normalised value from the host as a 0..1 fraction: NaN counts as 0, anything else is clamped.
inline double HostUnitValue(double value) { return value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0; }

// Whether a normalised value from the host is the one in use, as hosts keep values: many keep a float
// copy, so a host writing back what it read may send only that float of it.
inline bool SameForHost(double hostValue, double inUse)
{
  return static_cast<float>(hostValue) == static_cast<float>(inUse);
}

class IPluginVST3HostValues
{
public:
  // Main thread; every value unknown until the first Heard.
  explicit IPluginVST3HostValues(int nParams)
    : mValues(std::make_unique<std::atomic<double>[]>(static_cast<size_t>(nParams > 0 ? nParams : 0)))
    , mCount(nParams > 0 ? nParams : 0)
    , mRead(std::make_unique<std::atomic<double>[]>(static_cast<size_t>(mCount)))
  {
    for (int i = 0; i < mCount; ++i)
    {
      mValues[static_cast<size_t>(i)].store(kUnknown, std::memory_order_relaxed);
      mRead[static_cast<size_t>(i)].store(kUnknown, std::memory_order_relaxed);
    }
  }

  // Any thread, allocation-free: the host holds this value now.
  void Heard(int idx, double normalized)
  {
    if (idx >= 0 && idx < mCount)
      mValues[static_cast<size_t>(idx)].store(normalized, std::memory_order_relaxed);
  }

  // Main thread: true when the host has not heard this value; from now on it counts as heard.
  bool TakeNews(int idx, double normalized)
  {
    if (idx < 0 || idx >= mCount)
      return false;
    return mValues[static_cast<size_t>(idx)].exchange(normalized, std::memory_order_relaxed) != normalized;
  }

  // Any thread, allocation-free: the host read this value (getParamNormalized).
  void Read(int idx, double normalized)
  {
    if (idx >= 0 && idx < mCount)
      mRead[static_cast<size_t>(idx)].store(normalized, std::memory_order_relaxed);
  }
  // Any thread, allocation-free: the host wrote another value than it read, or was told of an edit.
  void ForgetRead(int idx) { Read(idx, kUnknown); }
  // Any thread, allocation-free: whether a value from the host is the one it last read.
  bool WritesBackRead(int idx, double hostValue) const
  {
    if (idx < 0 || idx >= mCount)
      return false;
    const double read = mRead[static_cast<size_t>(idx)].load(std::memory_order_relaxed);
    return read != kUnknown && SameForHost(hostValue, read);
  }

private:
  // No normalised value is negative: the first TakeNews of a parameter is always news.
  static constexpr double kUnknown = -1.0;

  std::unique_ptr<std::atomic<double>[]> mValues;
  int mCount;
  std::unique_ptr<std::atomic<double>[]> mRead;
};

} // namespace plugkit
