// What a process of the program is doing, read from /proc as another
// process on the machine sees it: the processes it has started, its state
// (whether it runs, is stopped or has ended), which signals it ignores, and
// the system call its main thread waits in.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/e2e/poll.h"

namespace e2e {

// The processes that `pid` has started and not yet reaped, from every one of
// its threads.
std::vector<pid_t> childrenOf(pid_t pid);

// The state letter of `pid` in its stat (R, S, T, Z ...); 0 once it is gone.
char processState(pid_t pid);

// Whether `pid` has stopped running: gone, or a zombie that nobody reaped.
bool hasEnded(pid_t pid);
// Whether `pid` comes to have stopped running within `timeout`.
bool waitForEnd(pid_t pid, Milliseconds timeout);

// Whether `pid` ignores `signal`, from the mask of ignored signals in its
// status.
bool ignoresSignal(pid_t pid, int signal);

// What each thread of `pid` is doing, for the message of a test that finds
// the program still running where it should have ended: its name, its state
// letter and the kernel function it waits in ("veltrix S do_sys_poll"),
// threads alike counted together ("15 x llvmpipe-0 S futex_wait_queue" names
// the first of them). Empty once it is gone.
std::string threadStates(pid_t pid);

// The system call that the main thread of `pid` is blocked in, or -1 while
// it runs (or is gone).
long currentSystemCall(pid_t pid);

// Whether the main thread of `pid` comes to be seen waiting for input
// (poll, select) at every look for 200 ms, before `timeout`: a program that
// draws sleeps in its frame pacer or runs between two looks, a dozen times in
// that time. Until it has read the event that hid its window, the program
// still draws; that only delays the settling. `lastSeen` is the system call
// of the last look, for the message of a failing test.
bool settlesIntoWaitingForInput(pid_t pid, Milliseconds timeout, long& lastSeen);

}  // namespace e2e
