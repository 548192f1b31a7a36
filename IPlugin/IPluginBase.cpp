/*
 * Holds a plug-in's parameters and a fixed row of preset slots, and moves their values between
 * memory, byte chunks and program files. State is each parameter's value in index order, read back
 * by UnserializeParams, which always ends with a preset-recall reset. A preset slot stores such a
 * chunk: RestorePreset either replays it or, for a slot never filled, captures the current state
 * into it. Program files carry either a framework state chunk or one normalized float per
 * parameter, and every successful load ends with OnRestoreState and a host notice.
 */
#include "IPlugin/IPluginBase.h"

#include <algorithm>
#include <cstring>

#include "IPlugin/IPluginFXPFormat.h"
#include "IPlugin/IPluginFiles.h"
#include "IPlugin/IPluginThreadRole.h"

namespace plugkit {

using namespace fxp;

namespace {

// Where a program file's data starts: after the chunk's size field, and after "tffp" and the version word.
constexpr int kChunkDataPos = 60;
constexpr int kStateAfterTffpPos = 68;
// Five big-endian words, 5 × 4 = 20 bytes, reach through the ID at offset 16, the last field read
// before the full header check.
constexpr int kMinFileSize = 20;

// Fields go in the order LoadStateFromFXP reads them back; the name is cut to kProgramNameSize - 1
// characters and zero-padded, so the field keeps its width and ends in a NUL.
void PutHeader(IByteChunk& image, int32_t byteSize, int32_t variant, int32_t fxID, int32_t fxVersion, int32_t numParams,
               const char* prgName)
{
  PutBE32(image, kMagicCcnK);
  PutBE32(image, byteSize);
  PutBE32(image, variant);
  PutBE32(image, kProgramVersion);
  PutBE32(image, fxID);
  PutBE32(image, fxVersion);
  PutBE32(image, numParams);
  char name[kProgramNameSize] = {};
  std::strncpy(name, prgName, kProgramNameSize - 1);
  image.PutBytes(name, kProgramNameSize);
}

} // namespace

// A negative preset count gives no slots at all.
IPluginBase::IPluginBase(const Config& config)
  : mPresets(static_cast<size_t>(std::max(config.nPresets, 0)))
  , mStateChunks(config.stateChunks)
  , mUniqueID(config.uniqueId)
  , mVersion(config.version)
{
  CreateParams(config.nParams);
}

IPluginBase::~IPluginBase() = default;

void IPluginBase::InformHostOfParameterDetailsChange() {}

int IPluginBase::InformHostOfParameterValuesChange() { return 0; }

bool IPluginBase::SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }

int IPluginBase::UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }

bool IPluginBase::SerializeVST3CtrlrState(IByteChunk&) const { return true; }

int IPluginBase::UnserializeVST3CtrlrState(const IByteChunk&, int startPos) { return startPos; }

void IPluginBase::InformHostOfPresetChange() {}

void IPluginBase::OnPresetsModified() {}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  bool ok = true;
  for (int i = 0; i < NParams(); ++i)
    ok = chunk.Put(GetParam(i)->Value()) > 0 && ok;
  return ok;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  int pos = startPos;
  // With no parameters or a negative start nothing is read and startPos comes back unchanged, yet
  // the reset below still runs.
  if (NParams() > 0 && startPos >= 0)
  {
    for (int i = 0; i < NParams(); ++i)
    {
      double value = 0.0;
      pos = chunk.Get(value, pos);
      // A short chunk stops here: earlier parameters keep their new values, later ones their old,
      // and the negative position is returned.
      if (pos < 0)
        break;
      GetParam(i)->Set(value);
    }
  }
  OnParamReset(EParamSource::kPresetRecall);
  return pos;
}

void IPluginBase::MakePresetFromChunk(const char* name, const IByteChunk& chunk)
{
  // Fills the first unused slot; when every slot is used, the chunk is dropped without a result to
  // show it.
  for (IPreset& preset : mPresets)
  {
    if (preset.mInitialized)
      continue;
    preset.mInitialized = true;
    preset.mName.assign(name ? name : "", 0, IPreset::kMaxNameLength);
    preset.mChunk.PutChunk(chunk);
    return;
  }
}

bool IPluginBase::RestorePreset(int idx)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (idx < 0 || idx >= NPresets())
    return false;

  IPreset& preset = mPresets[idx];
  // A never-filled slot is not restored from: the current state is stored into it instead, so
  // choosing it keeps what is heard.
  if (!preset.mInitialized)
  {
    // With two names already holding the text, the new slot is named "user preset 3".
    const auto nUserPresets = std::count_if(mPresets.begin(), mPresets.end(), [](const IPreset& p) {
      return p.mName.find("user preset") != std::string::npos;
    });
    IByteChunk state;
    if (!SerializeState(state))
      return false; // the slot stays fresh rather than holding a partial state
    preset.mInitialized = true;
    preset.mName = "user preset " + std::to_string(nUserPresets + 1);
    preset.mName.resize(std::min<size_t>(preset.mName.size(), IPreset::kMaxNameLength));
    preset.mChunk.Clear();
    preset.mChunk.PutChunk(state);
  }
  else if (UnserializeState(preset.mChunk, 0) < 1)
    return false;

  mCurrentPresetIdx = idx;
  OnPresetsModified();
  OnRestoreState();
  return true;
}

const char* IPluginBase::GetPresetName(int idx) const
{
  const IPreset* preset = GetPreset(idx);
  return preset ? preset->mName.c_str() : "";
}

const IPreset* IPluginBase::GetPreset(int idx) const { return idx >= 0 && idx < NPresets() ? &mPresets[idx] : nullptr; }

int32_t IPluginBase::GetPluginVersion(bool decimal) const
{
  if (!decimal)
    return mVersion;
  // Packed 0x00010203 gives 1 × 10000 + 2 × 100 + 3 = 10203.
  const int major = (mVersion >> 16) & 0xFFFF;
  const int minor = (mVersion >> 8) & 0xFF;
  const int patch = mVersion & 0xFF;
  return major * 10000 + minor * 100 + patch;
}

bool IPluginBase::SavePresetAsFXP(const char* path) const
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!path || !*path)
    return false;

  IByteChunk image;
  if (mStateChunks)
  {
    IByteChunk inner;
    PutBE32(inner, kMagicTffp);
    inner.Put(kFrameworkVersionWord);
    if (!SerializeState(inner))
      return false;
    // The header's size counts the inner chunk plus the kChunkDataPos bytes before it; the chunk's
    // own length follows the header.
    PutHeader(image, inner.Size() + kChunkDataPos, kMagicFPCh, mUniqueID, GetPluginVersion(true), NParams(),
              GetPresetName(mCurrentPresetIdx));
    PutBE32(image, inner.Size());
    image.PutChunk(inner);
    // A mismatch means a field was not written in full, so nothing is saved.
    if (image.Size() != inner.Size() + kChunkDataPos)
      return false;
  }
  else
  {
    PutHeader(image, 0, kMagicFxCk, mUniqueID, GetPluginVersion(true), NParams(), GetPresetName(mCurrentPresetIdx));
    for (int i = 0; i < NParams(); ++i)
      PutBEFloat(image, static_cast<float>(GetParam(i)->GetNormalized()));
    if (image.Size() != kProgramHeaderSize + 4 * NParams())
      return false;
  }
  return WriteFileAtomic(path, image) == EFileResult::kOk;
}

bool IPluginBase::LoadStateFromFXP(const char* path)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!path || !*path)
    return false;
  IByteChunk file;
  if (ReadFileCapped(path, kMaxPresetFileBytes, file) != EFileResult::kOk || file.Size() < kMinFileSize)
    return false;

  const int32_t magic = GetBE32(file, 0);
  const int32_t variant = GetBE32(file, 8);
  const int32_t version = GetBE32(file, 12);
  const int32_t fxID = GetBE32(file, 16);
  if (magic != kMagicCcnK || version != kProgramVersion || fxID != mUniqueID)
    return false;
  // Too short for the whole header: nothing after it can be read.
  if (file.Size() < kProgramHeaderSize)
    return false;

  // A chunk file reaching a plug-in without state chunks falls to the final else and is refused.
  if (variant == kMagicFPCh && mStateChunks)
  {
    int statePos = -1;
    // With the "tffp" marker the state follows it and the version word; without it the state
    // starts at kChunkDataPos.
    const bool hasTffp = FitsAt(file, kChunkDataPos, 4) && GetBE32(file, kChunkDataPos) == kMagicTffp;
    if (hasTffp && file.Size() >= kStateAfterTffpPos)
      statePos = kStateAfterTffpPos;
    else if (!hasTffp && file.Size() >= kChunkDataPos)
      statePos = kChunkDataPos;
    if (statePos < 0 || UnserializeState(file, statePos) < 1)
      return false;
  }
  else if (variant == kMagicFxCk)
  {
    int pos = kProgramHeaderSize;
    // Only whole floats the file holds are read: missing trailing parameters keep their values,
    // and out-of-range values are clamped to 0..1.
    for (int i = 0; i < NParams() && FitsAt(file, pos, 4); ++i, pos += 4)
      GetParam(i)->SetNormalized(std::clamp<double>(GetBEFloat(file, pos), 0.0, 1.0));
    // The values reach the plug-in's change handlers as a state chunk's do.
    OnParamReset(EParamSource::kPresetRecall);
  }
  else
    return false;

  OnRestoreState();
  InformHostOfPresetChange();
  return true;
}

} // namespace plugkit
