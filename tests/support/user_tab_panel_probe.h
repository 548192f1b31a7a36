// The user tab panel's private state as tests read it.
#pragma once

#include "utils/user_tab/user_tab_panel.h"

namespace zarvo::ui {

struct UserTabPanelTestProbe
{
  explicit UserTabPanelTestProbe(UserTabPanel& panel)
    : idToToken(panel.idToToken)
    , tokenToId(panel.tokenToId)
    , slots(panel.mSlots)
  {}

  UserTabPanel::IdToToken& idToToken;
  UserTabPanel::TokenToId& tokenToId;
  // Replaced without an undo step or a report; the next rebuild shows them.
  std::vector<UserTabPanel::Slot>& slots;
};

} // namespace zarvo::ui
