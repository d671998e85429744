// Quarter turns: the ten kinds, the rotation of a slab's corner points, and
// the permutation of the slice tables once a slab has turned a full quarter.
// Ending a turn (completeTurn) and a whole turn at once (instantTurn) belong
// to the turn stage, whose animation state the end of a turn puts back to idle.
#pragma once

#include <cstdint>

// The ten kinds, in the order in which pending requests are taken. Each outer
// layer turns clockwise seen from outside its own face; each turnable middle
// slab has one kind for each sense. The horizontal middle slab has none.
enum TurnKind : int {
  TurnTop,
  TurnBottom,
  TurnRight,
  TurnLeft,
  TurnFront,
  TurnBack,
  TurnMiddleX,         // turns as TurnRight
  TurnMiddleXInverse,  // turns as TurnLeft
  TurnMiddleZ,         // turns as TurnBack
  TurnMiddleZInverse,  // turns as TurnFront
};
constexpr int turnKindCount = 10;

// One flag per kind: 1 while a turn of that kind is requested or running.
// Set by the keyboard and the scramble; cleared only by completeTurn of the
// turn stage.
extern std::uint8_t turnRequest[turnKindCount];

// The single-precision value nearest to pi/2, widened: 0x3FF921FB60000000.
// It is not the double nearest to pi/2.
constexpr double quarterTurnAngle = 1.5707963705062866;

// Rotates in place the corner points of the nine cubies that the kind's slab
// table lists, by `angle` radians in the kind's sense. Computed in double
// precision from the stored floats and rounded on store; never snapped.
void rotateSlab(TurnKind kind, double angle);

// Rewrites every table entry whose cell lies in the kind's slab with the id of
// the cubie that the completed quarter turn brings into that cell.
void permuteSliceTables(TurnKind kind);
