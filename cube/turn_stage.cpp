#include "cube/turn_stage.h"

#include "app/frame_clock.h"
#include "app/main_window.h"

float turnStepAngle;
std::int32_t turnFrameCount;
std::uint8_t turnInProgress;
std::uint8_t scrambleRequest;

// TurnLeft never comes up; TurnFront comes up twice as often as the others.
const TurnKind scrambleKindTable[scrambleKindCount] = {
    TurnFront, TurnBottom,  TurnMiddleX,        TurnRight,          TurnTop,
    TurnBack,  TurnMiddleZ, TurnMiddleXInverse, TurnMiddleZInverse, TurnFront,
};

std::optional<TurnKind> firstPendingTurn() {
  for (int kind = 0; kind < turnKindCount; ++kind) {
    if (turnRequest[kind]) {
      return static_cast<TurnKind>(kind);
    }
  }
  return std::nullopt;
}

void completeTurn(TurnKind kind) {
  permuteSliceTables(kind);
  turnStepAngle = 0.0f;
  turnFrameCount = 0;
  turnInProgress = 0;
  turnRequest[kind] = 0;
}

void instantTurn(TurnKind kind) {
  rotateSlab(kind, quarterTurnAngle);
  completeTurn(kind);
}

// Frame 1 rotates by 0 and takes the lock; frames 2 to 11 each rotate by one
// step; frame 11 permutes the tables and lets go of the lock. The pending
// kind stays first throughout, since no request can be set while locked.
void advanceTurn() {
  const std::optional<TurnKind> kind = firstPendingTurn();
  if (!kind) {
    return;
  }
  rotateSlab(*kind, static_cast<double>(turnStepAngle));
  ++turnFrameCount;
  turnStepAngle = turnFrameAngle;
  turnInProgress = 1;
  if (turnFrameCount > turnFrameLimit) {
    completeTurn(*kind);
  }
}

// Each draw comes from a fresh counter reading; a negative reading draws
// nothing. Each iteration turns the first pending kind, which need not be the
// kind just drawn, so requests pending before the scramble take part.
void scramble() {
  for (int i = 0; i < scrambleTurnCount; ++i) {
    const LONGLONG reading = frameClock->readCounter();
    const LONGLONG remainder = reading % scrambleKindCount;
    if (remainder >= 0) {
      turnRequest[scrambleKindTable[remainder]] = 1;
    }
    scrambleRequest = 0;
    if (const std::optional<TurnKind> kind = firstPendingTurn()) {
      instantTurn(*kind);
    }
  }
}

void runTurnStage() {
  if (scrambleRequest) {
    scramble();
    return;
  }
  advanceTurn();
}
