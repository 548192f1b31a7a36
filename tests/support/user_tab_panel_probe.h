// The user tab panel's private state as tests read it.
#pragma once

#include <utility>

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

// A column of the user tab whose cell at the top holds control id, with spacers under it (halves,
// quarters and eighths of the column's height) so that the cell keeps about size of the column, and
// widthMod (a width modifier: -8 a quarter, -9 an eighth) when not 0.
inline UserTabPanel::Slot userTabColumnOf(int id, float size, int widthMod)
{
  UserTabPanel::Slot slot{id};
  float rest = 1.f - size;
  for (const auto& [spacer, share] : {std::pair{-3, 0.5f}, std::pair{-2, 0.25f}, std::pair{-1, 0.125f}})
  {
    while (rest >= share - 1e-4f)
    {
      slot.push_back(spacer);
      rest -= share;
    }
  }
  if (widthMod != 0)
    slot.push_back(widthMod);
  return slot;
}

} // namespace zarvo::ui
