#include "input/key_bindings.h"

#include <cstring>

#include "cube/turn_stage.h"
#include "cube/turns.h"
#include "input/devices.h"
#include "view/camera.h"
#include "view/facing_side.h"

std::uint8_t keyboardState[256];

namespace {

constexpr std::uint8_t keyDown = 0x80;

struct FixedBinding {
  BYTE key;
  std::uint8_t* request;
};

const FixedBinding fixedBindings[] = {
    {DIK_UP, &orbitRequest[OrbitUp]},     {DIK_DOWN, &orbitRequest[OrbitDown]},
    {DIK_LEFT, &orbitRequest[OrbitLeft]}, {DIK_RIGHT, &orbitRequest[OrbitRight]},
    {DIK_H, &turnRequest[TurnTop]},       {DIK_B, &turnRequest[TurnBottom]},
    {DIK_SPACE, &scrambleRequest},
};

// The kind each key turns while upright side 0, 1, 2 or 3 faces the viewer:
// DIK_Q the facing layer, DIK_R the opposite one, DIK_D the one on the right
// and DIK_G the one on the left; DIK_C and DIK_Y the middle slab across the
// view, DIK_X and DIK_Z the one parallel to it, each turning as the side key
// of the same column.
constexpr int uprightSideCount = 4;

struct SideBinding {
  BYTE key;
  TurnKind kindBySide[uprightSideCount];
};

const SideBinding sideBindings[] = {
    {DIK_D, {TurnRight, TurnBack, TurnLeft, TurnFront}},
    {DIK_R, {TurnBack, TurnLeft, TurnFront, TurnRight}},
    {DIK_G, {TurnLeft, TurnFront, TurnRight, TurnBack}},
    {DIK_Q, {TurnFront, TurnRight, TurnBack, TurnLeft}},
    {DIK_C, {TurnMiddleX, TurnMiddleZ, TurnMiddleXInverse, TurnMiddleZInverse}},
    {DIK_X, {TurnMiddleZ, TurnMiddleXInverse, TurnMiddleZInverse, TurnMiddleX}},
    {DIK_Y, {TurnMiddleXInverse, TurnMiddleZInverse, TurnMiddleX, TurnMiddleZ}},
    {DIK_Z, {TurnMiddleZInverse, TurnMiddleX, TurnMiddleZ, TurnMiddleXInverse}},
};

bool isDown(BYTE key) {
  return (keyboardState[key] & keyDown) != 0;
}

// Cleared first, so a read that fails without filling it leaves every key up.
void readKeyboard() {
  std::memset(keyboardState, 0, sizeof keyboardState);
  if (keyboardDevice->GetDeviceState(sizeof keyboardState, keyboardState) == DIERR_INPUTLOST &&
      keyboardDevice->Acquire() == DI_OK) {
    keyboardDevice->GetDeviceState(sizeof keyboardState, keyboardState);
  }
}

}  // namespace

void pollKeyboard() {
  readKeyboard();
  if (turnInProgress) {
    return;
  }
  for (const FixedBinding& binding : fixedBindings) {
    if (isDown(binding.key)) {
      *binding.request = 1;
    }
  }
  // Top and bottom (4 and 5) select no column: the side keys then do nothing.
  if (facingSide < 0 || facingSide >= uprightSideCount) {
    return;
  }
  for (const SideBinding& binding : sideBindings) {
    if (isDown(binding.key)) {
      turnRequest[binding.kindBySide[facingSide]] = 1;
    }
  }
}
