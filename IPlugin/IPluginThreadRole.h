// A cheap check that an operation runs on the thread its declaration names.
#pragma once

namespace plugkit {

// Marks the calling thread as the audio thread while the scope lives; the host binding opens one
// around each process call, tests open one where they play the audio thread. Scopes nest.
class AudioThreadScope
{
public:
  AudioThreadScope();
  ~AudioThreadScope();
  AudioThreadScope(const AudioThreadScope&) = delete;
  AudioThreadScope& operator=(const AudioThreadScope&) = delete;

private:
  bool mWasAudioThread;
};

// Any thread: whether the calling thread is inside an AudioThreadScope.
bool IsAudioThread();

// Called with the offending operation's name when a thread-role check fails. The default aborts in
// builds without NDEBUG and does nothing otherwise; tests may install a recorder.
using ThreadRoleViolationHandler = void (*)(const char* operation);
// Returns the previous handler; nullptr restores the default.
ThreadRoleViolationHandler SetThreadRoleViolationHandler(ThreadRoleViolationHandler handler);
void ReportThreadRoleViolation(const char* operation);

} // namespace plugkit

// Set-up and activation: any thread (a host may set the plug-in up from a thread of its own), but
// never from inside a block. Checks that the calling thread is not in a process call.
#define PLUGKIT_ASSERT_NOT_IN_BLOCK()                                                                                  \
  do                                                                                                                   \
  {                                                                                                                    \
    if (::plugkit::IsAudioThread())                                                                                    \
      ::plugkit::ReportThreadRoleViolation(__func__);                                                                  \
  } while (0)

// Main-thread work: what a check can tell of it is that the calling thread is not in a process call.
#define PLUGKIT_ASSERT_MAIN_THREAD() PLUGKIT_ASSERT_NOT_IN_BLOCK()

#define PLUGKIT_ASSERT_AUDIO_THREAD()                                                                                  \
  do                                                                                                                   \
  {                                                                                                                    \
    if (!::plugkit::IsAudioThread())                                                                                   \
      ::plugkit::ReportThreadRoleViolation(__func__);                                                                  \
  } while (0)
