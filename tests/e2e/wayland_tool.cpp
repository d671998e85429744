// veltrix_wayland_tool LAYOUT: what the end-to-end tests do on a Wayland
// compositor, as the XTEST extension and XGetImage do it on an X server: one
// virtual keyboard on the compositor's first seat, typed on, and copies of
// the screen.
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
//   capture X Y W H FILE
//                     writes the screen's rectangle at (X, Y), W × H pixels,
//                     to FILE as a binary PPM
//
// Each command is answered with one line on stdout once the compositor has
// taken it: "ok", "ok NAME" for position, or "error: WHY". The tool keeps
// its connection open between commands, so that a copy of the screen costs
// about one frame of the compositor. It exits at the end of stdin, or with 1
// and one line on stderr when it cannot start.
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace {

// wl_keyboard's key states.
constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kPressed = 1;
// evdev codes are XKB's keycodes less 8.
constexpr xkb_keycode_t kEvdevOffset = 8;

struct Globals {
  wl_seat* seat = nullptr;
  wl_output* output = nullptr;
  wl_shm* shm = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
  zwlr_screencopy_manager_v1* screencopy = nullptr;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
  Globals& globals = *static_cast<Globals*>(data);
  const auto is = [interface](const wl_interface& wanted) {
    return std::strcmp(interface, wanted.name) == 0;
  };
  const auto bind = [registry, name](const wl_interface& wanted) {
    return wl_registry_bind(registry, name, &wanted, 1);
  };
  if (globals.seat == nullptr && is(wl_seat_interface)) {
    globals.seat = static_cast<wl_seat*>(bind(wl_seat_interface));
  } else if (globals.output == nullptr && is(wl_output_interface)) {
    globals.output = static_cast<wl_output*>(bind(wl_output_interface));
  } else if (is(wl_shm_interface)) {
    globals.shm = static_cast<wl_shm*>(bind(wl_shm_interface));
  } else if (is(zwp_virtual_keyboard_manager_v1_interface)) {
    globals.keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        bind(zwp_virtual_keyboard_manager_v1_interface));
  } else if (is(zwlr_screencopy_manager_v1_interface)) {
    globals.screencopy =
        static_cast<zwlr_screencopy_manager_v1*>(bind(zwlr_screencopy_manager_v1_interface));
  }
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

int fail(const char* why) {
  std::fprintf(stderr, "veltrix_wayland_tool: %s\n", why);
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

// One copy of the screen under way: what the compositor says of it.
struct Copy {
  std::uint32_t format = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t stride = 0;
  bool offered = false;  // the buffer event came
  bool yInverted = false;
  bool done = false;  // ready or failed came
  bool failed = false;
};

void onBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
              std::uint32_t height, std::uint32_t stride) {
  Copy& copy = *static_cast<Copy*>(data);
  copy.format = format;
  copy.width = width;
  copy.height = height;
  copy.stride = stride;
  copy.offered = true;
}

void onFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
  static_cast<Copy*>(data)->yInverted = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void onReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
  static_cast<Copy*>(data)->done = true;
}

void onFailed(void* data, zwlr_screencopy_frame_v1*) {
  Copy& copy = *static_cast<Copy*>(data);
  copy.done = true;
  copy.failed = true;
}

const zwlr_screencopy_frame_v1_listener kFrameListener = {onBuffer, onFlags, onReady, onFailed};

// Writes the copied pixels, 32 bits each with red, green and blue in bits
// 16-23, 8-15 and 0-7 (the XRGB and ARGB formats of wl_shm), as a PPM.
bool writePpm(const Copy& copy, const unsigned char* pixels, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << copy.width << ' ' << copy.height << "\n255\n";
  std::string row(static_cast<std::size_t>(copy.width) * 3, '\0');
  for (std::uint32_t y = 0; y < copy.height; ++y) {
    const std::uint32_t source = copy.yInverted ? copy.height - 1 - y : y;
    const unsigned char* line = pixels + static_cast<std::size_t>(source) * copy.stride;
    for (std::uint32_t x = 0; x < copy.width; ++x) {
      std::uint32_t value = 0;
      std::memcpy(&value, line + static_cast<std::size_t>(x) * 4, sizeof value);
      row[x * 3] = static_cast<char>((value >> 16) & 0xFF);
      row[x * 3 + 1] = static_cast<char>((value >> 8) & 0xFF);
      row[x * 3 + 2] = static_cast<char>(value & 0xFF);
    }
    file.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  return static_cast<bool>(file);
}

// Copies the rectangle of the screen into a shared-memory buffer and writes
// it to `path`; what went wrong, or empty.
std::string capture(wl_display* display, const Globals& globals, int x, int y, int width,
                    int height, const std::string& path) {
  Copy copy;
  zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output_region(
      globals.screencopy, 0, globals.output, x, y, width, height);
  zwlr_screencopy_frame_v1_add_listener(frame, &kFrameListener, &copy);
  while (!copy.offered && !copy.done && wl_display_dispatch(display) >= 0) {
  }
  const bool readable =
      copy.format == WL_SHM_FORMAT_XRGB8888 || copy.format == WL_SHM_FORMAT_ARGB8888;
  if (!copy.offered || !readable) {
    zwlr_screencopy_frame_v1_destroy(frame);
    return "the compositor offers no buffer of a known format";
  }
  const std::size_t size = static_cast<std::size_t>(copy.stride) * copy.height;
  const int fd = memfd_create("veltrix-screen", MFD_CLOEXEC);
  void* pixels = fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0
                     ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
  std::string why;
  if (pixels == MAP_FAILED) {
    why = "cannot make the buffer";
  } else {
    wl_shm_pool* pool = wl_shm_create_pool(globals.shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(
        pool, 0, static_cast<std::int32_t>(copy.width), static_cast<std::int32_t>(copy.height),
        static_cast<std::int32_t>(copy.stride), copy.format);
    zwlr_screencopy_frame_v1_copy(frame, buffer);
    while (!copy.done && wl_display_dispatch(display) >= 0) {
    }
    if (!copy.done || copy.failed) {
      why = "the compositor did not copy the screen";
    } else if (!writePpm(copy, static_cast<const unsigned char*>(pixels), path)) {
      why = "cannot write the picture";
    }
    wl_buffer_destroy(buffer);
    wl_shm_pool_destroy(pool);
    munmap(pixels, size);
  }
  if (fd >= 0) {
    close(fd);
  }
  zwlr_screencopy_frame_v1_destroy(frame);
  return why;
}

// Carries out one command line; its answer.
std::string carryOut(const std::string& line, wl_display* display, const Globals& globals,
                     zwp_virtual_keyboard_v1* keyboard, xkb_keymap* keymap) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "capture") {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string path;
    if (!(words >> x >> y >> width >> height >> path) || width <= 0 || height <= 0) {
      return "error: capture X Y W H FILE";
    }
    const std::string why = capture(display, globals, x, y, width, height, path);
    return why.empty() ? "ok" : "error: " + why;
  }
  xkb_keysym_t keysym = 0;
  words >> keysym;
  const xkb_keycode_t key = keyCarrying(keymap, keysym);
  if (key == 0) {
    return "error: no key carries that keysym";
  }
  if (command == "down" || command == "up") {
    zwp_virtual_keyboard_v1_key(keyboard, milliseconds(), key - kEvdevOffset,
                                command == "down" ? kPressed : kReleased);
    return "ok";
  }
  if (command == "position") {
    return std::string("ok ") + xkb_keymap_key_get_name(keymap, key);
  }
  return "error: unknown command";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    return fail("usage: veltrix_wayland_tool LAYOUT");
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
  if (globals.seat == nullptr || globals.keyboards == nullptr || globals.output == nullptr ||
      globals.shm == nullptr || globals.screencopy == nullptr) {
    return fail("the compositor offers no seat, output, virtual keyboards or screen copies");
  }
  zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards, globals.seat);
  if (!sendKeymap(keyboard, keymap) || wl_display_roundtrip(display) < 0) {
    return fail("the compositor did not take the keymap");
  }

  for (std::string line; std::getline(std::cin, line);) {
    const std::string answer = carryOut(line, display, globals, keyboard, keymap);
    if (wl_display_roundtrip(display) < 0) {
      return fail("lost the connection to the compositor");
    }
    std::printf("%s\n", answer.c_str());
    std::fflush(stdout);
  }
  zwp_virtual_keyboard_v1_destroy(keyboard);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return 0;
}
