/*
 * Checks the hover help the editor shows. fillParamHelpTexts fills a HelpTexts map of parameter
 * texts, and setButtonHelpTexts sets tooltips on buttons found by tag in a graphics context. Both
 * outputs are written out in index order and compared byte for byte with a golden file. The other
 * tests check that filling twice leaves exactly the filled set, and that tags with no control are
 * passed over. They also check the order in which hoverHelpFor picks a control's text:
 * tooltip-host text, then its own tooltip, then its parameter's text, with a cell's left-out texts
 * put in front.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "product/params/params.h"
#include "product/ui/hover_help_texts.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/gfx_harness/recording_control.h"
#include "utils/ui/CellText.h"
#include "utils/ui/ITooltipHost.h"

namespace vemlor::ui {
namespace {

using plugkit::gfx::IRECT;
using plugkit::gfx::test::EditorSession;
using plugkit::gfx::test::RecordingControl;

// Gives the golden file's heading name for a parameter index; "?" when no row of kParamNames has
// that index, so the index still appears in the output.
const char* paramName(int32_t idx)
{
  for (const auto& row : zarvo::kParamNames)
    if (row.index == idx)
      return row.name;
  return "?";
}

TEST(HoverHelpTexts, EveryTextMatchesTheGoldenFileByteForByte)
{
  HelpTexts texts;
  fillParamHelpTexts(texts);
  EditorSession s;
  // The button tags that receive tooltips; as the absent-button test shows, 1050 is save and 1067
  // is clear.
  for (int tag : {1050, 1051, 1052, 1053, 1067})
    s.G().AttachControl(new RecordingControl(IRECT(0, 0, 10, 10)), tag);
  setButtonHelpTexts(s.G());

  std::ostringstream out;
  // Copying into a std::map sorts the texts by index, so the output does not depend on the order
  // HelpTexts iterates in.
  for (const auto& [idx, text] : std::map<int32_t, std::string>(texts.begin(), texts.end()))
    out << "=== parameter " << idx << " " << paramName(idx) << "\n" << text << "\n";
  for (int tag : {1050, 1051, 1052, 1053, 1067})
    out << "=== button " << tag << "\n" << s.G().GetControlWithTag(tag)->GetTooltip() << "\n";

  // Read in binary mode so line endings are compared exactly as the file stores them.
  std::ifstream file(VEMLOR_HOVER_HELP_GOLDEN, std::ios::binary);
  ASSERT_TRUE(file) << VEMLOR_HOVER_HELP_GOLDEN;
  std::ostringstream golden;
  golden << file.rdbuf();
  EXPECT_EQ(56u, texts.size());
  EXPECT_EQ(golden.str(), out.str());
}

TEST(HoverHelpTexts, RebuildingLeavesOneTextPerIndex)
{
  // Index 70 is one fill never writes, and 11 holds a stale text; after two fills the map still
  // has exactly 56 entries and no 70, so filling replaces the whole set rather than adding to it.
  HelpTexts texts{{70, "stale"}, {11, "old"}};
  fillParamHelpTexts(texts);
  fillParamHelpTexts(texts);
  EXPECT_EQ(56u, texts.size());
  EXPECT_EQ(0u, texts.count(70));
  // A parameter may have no entry at all, and that is correct.
  EXPECT_EQ(0u, texts.count(zarvo::par_main_filter_model)) << "no text for a control that does not need one";
  EXPECT_TRUE(texts.at(zarvo::par_preFlt_A_res).starts_with("pre flt A resonance\n\n"));
  EXPECT_TRUE(texts.at(zarvo::par_preFlt_A_res).ends_with("\nhold shift for precision setting."));
}

TEST(HoverHelpTexts, AbsentButtonsAreSkipped)
{
  EditorSession s;
  // Only save (1050) and clear (1067) exist here; the other button tags find no control, and
  // setButtonHelpTexts must skip them.
  auto* save = new RecordingControl(IRECT(0, 0, 10, 10));
  auto* clear = new RecordingControl(IRECT(0, 0, 10, 10));
  s.G().AttachControl(save, 1050);
  s.G().AttachControl(clear, 1067);
  setButtonHelpTexts(s.G());
  EXPECT_STREQ("clear cc map", clear->GetTooltip());
  EXPECT_TRUE(std::string(save->GetTooltip()).starts_with("save cc map to file"));
}

// A control offering help for one part of itself.
class HostControl : public RecordingControl, public zarvo::ui::ITooltipHost
{
public:
  using RecordingControl::RecordingControl;
  const char* hoveredTooltip() const override { return text; }
  // A fixed rectangle distinct from the control's own, so a test can tell that the anchor came
  // from the hovered part.
  IRECT hoveredTooltipRect() const override { return IRECT(1, 2, 3, 4); }
  const char* text = "";
};

TEST(HoverHelpTexts, TheHoveredControlsOwnTextComesFirstThenItsTooltipThenItsParameter)
{
  HelpTexts texts{{3, "param three"}};
  const IRECT r(10, 20, 30, 40);
  struct Case
  {
    const char* name;
    const char* hostText; // null: not a tooltip host
    const char* tooltip;
    int param;
    std::string text;
    IRECT anchor;
  };
  // Expected order: non-empty host text with the host's rectangle, then the control's tooltip,
  // then its parameter's text, each anchored to the control's rectangle r; with none of these the
  // text is empty and the anchor is an empty IRECT.
  const Case cases[] = {
    {"host text wins", "part help", "own", 3, "part help", IRECT(1, 2, 3, 4)},
    {"empty host text falls through to the tooltip", "", "own", 3, "own", r},
    {"tooltip before the parameter", nullptr, "own", 3, "own", r},
    {"the parameter's text", nullptr, "", 3, "param three", r},
    {"a parameter without a text gives nothing", nullptr, "", 5, "", IRECT()},
    {"no parameter gives nothing", "", "", -1, "", IRECT()},
  };
  for (const Case& c : cases)
  {
    HostControl host(r, c.param);
    RecordingControl plain(r, c.param);
    // Only a case with non-null hostText uses the tooltip-host type, so hoverHelpFor itself has to
    // tell a host from a plain control given the same reference type.
    RecordingControl& control = c.hostText ? static_cast<RecordingControl&>(host) : plain;
    if (c.hostText)
      host.text = c.hostText;
    control.SetTooltip(c.tooltip);
    const HoverHelp help = hoverHelpFor(control, texts);
    EXPECT_EQ(c.text, help.text) << c.name;
    EXPECT_EQ(c.anchor, help.anchor) << c.name;
  }
}

// A control that says what a narrow cell made it shorten or leave out.
class CellControl : public RecordingControl, public zarvo::ui::CellTextKeepOuts
{
public:
  using RecordingControl::RecordingControl;
  // What the narrow cell shortened or left out, in full; empty means every text fits whole.
  std::string textsInFull() const override { return full; }
  std::string full;

protected:
  // Nothing to redraw: these tests only read textsInFull.
  void textKeepOutsChanged() override {}
};

TEST(HoverHelpTexts, AControlThatLeftATextOutNamesItselfAndItsValueFirst)
{
  HelpTexts texts{{3, "param three"}};
  const IRECT r(10, 20, 30, 40);
  struct Case
  {
    const char* name;
    const char* full;
    int param;
    std::string text;
  };
  // A non-empty full text comes first, followed by a blank line and then the parameter's help.
  // With no help text for the index, the full text stands alone.
  const Case cases[] = {
    {"every text whole: the usual help", "", 3, "param three"},
    {"a text left out: name and value, then the help", "mix: 0.500", 3, "mix: 0.500\n\nparam three"},
    {"without a help text: name and value alone", "mix: 0.500", 5, "mix: 0.500"},
  };
  for (const Case& c : cases)
  {
    CellControl control(r, c.param);
    control.full = c.full;
    const HoverHelp help = hoverHelpFor(control, texts);
    EXPECT_EQ(c.text, help.text) << c.name;
    // The anchor is the control's rectangle whenever there is text, and an empty IRECT when there
    // is none.
    EXPECT_EQ(c.text.empty() ? IRECT() : r, help.anchor) << c.name;
  }
}

} // namespace
} // namespace vemlor::ui
