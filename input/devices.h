// The DirectInput objects: the DirectInput object itself, the keyboard and the
// mouse, opened at start-up and released at shutdown. The mouse takes part in
// start-up but has no effect on the puzzle: its items are drained and dropped.
#pragma once

#include "platform/dinput.h"

extern IDirectInput8A* directInput;           // null before creation and after release
extern IDirectInputDevice8A* keyboardDevice;  // read by pollKeyboard
extern IDirectInputDevice8A* mouseDevice;
// Handed to the mouse for notification; nothing waits on it.
extern HANDLE mouseNotifyEvent;

// The size of the mouse's buffer, in items.
constexpr DWORD mouseBufferItems = 32;

// Creates the DirectInput object and the keyboard. A keyboard that cannot be
// acquired yet still counts as opened.
bool initKeyboard();
// Creates the mouse with a buffer of mouseBufferItems items and acquires it.
// Only after a successful initKeyboard.
bool initMouse();
// Takes every buffered mouse item out of the device, one per read.
void pollMouse();
// Releases whatever exists; safe at any time, any number of times.
void releaseInput();
