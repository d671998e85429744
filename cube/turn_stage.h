// The turn stage of every frame: runs a requested scramble, or advances the
// first pending turn by one frame of its eleven-frame animation. It owns the
// turn animation state, and so the end of every turn.
#pragma once

#include <cstdint>
#include <optional>

#include "cube/turns.h"

// The single-precision value nearest to pi/20 (0x3E20D97C): ten of these
// steps make the instant turn's quarter.
constexpr float turnFrameAngle = 0.15707964f;
// A turn completes on the frame in which its count passes this: the eleventh.
constexpr std::int32_t turnFrameLimit = 10;
constexpr int scrambleTurnCount = 50;

// The angle the next animated frame rotates by: 0 when idle and on a turn's
// first frame, turnFrameAngle after.
extern float turnStepAngle;
// Animated frames done in the current turn; 0 when idle.
extern std::int32_t turnFrameCount;
// 1 while an animated turn runs: the keyboard then sets no request.
extern std::uint8_t turnInProgress;
// Set by the space bar; cleared by the scramble.
extern std::uint8_t scrambleRequest;

// The kind drawn for each remainder of a counter reading divided by the
// table's size.
constexpr int scrambleKindCount = 10;
extern const TurnKind scrambleKindTable[scrambleKindCount];

// Ends every turn, instant or animated: permutes the tables, puts the turn
// animation back to idle and clears the kind's request.
void completeTurn(TurnKind kind);
// A whole quarter turn at once: rotateSlab by quarterTurnAngle, completeTurn.
void instantTurn(TurnKind kind);

// Called by drawFrame once per frame, before the cubies are drawn.
void runTurnStage();
// One frame of the first pending turn's animation.
void advanceTurn();
// Fifty instant turns drawn from the frame clock's counter.
void scramble();
// The first kind, in TurnKind order, whose request is set.
std::optional<TurnKind> firstPendingTurn();
