// A plug-in with the morph field off (the editor of 200 pixels) whose editor opens empty on the offscreen
// GL backend at the test's draw scale; Build then loads the editor's fonts and builds the frequencies
// and user tabs with the help and about controls as the layout does. Gfx is the graphics context the
// editor gets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "IGfx/IPattern.h"
#include "product/Vemlor.h"
#include "product/editor/layout.h"
#include "product/params/params.h"
#include "product/ui/plugin_control_registry.h"
#include "product/ui/theme.h"
#include "product/ui/tooltip_bubble_control.h"
#include "tests/product/editor/editor_tabs_layout.h"
#include "tests/support/gl_required.h"
#include "tests/support/offscreen_gfx.h"

namespace gfx_gl_test {

template <class Gfx = OffscreenGfx>
class EditorTabsGLTest : public ::testing::TestWithParam<float>
{
protected:
  void SetUp() override
  {
    SKIP_OR_FAIL_WITHOUT_GL(gl);
    plug = new Vemlor(plugkit::InstanceInfo{});
    ASSERT_EQ(plug->initialize(nullptr), Steinberg::kResultOk);
    plug->GetParam(zarvo::par_morph_active)->Set(0.0);
    plug->OnParamChange(zarvo::par_morph_active, plugkit::EParamSource::kPresetRecall, -1);
    plug->SetMakeGraphicsFunc([this] { return std::make_unique<Gfx>(*plug, gl, 940, 200, GetParam()); });
    plug->SetLayoutFunc(nullptr);
  }
  void TearDown() override
  {
    if (plug)
    {
      plug->CloseWindow();
      plug->terminate();
      plug->release();
    }
  }

  // Opens the editor on tab, the user tab in edit mode (and the preset strip collapsed) or not.
  plugkit::gfx::IGfx& Build(int tab, bool editing)
  {
    using namespace plugkit::gfx;
    plug->editorUI().currentTab = tab;
    plug->editorUI().userTabEditing = editing;
    plug->editorUI().presetStripCollapsed = editing;
    plug->OpenWindow(nullptr);
    IGfx& g = *plug->GetUI();
    const std::string npm = VEMLOR_NPM_DIR;
    EXPECT_TRUE(g.LoadFont(vemlor::ui::kTextFont,
                           (npm + "/@expo-google-fonts/roboto-mono/400Regular/RobotoMono_400Regular.ttf").c_str()));
    EXPECT_TRUE(g.LoadFont(vemlor::ui::kIconFont, (npm + "/@mdi/font/fonts/" + vemlor::ui::kIconFont).c_str()));
    EXPECT_TRUE(g.LoadFont("Roboto-Regular", (std::string(VEMLOR_ROBOTO_DIR) + "/Roboto-Regular.ttf").c_str()));
    g.AttachBubbleControl(new vemlor::ui::TooltipBubbleControl);
    g.AttachPanelBackground(IPattern(vemlor::ui::colDarkGray));
    pass = vemlor::ui::test::layOutEditorTabs(*plug, g);
    return g;
  }

  OffscreenGL gl;
  Vemlor* plug = nullptr;
  std::unique_ptr<vemlor::ui::LayoutPass> pass;
};

} // namespace gfx_gl_test
