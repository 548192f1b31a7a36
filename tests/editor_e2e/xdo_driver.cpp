/*
 * Drives real pointer and keyboard input by running xdotool as a child process: each method builds
 * an argument list and hands it to run. moveArgs aims absolute positions at the stored window and
 * converts editor pixels to window pixels through scale, while relative moves scale only the step.
 * drag and dragBy call pump after the press, after each motion and after the release, so the
 * editor handles each event before the next one is sent.
 */
#include "tests/editor_e2e/xdo_driver.h"

#include <cmath>

#include "tests/IGfx/Platforms/x11_test_support.h"

namespace vemlor::e2e {

std::vector<std::string> XdoDriver::moveArgs(float x, float y) const
{
  // Rounds after scaling: at scale 1.5, an x of 10.3 becomes 15.45 and is sent as 15.
  return {"mousemove", "--window", std::to_string(window), std::to_string(std::lround(x * scale)),
          std::to_string(std::lround(y * scale))};
}

bool XdoDriver::run(std::vector<std::string> args)
{
  args.insert(args.begin(), "xdotool");
  // A busy server can refuse the tool's connection for a moment; it then exits with 1.
  int status = 1;
  // Only exit status 1 is retried, for up to three runs in all; any other failure returns at once.
  for (int attempt = 0; attempt < 3 && status == 1; ++attempt)
    status = x11test::RunTool(args);
  return status == 0;
}

bool XdoDriver::move(float x, float y) { return run(moveArgs(x, y)); }

bool XdoDriver::click(float x, float y, int button)
{
  std::vector<std::string> args = moveArgs(x, y);
  args.insert(args.end(), {"click", std::to_string(button)});
  return run(args);
}

bool XdoDriver::press(float x, float y, int button)
{
  std::vector<std::string> args = moveArgs(x, y);
  args.insert(args.end(), {"mousedown", std::to_string(button)});
  return run(args);
}

bool XdoDriver::release(int button) { return run({"mouseup", std::to_string(button)}); }

bool XdoDriver::moveBy(float dX, float dY)
{
  // "--" so that a negative step is not read as an option.
  return run(
    {"mousemove_relative", "--", std::to_string(std::lround(dX * scale)), std::to_string(std::lround(dY * scale))});
}

bool XdoDriver::drag(float fromX, float fromY, float toX, float toY, int steps, int button)
{
  if (!press(fromX, fromY, button))
    return false;
  pump();
  for (int i = 1; i <= steps; ++i)
  {
    // t runs from 1/steps up to exactly 1, so the last move lands on the target: with 4 steps from
    // 0 to 100, the moves go to 25, 50, 75 and 100.
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    if (!move(fromX + (toX - fromX) * t, fromY + (toY - fromY) * t))
      return false;
    pump();
  }
  const bool released = release(button);
  pump();
  return released;
}

bool XdoDriver::dragBy(float x, float y, float dX, float dY, int steps, int button)
{
  if (!press(x, y, button))
    return false;
  pump();
  for (int i = 0; i < steps; ++i)
  {
    if (!moveBy(dX, dY))
      return false;
    pump();
  }
  const bool released = release(button);
  pump();
  return released;
}

bool XdoDriver::key(const std::string& keys) { return run({"key", keys}); }

} // namespace vemlor::e2e
