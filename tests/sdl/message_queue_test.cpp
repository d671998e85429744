// The message queue: order, a full ring, and when WM_QUIT comes out.
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/sdl/message_queue.h"

namespace {

using sdlbackend::MessageQueue;

// Messages told apart by their wParam.
MSG numbered(WPARAM number) {
  MSG message{};
  message.message = WM_USER;
  message.wParam = number;
  return message;
}

WPARAM retrieveNumber(MessageQueue& queue) {
  MSG message{};
  EXPECT_TRUE(queue.retrieve(&message));
  return message.wParam;
}

TEST(MessageQueue, KeepsPostingOrderAcrossTheEndOfTheRing) {
  MessageQueue queue;
  WPARAM posted = 0;
  WPARAM expected = 0;
  // Three rounds of filling the ring half-way and draining it, so the oldest
  // message travels past the end of the storage.
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < MessageQueue::capacity / 2 + 3; ++i) {
      ASSERT_TRUE(queue.post(numbered(++posted)));
    }
    while (expected < posted) {
      ASSERT_EQ(retrieveNumber(queue), ++expected);
    }
  }
  MSG message{};
  EXPECT_FALSE(queue.retrieve(&message));
}

TEST(MessageQueue, RefusesAMessageWhenFullAndKeepsTheOthers) {
  MessageQueue queue;
  for (WPARAM i = 1; i <= MessageQueue::capacity; ++i) {
    ASSERT_TRUE(queue.post(numbered(i)));
  }
  EXPECT_FALSE(queue.post(numbered(999)));
  for (WPARAM i = 1; i <= MessageQueue::capacity; ++i) {
    EXPECT_EQ(retrieveNumber(queue), i);
  }
  MSG message{};
  EXPECT_FALSE(queue.retrieve(&message));
}

TEST(MessageQueue, QuitComesOnceAfterEveryPostedMessage) {
  MessageQueue queue;
  queue.post(numbered(1));
  queue.postQuit(-1);
  queue.post(numbered(2));  // posted after the quit, still retrieved before it

  EXPECT_EQ(retrieveNumber(queue), 1U);
  EXPECT_EQ(retrieveNumber(queue), 2U);
  MSG message{};
  ASSERT_TRUE(queue.retrieve(&message));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_EQ(static_cast<int>(message.wParam), -1);

  MSG untouched = numbered(77);
  EXPECT_FALSE(queue.retrieve(&untouched));
  EXPECT_EQ(untouched.wParam, 77U);
}

}  // namespace
