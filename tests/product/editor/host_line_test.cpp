// The about box's last line: the sample rate and buffer size the host set up, shown by the idle tick
// and again in an editor opened later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IGfx/Controls/ITextControl.h"
#include "IPlugin/IPluginThreadRole.h"
#include "tests/product/editor/tabs_session.h"
#include "tests/product/editor/vemlor_editor_fixture.h"

namespace vemlor::ui::test {
namespace {

template <class Session>
std::string HostLine(Session& s)
{
  auto* line = dynamic_cast<plugkit::gfx::ITextControl*>(s.G().GetControlWithTag(kTagHostInfoLast));
  return line ? std::string(line->GetStr()) : std::string("<no line>");
}

template <class Session>
void SetUpAndActivate(Session& s)
{
  Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512, 48000.0};
  ASSERT_EQ(s.plug->setupProcessing(setup), Steinberg::kResultOk);
  ASSERT_EQ(s.plug->setActive(true), Steinberg::kResultOk);
}

// One block of silence, as a host plays it.
template <class Session>
void PlayBlock(Session& s, int frames)
{
  std::vector<double> left(static_cast<size_t>(frames)), right = left;
  double* channels[2] = {left.data(), right.data()};
  plugkit::AudioThreadScope audio;
  s.plug->ProcessBlock(channels, channels, frames);
}

void Reopen(TabsSession& s)
{
  s.input.reset();
  s.pass.reset();
  s.plug->CloseWindow();
  s.Build();
}

TEST(AboutBoxHostLine, ShowsTheHostsRateAndBufferSizeAfterIdleAndAfterReopening)
{
  TabsSession s;
  s.Build();
  EXPECT_EQ(HostLine(s), "no info");
  s.plug->OnIdle();
  EXPECT_EQ(HostLine(s), "no info") << "nothing to show before the host sets up processing";

  SetUpAndActivate(s);
  PlayBlock(s, 512);
  s.plug->OnIdle();
  EXPECT_EQ(HostLine(s), "sr 48000 buf size 512");

  Reopen(s);
  s.plug->OnIdle();
  EXPECT_EQ(HostLine(s), "sr 48000 buf size 512") << "a reopened editor shows what the host reported before";
  s.plug->OnIdle();
  EXPECT_EQ(HostLine(s), "sr 48000 buf size 512");
  s.plug->setActive(false);
}

TEST(AboutBoxHostLine, ASetUpWhileTheEditorIsClosedIsShownWhenItOpens)
{
  TabsSession s;
  SetUpAndActivate(s);
  PlayBlock(s, 512);
  s.plug->OnIdle(); // no editor: the news waits
  s.Build();
  s.plug->OnIdle();
  EXPECT_EQ(HostLine(s), "sr 48000 buf size 512");
  s.plug->setActive(false);
}

TEST(AboutBoxHostLine, ANewSetUpShowsItsRateAtOnceAndTheBlockSizeOfTheBlocksPlayed)
{
  TabsSession s;
  s.Build();
  SetUpAndActivate(s);
  EXPECT_EQ(HostLine(s), "sr 48000 buf size 512") << "activation shows the set-up at once: no block ran yet";
  s.plug->OnIdle();
  EXPECT_EQ(HostLine(s), "sr 48000 buf size 512") << "until a block runs, the largest the host set up";
  PlayBlock(s, 256);
  s.plug->OnIdle();
  EXPECT_EQ(HostLine(s), "sr 48000 buf size 256");
  ASSERT_EQ(s.plug->setActive(false), Steinberg::kResultOk);
  Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 1024, 44100.0};
  ASSERT_EQ(s.plug->setupProcessing(setup), Steinberg::kResultOk);
  ASSERT_EQ(s.plug->setActive(true), Steinberg::kResultOk);
  EXPECT_EQ(HostLine(s), "sr 44100 buf size 256") << "the largest block announced is no block played";
  s.plug->setActive(false);
}

// The layout step that rebuilds the editor for the morph field makes a new about box; the same idle
// tick shows the host's set-up in it again, and before any set-up it says "no info".
TEST(AboutBoxHostLine, ARebuildForTheMorphFieldKeepsTheLine)
{
  VemlorEditorFixture f;
  f.idle();
  EXPECT_EQ(HostLine(f), "no info") << "the first layout step finds nothing the host set up";
  f.setMorph(true);
  EXPECT_EQ(HostLine(f), "no info");

  SetUpAndActivate(f);
  PlayBlock(f, 512);
  f.idle();
  ASSERT_EQ(HostLine(f), "sr 48000 buf size 512");
  for (const bool on : {false, true})
  {
    SCOPED_TRACE(on);
    const int runs = f.layoutRuns;
    f.setMorph(on);
    EXPECT_EQ(f.layoutRuns, runs + 1) << "the editor was built again";
    EXPECT_EQ(HostLine(f), "sr 48000 buf size 512");
  }
  f.plug->setActive(false);
}

} // namespace
} // namespace vemlor::ui::test
