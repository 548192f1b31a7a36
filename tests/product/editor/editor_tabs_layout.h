// The frequencies and user tabs with the help and about controls, laid out on an open editor's graphics
// context as the editor's layout builds them, and the picker's controls in the order of its menu: where
// the tests that go through every control of the user tab's picker start.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "product/Vemlor.h"
#include "product/editor/layout.h"
#include "product/ui/plugin_control_registry.h"
#include "tests/product/ui/catalogue_session.h"
#include "utils/ui/ControlRegistry.h"

namespace vemlor::ui::test {

inline std::unique_ptr<LayoutPass> layOutEditorTabs(Vemlor& plug, plugkit::gfx::IGfx& g)
{
  const CatalogueLook look;
  auto pass = std::make_unique<LayoutPass>(
    LayoutPass{plug.editorModel(), g, EditorStyles{look.style1, look.style2, look.style3}, 940.f, 200.f,
               plugkit::gfx::IRECT(0, 0, 940, 200), plugkit::gfx::IRECT(152, 20, 910, 180),
               buildControlRegistry(plug.ccMediator(), look.style1, look.style2, look.style3, look.transparent,
                                    look.highlightGray, look.accent, look.modArc, look.darkGray)});
  attachFrequenciesTab(*pass);
  attachUserTab(*pass);
  attachHelpAndAbout(*pass);
  applyInitialVisibility(*pass);
  finishLayout(*pass);
  return pass;
}

inline std::vector<int> pickerIds(const zarvo::ui::ControlRegistry& registry)
{
  std::vector<int> ids;
  std::function<void(const zarvo::ui::ControlRegistry::Node&)> walk = [&](const auto& node) {
    for (const auto& child : node.children)
    {
      if (child.isGroup && child.group)
        walk(*child.group);
      else if (!child.isGroup && child.id >= 0)
        ids.push_back(child.id);
    }
  };
  walk(registry.root);
  return ids;
}

} // namespace vemlor::ui::test
