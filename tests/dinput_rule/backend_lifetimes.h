// The lifetimes of the DirectInput object and its devices as a backend
// answers them, through the program's own calls: two holders of the
// DirectInput object, a device that outlives its creator's Release, and
// stale pointers after the end. Both backends follow the same rule
// (platform/dinput_rule.h); the tests of each run this once over theirs.
#pragma once

#include <gtest/gtest.h>

#include "platform/dinput.h"
#include "platform/win32.h"

namespace dinputtest {

inline IDirectInput8A* createDirectInput() {
  void* made = nullptr;
  EXPECT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                               &made, nullptr),
            DI_OK);
  return static_cast<IDirectInput8A*>(made);
}

// Runs with no DirectInput object in existence, and leaves none.
inline void expectTheSharedLifetimes() {
  IDirectInput8A* first = createDirectInput();
  IDirectInput8A* second = createDirectInput();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  IDirectInputDevice8A* keyboard = nullptr;
  ASSERT_EQ(first->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
  ASSERT_NE(keyboard, nullptr);
  ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);

  // Each holder's Release takes its own reference only: the object lives on
  // for the other holder and for the keyboard.
  EXPECT_EQ(first->Release(), 2u) << "the second holder and the keyboard";
  EXPECT_EQ(second->Release(), 1u) << "the keyboard";
  EXPECT_EQ(keyboard->Acquire(), DI_OK) << "a device outlives its creator's Release";
  EXPECT_EQ(keyboard->Unacquire(), DI_OK);

  // The keyboard's last Release ends it and, with it, the DirectInput object.
  EXPECT_EQ(keyboard->Release(), 0u);
  EXPECT_EQ(keyboard->AddRef(), 0u) << "a released device stays released";
  EXPECT_EQ(keyboard->Acquire(), DIERR_NOTINITIALIZED);
  EXPECT_EQ(keyboard->Release(), 0u);
  EXPECT_EQ(first->AddRef(), 0u) << "a released DirectInput object stays released";
  IDirectInputDevice8A* mouse = keyboard;
  EXPECT_EQ(first->CreateDevice(GUID_SysMouse, &mouse, nullptr), DIERR_NOTINITIALIZED);
  EXPECT_EQ(mouse, nullptr);
  EXPECT_EQ(first->Release(), 0u);

  // Made again, the DirectInput object and its device start afresh.
  IDirectInput8A* again = createDirectInput();
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
  EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
  EXPECT_EQ(keyboard->Release(), 0u);
  EXPECT_EQ(again->Release(), 0u);
}

}  // namespace dinputtest
