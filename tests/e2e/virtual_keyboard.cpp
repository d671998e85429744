// veltrix_virtual_keyboard LAYOUT: one virtual keyboard on a Wayland
// compositor's first seat, typed on by the end-to-end tests, as the XTEST
// extension types on an X server.
//
// The keyboard's keymap is the standard evdev one with the XKB layout LAYOUT
// ("us", "fr" ...), and the keys it sends are real evdev codes, so that a
// program that reads keys by position sees them where a user's keyboard has
// them. Commands come one a line on stdin, each key given by a keysym's
// number (those of X and of xkbcommon are the same):
//
//   down KEYSYM       presses the key that carries KEYSYM without a modifier
//   up KEYSYM         releases it
//   position KEYSYM   names the key's position ("AD01") and sends nothing
//
// Each command is answered with one line on stderr once the compositor has
// taken it: "ok", "ok NAME" for position, or "error: WHY". The tool exits at
// the end of stdin, or with 1 and one line on stderr when it cannot start.
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

// wl_keyboard's key states.
constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kPressed = 1;
// evdev codes are XKB's keycodes less 8.
constexpr xkb_keycode_t kEvdevOffset = 8;

struct Globals {
  wl_seat* seat = nullptr;
  zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
  Globals& globals = *static_cast<Globals*>(data);
  if (globals.seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0) {
    globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    globals.manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  }
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

int fail(const char* why) {
  std::fprintf(stderr, "veltrix_virtual_keyboard: %s\n", why);
  return 1;
}

std::uint32_t milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The first key that carries `keysym` at its first level, or 0 for none.
xkb_keycode_t keyCarrying(xkb_keymap* keymap, xkb_keysym_t keysym) {
  for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap);
       ++key) {
    const xkb_keysym_t* symbols = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, key, 0, 0, &symbols);
    for (int i = 0; i < count; ++i) {
      if (symbols[i] == keysym) {
        return key;
      }
    }
  }
  return 0;
}

// Hands the compositor the keymap as a sealed-size file.
bool sendKeymap(zwp_virtual_keyboard_v1* keyboard, xkb_keymap* keymap) {
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  if (text == nullptr) {
    return false;
  }
  const std::size_t size = std::strlen(text) + 1;
  const int fd = memfd_create("veltrix-keymap", MFD_CLOEXEC);
  bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
  std::free(text);
  if (written) {
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(size));
  }
  if (fd >= 0) {
    close(fd);
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    return fail("usage: veltrix_virtual_keyboard LAYOUT");
  }
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names = {"evdev", "pc105", argv[1], "", ""};
  xkb_keymap* keymap = context != nullptr
                           ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                           : nullptr;
  if (keymap == nullptr) {
    return fail("cannot compile the keymap of that layout");
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    return fail("cannot reach the Wayland compositor");
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  if (globals.seat == nullptr || globals.manager == nullptr) {
    return fail("the compositor offers no seat or no virtual keyboards");
  }
  zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
  if (!sendKeymap(keyboard, keymap) || wl_display_roundtrip(display) < 0) {
    return fail("the compositor did not take the keymap");
  }

  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string command;
    xkb_keysym_t keysym = 0;
    words >> command >> keysym;
    const xkb_keycode_t key = keyCarrying(keymap, keysym);
    std::string answer = "ok";
    if (key == 0) {
      answer = "error: no key carries that keysym";
    } else if (command == "down" || command == "up") {
      zwp_virtual_keyboard_v1_key(keyboard, milliseconds(), key - kEvdevOffset,
                                  command == "down" ? kPressed : kReleased);
    } else if (command == "position") {
      answer += ' ';
      answer += xkb_keymap_key_get_name(keymap, key);
    } else {
      answer = "error: unknown command";
    }
    if (wl_display_roundtrip(display) < 0) {
      return fail("lost the connection to the compositor");
    }
    std::fprintf(stderr, "%s\n", answer.c_str());
  }
  zwp_virtual_keyboard_v1_destroy(keyboard);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return 0;
}
