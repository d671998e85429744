// The process entry: hands over to the program's WinMain.
//
// The command line is not passed on: the program takes none. The module
// handle is the backend's own process handle, and the window is to be shown
// normally.
#include "platform/win32.h"

int main(int, char**) {
  static char emptyCommandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
}
