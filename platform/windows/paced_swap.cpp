// SwapBuffers of the Windows build: the system's swap, with vertical sync
// asked for where the driver offers it, and paced to the display's refresh
// where the swap still returns early (vertical sync off in the driver's
// settings, remote desktops, Wine on a virtual X server). Turns and orbits
// advance by frames, so unpaced frames would play a turn in a few
// milliseconds and spin a core.
//
// The deadline rule is the one the SDL backend paces by (platform/
// pacing_rule.h); this file provides its clock (the performance counter), its
// sleep (a high-resolution waitable timer where the system has one, else a
// plain one) and the display's refresh rate (EnumDisplaySettings of the
// window's monitor; 60 Hz when unknown).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/pacing_rule.h"
#include "platform/win32.h"

// This file calls the system's swap itself.
#undef SwapBuffers

namespace {

using framepacing::nanosecondsPerSecond;
constexpr std::int64_t nanosecondsPerTimerUnit = 100;
// CreateWaitableTimerExW's flag for a timer that is not rounded to the
// scheduler's tick (Windows 10 1803 and later); older systems refuse it.
constexpr DWORD highResolutionTimerFlag = 0x00000002;

using SwapIntervalFunction = BOOL(WINAPI*)(int interval);
using ExtensionsStringFunction = const char*(WINAPI*)();

struct SwapPacing {
  bool intervalAsked;     // the swap interval is asked once, at the first swap
  std::int64_t periodNs;  // 0 until the display is first asked
  std::int64_t deadline;  // the last frame's deadline; noDeadline before the first
  std::int64_t counterFrequency;
  HANDLE timer;  // made at the first wait; nullptr when no timer could be made
  bool timerMade;
};

SwapPacing pacing{false, 0, framepacing::noDeadline, 0, nullptr, false};

template <typename Function>
Function procedure(const char* name) {
  const PROC found = wglGetProcAddress(name);
  // Cast through void(*)(), the function type that converts to any other.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

bool offersSwapControl() {
  const auto extensions = procedure<ExtensionsStringFunction>("wglGetExtensionsStringEXT");
  if (extensions == nullptr) {
    return false;
  }
  const char* names = extensions();
  const char* wanted = "WGL_EXT_swap_control";
  const std::size_t length = std::strlen(wanted);
  for (const char* at = names; at != nullptr && (at = std::strstr(at, wanted)) != nullptr;
       at += length) {
    const bool starts = at == names || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) {
      return true;
    }
  }
  return false;
}

// Vertical sync, where the driver lets the program ask for it. It needs the
// current context, which the first swap has.
void askSwapInterval() {
  pacing.intervalAsked = true;
  if (offersSwapControl()) {
    const auto swapInterval = procedure<SwapIntervalFunction>("wglSwapIntervalEXT");
    if (swapInterval != nullptr) {
      swapInterval(1);
    }
  }
}

std::int64_t counterNowNs() {
  if (pacing.counterFrequency == 0) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    pacing.counterFrequency = frequency.QuadPart;
  }
  LARGE_INTEGER count{};
  QueryPerformanceCounter(&count);
  // Whole seconds and the rest apart, so that the product cannot overflow.
  const std::int64_t frequency = pacing.counterFrequency;
  return count.QuadPart / frequency * nanosecondsPerSecond +
         count.QuadPart % frequency * nanosecondsPerSecond / frequency;
}

// The refresh rate of the monitor that shows the window behind `dc`; 0 when
// unknown (the system reports 0 or 1 for "the hardware's default").
int displayRefreshRate(HDC dc) {
  MONITORINFOEXA monitor{};
  monitor.cbSize = sizeof monitor;
  const HMONITOR handle = MonitorFromWindow(WindowFromDC(dc), MONITOR_DEFAULTTOPRIMARY);
  const char* device = GetMonitorInfoA(handle, &monitor) ? monitor.szDevice : nullptr;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsA(device, ENUM_CURRENT_SETTINGS, &mode) || mode.dmDisplayFrequency <= 1) {
    return 0;
  }
  return static_cast<int>(mode.dmDisplayFrequency);
}

HANDLE waitTimer() {
  if (!pacing.timerMade) {
    pacing.timerMade = true;
    pacing.timer =
        CreateWaitableTimerExW(nullptr, nullptr, highResolutionTimerFlag, TIMER_ALL_ACCESS);
    if (pacing.timer == nullptr) {
      pacing.timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
  }
  return pacing.timer;
}

void sleepFor(std::int64_t nanoseconds) {
  const HANDLE timer = waitTimer();
  LARGE_INTEGER due{};
  // Negative: a time relative to now, in units of 100 ns.
  due.QuadPart = -(nanoseconds / nanosecondsPerTimerUnit);
  if (timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(timer, INFINITE);
  } else {
    Sleep(static_cast<DWORD>(nanoseconds / 1'000'000));
  }
}

void paceFrame(HDC dc) {
  if (pacing.periodNs == 0) {
    pacing.periodNs = framepacing::refreshPeriodNs(displayRefreshRate(dc));
  }
  const std::int64_t now = counterNowNs();
  pacing.deadline = framepacing::frameDeadline(now, pacing.deadline, pacing.periodNs);
  if (pacing.deadline > now) {
    sleepFor(pacing.deadline - now);
  }
}

}  // namespace

BOOL WINAPI pacedSwapBuffers(HDC dc) {
  if (!pacing.intervalAsked) {
    askSwapInterval();
  }
  const BOOL swapped = SwapBuffers(dc);
  paceFrame(dc);
  return swapped;
}
