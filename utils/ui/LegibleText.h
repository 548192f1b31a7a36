// The smallest text the editor's widgets draw: a text that would need less gives way to a shorter one,
// or is left to the hover help.
#pragma once

namespace zarvo::ui {

inline constexpr float kMinLegibleTextSize = 9.f;

} // namespace zarvo::ui
