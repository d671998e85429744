// The mouse's buffer (order, overflow, size, reading without records, resizing)
// and the items that SDL's mouse events make.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/sdl/mouse_buffer.h"

namespace {

using sdlbackend::maxItemsPerEvent;
using sdlbackend::MouseBuffer;
using sdlbackend::mouseItemsOf;

// Items told apart by their data.
DIDEVICEOBJECTDATA numbered(DWORD number) {
  // The number goes into dwData and dwSequence and, plus 1000, into dwTimeStamp, so item 7 carries
  // data 7, time 1007 and sequence 7. The read helper below compares dwData alone.
  return {DIMOFS_X, number, 1000 + number, number, 0};
}

void pushNumbers(MouseBuffer& buffer, DWORD first, DWORD last) {
  for (DWORD number = first; number <= last; ++number) {
    buffer.push(numbered(number));
  }
}

struct Read {
  HRESULT result;
  std::vector<DWORD> numbers;
};

// Asks for up to `asked` items and returns the result with the numbers received. The array has one
// element more than asked for, all preset to 999, so items[count] exists even when the read fills
// its whole request, and a changed 999 there betrays a write past the count. Numbers pushed by the
// tests must therefore stay clear of 999; the largest here is 257.
Read read(MouseBuffer& buffer, DWORD asked) {
  std::vector<DIDEVICEOBJECTDATA> items(asked + 1, numbered(999));
  DWORD count = asked;
  Read done{buffer.read(items.data(), &count), {}};
  EXPECT_LE(count, asked);
  for (DWORD i = 0; i < count; ++i) {
    done.numbers.push_back(items[i].dwData);
  }
  EXPECT_EQ(items[count].dwData, 999U) << "an item written past the count";
  return done;
}

// Empty when last is below first, which the size 0 case further down relies on: range(2, 1).
std::vector<DWORD> range(DWORD first, DWORD last) {
  std::vector<DWORD> numbers;
  for (DWORD number = first; number <= last; ++number) {
    numbers.push_back(number);
  }
  return numbers;
}

TEST(MouseBuffer, HandsOutTheOldestFirstAcrossTheEndOfTheRing) {
  MouseBuffer buffer;
  buffer.resize(5);
  // Three in, then two and one out, in each round: the oldest item travels
  // round the ring of five.
  for (DWORD first = 1; first < 20; first += 3) {
    pushNumbers(buffer, first, first + 2);
    const Read two = read(buffer, 2);
    EXPECT_EQ(two.result, DI_OK);
    ASSERT_EQ(two.numbers, range(first, first + 1));
    ASSERT_EQ(read(buffer, 1).numbers, range(first + 2, first + 2));
  }
  // Seven rounds passed 21 items through five places and each round took out what it put in, so
  // nothing is left: an empty read is DI_OK with a count of zero.
  const Read empty = read(buffer, 1);
  EXPECT_EQ(empty.result, DI_OK);
  EXPECT_TRUE(empty.numbers.empty());
}

TEST(MouseBuffer, OverflowKeepsTheNewestAndIsReportedOnce) {
  MouseBuffer buffer;
  buffer.resize(4);
  // Seven items into four places: 1, 2 and 3 are dropped and 4 to 7 stay.
  pushNumbers(buffer, 1, 7);

  const Read first = read(buffer, 2);
  EXPECT_EQ(first.result, DI_BUFFEROVERFLOW);
  EXPECT_EQ(first.numbers, range(4, 5));
  // The first read already reported the loss, so this one is DI_OK although it gets fewer items
  // than the ten asked for.
  const Read second = read(buffer, 10);
  EXPECT_EQ(second.result, DI_OK);
  EXPECT_EQ(second.numbers, range(6, 7));

  // Filling up to the size exactly is no overflow.
  pushNumbers(buffer, 8, 11);
  const Read full = read(buffer, 10);
  EXPECT_EQ(full.result, DI_OK);
  EXPECT_EQ(full.numbers, range(8, 11));
}

TEST(MouseBuffer, HoldsTheSizeSetCutToTheCapacity) {
  struct Case {
    DWORD asked;
    DWORD held;
  };
  const Case cases[] = {
      {0, 0}, {1, 1}, {32, 32}, {256, 256}, {257, 256}, {0xFFFFFFFF, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    MouseBuffer buffer;
    buffer.resize(c.asked);
    EXPECT_EQ(buffer.size(), c.held);
    pushNumbers(buffer, 1, c.held + 1);
    // 1000 is more than the capacity of 256, so one read empties the buffer. With 256 held, 1 to
    // 257 go in and 2 to 257 come out.
    const Read done = read(buffer, 1000);
    // One item more than it holds: the first is dropped (and with size 0,
    // nothing is kept, and nothing counts as lost).
    EXPECT_EQ(done.numbers, range(2, c.held + 1));
    EXPECT_EQ(done.result, c.held == 0 ? DI_OK : DI_BUFFEROVERFLOW);
  }
}

TEST(MouseBuffer, ReadingWithoutRecordsCountsAndTakesTheItems) {
  MouseBuffer buffer;
  buffer.resize(8);
  pushNumbers(buffer, 1, 3);

  EXPECT_EQ(read(buffer, 1).numbers, range(1, 1));
  DWORD count = 100;
  // A null array still removes the items: 2 and 3 are left after the read above, so the 100 asked
  // for comes back as 2 and the buffer is empty.
  EXPECT_EQ(buffer.read(nullptr, &count), DI_OK);
  EXPECT_EQ(count, 2U);
  EXPECT_EQ(buffer.count(), 0U);
}

TEST(MouseBuffer, ResizingEmptiesTheBufferAndForgetsAnOverflow) {
  MouseBuffer buffer;
  buffer.resize(2);
  pushNumbers(buffer, 1, 5);
  // Items 4 and 5 and an unreported overflow are pending here; resizing must clear both, or the
  // read would give items or DI_BUFFEROVERFLOW.
  buffer.resize(3);
  const Read done = read(buffer, 10);
  EXPECT_EQ(done.result, DI_OK);
  EXPECT_TRUE(done.numbers.empty());
}

// SDL events as the X11 driver fills them.
SDL_Event motion(Sint32 xrel, Sint32 yrel) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.timestamp = 4242;
  event.motion.xrel = xrel;
  event.motion.yrel = yrel;
  return event;
}

SDL_Event wheel(Sint32 y, Uint32 direction) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.timestamp = 4242;
  event.wheel.y = y;
  event.wheel.direction = direction;
  return event;
}

SDL_Event button(Uint8 number, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.timestamp = 4242;
  event.button.button = number;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  return event;
}

SDL_Event keyDown() {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_H;
  return event;
}

TEST(MouseItems, EachEventMakesTheItemsOfTheStandardMouseFormat) {
  struct Item {
    DWORD offset;
    DWORD data;
  };
  struct Case {
    const char* name;
    SDL_Event event;
    std::vector<Item> items;
  };
  // Negative values appear as two's complement DWORDs: -3 is 0xFFFFFFFD, and two wheel steps
  // toward are -2 * 120 = -240 = 0xFFFFFF10. A flipped wheel has its sign turned back, so -1 gives
  // 120.
  const Case cases[] = {
      {"motion on both axes", motion(-3, 5), {{DIMOFS_X, 0xFFFFFFFD}, {DIMOFS_Y, 5}}},
      {"motion along y only", motion(0, -1), {{DIMOFS_Y, 0xFFFFFFFF}}},
      {"no motion", motion(0, 0), {}},
      {"wheel away", wheel(1, SDL_MOUSEWHEEL_NORMAL), {{DIMOFS_Z, 120}}},
      {"wheel two toward", wheel(-2, SDL_MOUSEWHEEL_NORMAL), {{DIMOFS_Z, 0xFFFFFF10}}},
      {"wheel away, flipped", wheel(-1, SDL_MOUSEWHEEL_FLIPPED), {{DIMOFS_Z, 120}}},
      {"horizontal wheel only", wheel(0, SDL_MOUSEWHEEL_NORMAL), {}},
      {"left down", button(SDL_BUTTON_LEFT, true), {{DIMOFS_BUTTON0, 0x80}}},
      {"left up", button(SDL_BUTTON_LEFT, false), {{DIMOFS_BUTTON0, 0}}},
      {"right down", button(SDL_BUTTON_RIGHT, true), {{DIMOFS_BUTTON1, 0x80}}},
      {"middle up", button(SDL_BUTTON_MIDDLE, false), {{DIMOFS_BUTTON2, 0}}},
      {"first side button down", button(SDL_BUTTON_X1, true), {{DIMOFS_BUTTON3, 0x80}}},
      {"second side button", button(SDL_BUTTON_X2, true), {}},
      {"a key", keyDown(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DIDEVICEOBJECTDATA out[maxItemsPerEvent];
    const std::size_t count = mouseItemsOf(c.event, 77, out);
    // Fatal on a mismatch, because the loop indexes c.items by count.
    ASSERT_EQ(count, c.items.size());
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(out[i].dwOfs, c.items[i].offset);
      EXPECT_EQ(out[i].dwData, c.items[i].data);
      EXPECT_EQ(out[i].dwTimeStamp, 4242U);
      // The sequence number is the caller's, the same for both items of a two-axis motion.
      EXPECT_EQ(out[i].dwSequence, 77U);
      EXPECT_EQ(out[i].uAppData, 0U);
    }
  }
}

}  // namespace
