// The morph pad's private state as tests read and set it: padProbe(pad).overlay.
#pragma once

#include "utils/morph/morph_pad_control.h"

namespace zarvo::morph {

// Every member is a reference into the pad, so a write through the probe changes the pad itself,
// and the probe must not outlive the pad.
struct MorphPadTestProbe
{
  using Drag = MorphPadControl::Drag;

  // callbacks and look bind to the pad object itself, taken as its Callbacks and its Appearance.
  explicit MorphPadTestProbe(MorphPadControl& pad)
    : pad(pad)
    , callbacks(pad)
    , look(pad)
    , engine(pad.engine)
    , drag(pad.drag)
    , overlay(pad.overlay)
    , spreadValue(pad.spreadValue)
    , spreadAtStart(pad.spreadAtStart)
    , spreadCentre(pad.spreadCentre)
    , spreadFill(pad.spreadFill)
    , spreadGroup(pad.spreadGroup)
    , marqueeStart(pad.marqueeStart)
    , marqueeEnd(pad.marqueeEnd)
    , pendingSelectPoint(pad.pendingSelectPoint)
    , pendingSelectAdd(pad.pendingSelectAdd)
    , pendingCollapseMask(pad.pendingCollapseMask)
    , pointsEditOpen(pad.pointsEditOpen)
    , hasCopiedSound(pad.hasCopiedSound)
    , rigOnClipboard(pad.rigOnClipboard)
    , hoveredAction(pad.hoveredAction)
    , flashActionIndex(pad.flashActionIndex)
    , flashAmount(pad.flashAmount)
    , pulseTarget(pad.pulseTarget)
    , pulseAmount(pad.pulseAmount)
  {}

  // Which gesture is in progress is read from the single drag value: marquee for a box selection,
  // position for moving the user point.
  bool marqueeActive() const { return drag == Drag::marquee; }
  bool userDragActive() const { return drag == Drag::position; }

  // The pad's internal steps, called as its input handlers call them.
  using Mask = MorphPadControl::Mask;
  using IRECT = MorphPadControl::IRECT;
  // Each of these forwards to the pad's member of the same name, so a test can drive one step on
  // its own, without going through mouse events.
  void applySelection(Mask mask) { pad.applySelection(mask); }
  void capturePreDragPositions() { pad.capturePreDragPositions(); }
  // Results come back through cx and cy, which the pad writes.
  void teleportCenter(float& cx, float& cy) const { pad.teleportCenter(cx, cy); }
  void modeCenter(const MorphPoint& point, float& cx, float& cy) const { pad.modeCenter(point, cx, cy); }
  Mask marqueeMask() const { return pad.marqueeMask(); }
  void moveDraggedPoints(int grabbed, float px, float py) { pad.moveDraggedPoints(grabbed, px, py); }
  void moveUserPointTo(float x, float y) { pad.moveUserPointTo(x, y); }
  void toggleActivation(int point) { pad.toggleActivation(point); }
  bool toggleSelectAllPoints() { return pad.toggleSelectAllPoints(); }
  void resetApprSlider(int index) { pad.resetApprSlider(index); }
  void doAction(int index) { pad.doAction(index); }
  IRECT actionBtnRect(int index) const { return pad.actionBtnRect(index); }
  bool actionEnabled(int index) const { return pad.actionEnabled(index); }
  void relaxAllPoints(Mask first) { pad.relaxAllPoints(first); }
  void scaleSpreadGroup(float factor) { pad.scaleSpreadGroup(factor); }
  void beginSpread() { pad.beginSpread(); }
  IRECT apprSliderRect(int index) const { return pad.apprSliderRect(index); }
  std::string apprSliderLabel(int index) const { return pad.apprSliderLabel(index); }
  void setApprFromX(int index, float x, bool fine) { pad.setApprFromX(index, x, fine); }
  void setSizeFromX(float x, bool fine) { pad.setSizeFromX(x, fine); }
  IRECT fieldSliderRect(int index) const { return pad.fieldSliderRect(index); }
  IRECT spreadSliderRect() const { return pad.spreadSliderRect(); }
  bool spreadSliderShown() const { return pad.spreadSliderShown(); }
  std::pair<float, float> widestTopGap() const { return pad.widestTopGap(); }
  Mask displaySelection() const { return pad.displaySelection(); }
  MorphPadControl::StatusLines statusLines() const { return pad.statusLines(); }
  IRECT editButtonRect() const { return pad.editButtonRect(); }
  void markerCenter(float& cx, float& cy) const { pad.markerCenter(cx, cy); }
  int pointAt(float x, float y) const { return pad.pointAt(x, y); }

  MorphPadControl& pad;
  MorphPadControl::Callbacks& callbacks;
  MorphPadControl::Appearance& look;
  MorphEngine& engine;
  Drag& drag;
  MorphFieldOverlay& overlay;
  float& spreadValue;
  float& spreadAtStart;
  std::array<float, 2>& spreadCentre;
  float& spreadFill;
  MorphPadControl::Mask& spreadGroup;
  std::array<float, 2>& marqueeStart;
  std::array<float, 2>& marqueeEnd;
  int& pendingSelectPoint;
  bool& pendingSelectAdd;
  MorphPadControl::Mask& pendingCollapseMask;
  bool& pointsEditOpen;
  bool& hasCopiedSound;
  bool& rigOnClipboard;
  int& hoveredAction;
  int& flashActionIndex;
  float& flashAmount;
  int& pulseTarget;
  float& pulseAmount;
};

// Returned by value; the copy's references still point into the same pad.
inline MorphPadTestProbe padProbe(MorphPadControl& pad) { return MorphPadTestProbe(pad); }

} // namespace zarvo::morph
