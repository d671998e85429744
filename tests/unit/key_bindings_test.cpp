// The key bindings: which request each key sets under each facing side, the
// lock while a turn runs, and how a keyboard that loses its input is read.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cube/turn_stage.h"
#include "cube/turns.h"
#include "input/devices.h"
#include "input/key_bindings.h"
#include "platform/fake/fake_platform.h"
#include "tests/unit/test_support.h"
#include "view/camera.h"
#include "view/facing_side.h"

namespace {

using fake::Device;
using fake::Fn;

// Sets keys on the fake keyboard, calls pollKeyboard() and checks which turn, orbit and scramble
// request flags it raised. The flags, the facing side and the turn lock are shared globals, so
// loops over several keys restore the start state for each one and release the key afterwards.
// Parameterised fixtures run the bindings under all six facing sides and the recovery of a lost
// keyboard under three Acquire results.
class KeyBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    restoreStartState();
    ASSERT_TRUE(initKeyboard());
    // Drops whatever initKeyboard() logged, so the call counts and sequences below are those of
    // the polls alone.
    fake::clearCalls();
  }
  void TearDown() override { releaseInput(); }

  // Sums the flags rather than counting the nonzero ones, so a flag set to more than 1 would show
  // too. Covers turns only, not orbits or the scramble.
  static int pendingCount() {
    int n = 0;
    for (const std::uint8_t request : turnRequest) {
      n += request;
    }
    return n;
  }
};

// Seen from an upright side, the side keys take the side cycle (Right, Back,
// Left, Front) and the middle keys the middle cycle (MiddleX, MiddleZ,
// MiddleXInverse, MiddleZInverse), each key at its offset from the facing
// side: D and C at 0, R and X at 1, G and Y at 2, Q and Z at 3.
const TurnKind sideCycle[4] = {TurnRight, TurnBack, TurnLeft, TurnFront};
const TurnKind middleCycle[4] = {TurnMiddleX, TurnMiddleZ, TurnMiddleXInverse, TurnMiddleZInverse};

struct SideKey {
  BYTE key;
  // Points to one of the four-entry cycles above; the length is not carried along, so indices must
  // be taken modulo 4.
  const TurnKind* cycle;
  int offset;
};
const SideKey sideKeys[] = {
    {DIK_D, sideCycle, 0},   {DIK_R, sideCycle, 1},   {DIK_G, sideCycle, 2},
    {DIK_Q, sideCycle, 3},   {DIK_C, middleCycle, 0}, {DIK_X, middleCycle, 1},
    {DIK_Y, middleCycle, 2}, {DIK_Z, middleCycle, 3},
};

struct SideCase {
  const char* name;
  std::int32_t side;
};

class SideKeysTest : public KeyBindingsTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideKeysTest, EachSideKeyFollowsTheFacingSide) {
  const std::int32_t side = GetParam().side;
  for (const SideKey& k : sideKeys) {
    // Requests stay set until something clears them, so the previous key's request would otherwise
    // be counted here.
    restoreStartState();
    facingSide = side;
    fake::pressKey(k.key);
    pollKeyboard();
    fake::pressKey(k.key, false);
    if (side < 4) {
      // For side 3 and key R, (3 + 1) % 4 = 0 gives TurnRight; for side 3 and key Y, (3 + 2) % 4 =
      // 1 gives TurnMiddleZ.
      const TurnKind expected = k.cycle[(side + k.offset) % 4];
      EXPECT_EQ(turnRequest[expected], 1) << "key " << int{k.key} << " side " << side;
      EXPECT_EQ(pendingCount(), 1) << "key " << int{k.key} << " side " << side;
    } else {
      // Seen from the top or the bottom (4 and 5), the eight side and middle keys set nothing.
      EXPECT_EQ(pendingCount(), 0) << "key " << int{k.key} << " side " << side;
    }
  }
}

TEST_P(SideKeysTest, TheFixedKeysWorkWhateverTheSide) {
  struct Fixed {
    BYTE key;
    // Points at the live flag, so it shows the value after each restore and poll.
    const std::uint8_t* request;
  };
  const Fixed fixed[] = {
      {DIK_UP, &orbitRequest[OrbitUp]},     {DIK_DOWN, &orbitRequest[OrbitDown]},
      {DIK_LEFT, &orbitRequest[OrbitLeft]}, {DIK_RIGHT, &orbitRequest[OrbitRight]},
      {DIK_H, &turnRequest[TurnTop]},       {DIK_B, &turnRequest[TurnBottom]},
      {DIK_SPACE, &scrambleRequest}};
  for (const Fixed& f : fixed) {
    restoreStartState();
    facingSide = GetParam().side;
    fake::pressKey(f.key);
    pollKeyboard();
    fake::pressKey(f.key, false);
    EXPECT_EQ(*f.request, 1) << "key " << int{f.key};
    // Turns, orbits and the scramble together, so a total of 1 means that the key set its own flag
    // and no other.
    int set = scrambleRequest + pendingCount();
    for (const std::uint8_t request : orbitRequest) {
      set += request;
    }
    EXPECT_EQ(set, 1) << "key " << int{f.key} << " set something else too";
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, SideKeysTest,
                         ::testing::Values(SideCase{"front", 0}, SideCase{"right", 1},
                                           SideCase{"back", 2}, SideCase{"left", 3},
                                           SideCase{"top", 4}, SideCase{"bottom", 5}),
                         CaseName());

TEST_F(KeyBindingsTest, NamedBindings) {
  struct Case {
    std::int32_t side;
    BYTE key;
    TurnKind kind;
  };
  // Written out by hand rather than computed from the cycles, so an error in the cycle tables
  // themselves would show. Side 2 with Y is (2 + 2) % 4 = 0, TurnMiddleX.
  const Case cases[] = {{0, DIK_D, TurnRight}, {0, DIK_Q, TurnFront},   {0, DIK_C, TurnMiddleX},
                        {2, DIK_D, TurnLeft},  {2, DIK_Y, TurnMiddleX}, {1, DIK_Q, TurnRight},
                        {3, DIK_R, TurnRight}, {1, DIK_Z, TurnMiddleX}};
  for (const Case& c : cases) {
    restoreStartState();
    facingSide = c.side;
    fake::pressKey(c.key);
    pollKeyboard();
    fake::pressKey(c.key, false);
    EXPECT_EQ(turnRequest[c.kind], 1) << "side " << c.side << " key " << int{c.key};
  }
}

TEST_F(KeyBindingsTest, NothingIsSetWhileATurnRunsButTheKeyboardIsStillRead) {
  for (int key = 0; key < 256; ++key) {
    fake::pressKey(static_cast<BYTE>(key));
  }
  turnInProgress = 1;
  // Losing the input makes the poll go through its recovery, which shows that the lock stops the
  // requests but not the reading.
  fake::loseInput(Device::Keyboard);
  pollKeyboard();
  EXPECT_EQ(pendingCount(), 0);
  EXPECT_EQ(scrambleRequest, 0);
  for (int direction = 0; direction < orbitDirectionCount; ++direction) {
    EXPECT_EQ(orbitRequest[direction], 0) << "orbit direction " << direction;
  }
  const std::vector<Fn> expected = {Fn::GetDeviceState, Fn::Acquire, Fn::GetDeviceState};
  EXPECT_EQ(fake::sequence(), expected);
  // DirectInput marks a held key by the high bit of its byte; the second read did fill the state.
  EXPECT_EQ(keyboardState[DIK_SPACE], 0x80);
}

TEST_F(KeyBindingsTest, ARequestStaysPendingAfterItsKeyIsReleased) {
  fake::pressKey(DIK_D);
  pollKeyboard();
  fake::pressKey(DIK_D, false);
  facingSide = 2;
  pollKeyboard();
  // The kind was settled when the key was down under side 0. Worked out again under side 2, D
  // would mean TurnLeft.
  EXPECT_EQ(turnRequest[TurnRight], 1);
  EXPECT_EQ(pendingCount(), 1);
}

// Each key is tested on its own: one poll can raise two turns, an orbit and the scramble, and none
// shuts out another.
TEST_F(KeyBindingsTest, KeysHeldTogetherSetAllTheirRequests) {
  fake::pressKey(DIK_D);
  fake::pressKey(DIK_G);
  fake::pressKey(DIK_UP);
  fake::pressKey(DIK_SPACE);
  pollKeyboard();
  EXPECT_EQ(turnRequest[TurnRight], 1);
  EXPECT_EQ(turnRequest[TurnLeft], 1);
  EXPECT_EQ(orbitRequest[OrbitUp], 1);
  EXPECT_EQ(scrambleRequest, 1);
}

// A lost keyboard gets one re-acquisition and, only if that gives DI_OK
// exactly, one more read; a read that fails leaves every key up.
struct LostCase {
  const char* name;
  HRESULT acquireResult;
  bool readAgain;
};

class LostKeyboardTest : public KeyBindingsTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(LostKeyboardTest, ReacquiresOnceAndReadsAgainOnlyOnDiOk) {
  const LostCase& c = GetParam();
  fake::pressKey(DIK_H);
  fake::loseInput(Device::Keyboard);
  // DI_OK is not injected: the fake's own Acquire gives that result.
  if (c.acquireResult != DI_OK) {
    fake::injectResult(Fn::Acquire, Device::Keyboard, c.acquireResult, 1);
  }
  pollKeyboard();
  // One attempt per poll, even when it is refused.
  EXPECT_EQ(fake::count(Fn::Acquire), 1u);
  // DI_NOEFFECT is a success code, so a SUCCEEDED() test would read again here; the rule is
  // equality with DI_OK.
  EXPECT_EQ(fake::count(Fn::GetDeviceState), c.readAgain ? 2u : 1u);
  EXPECT_EQ(turnRequest[TurnTop], c.readAgain ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Results, LostKeyboardTest,
                         ::testing::Values(LostCase{"reacquired", DI_OK, true},
                                           LostCase{"successButNotOk", DI_NOEFFECT, false},
                                           LostCase{"refused", DIERR_OTHERAPPHASPRIO, false}),
                         CaseName());

TEST_F(KeyBindingsTest, AFailedReadLeavesEveryKeyUp) {
  fake::pressKey(DIK_H);
  pollKeyboard();
  // Cleared by hand, so that a flag set after the next poll can only come from that poll.
  turnRequest[TurnTop] = 0;
  // H is still held and was down in the last good read; the failed read has to clear that old
  // state, or the turn would be requested again.
  fake::injectResult(Fn::GetDeviceState, Device::Keyboard, DIERR_NOTACQUIRED, 1);
  pollKeyboard();
  EXPECT_EQ(turnRequest[TurnTop], 0);
  EXPECT_EQ(keyboardState[DIK_H], 0);
}

}  // namespace
