// The DirectInput 8 names of the Windows build: the system's own, from
// MinGW-w64's <dinput.h>, at interface version 8.
//
// The program includes "platform/dinput.h"; in the Windows build this folder
// comes first on the include path. The program links dinput8 (the interfaces
// and DirectInput8Create) and dxguid (the device and interface ids and the
// standard data formats).
#pragma once

#include "platform/win32.h"

#define DIRECTINPUT_VERSION 0x0800
#include <dinput.h>
