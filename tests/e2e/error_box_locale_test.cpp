// The error box on X in locales that are not UTF-8: it shows its whole
// text, as in a UTF-8 locale, both zenity's box and SDL's own where zenity is
// missing.
#include <gtest/gtest.h>

#include <optional>

#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

// Of the program's three boxes, the one whose text has an é: its context is
// refused, on a server without indirect GLX. The box is zenity's, or SDL's
// own where zenity is missing.
class ErrorBoxInLocale : public ProgramOnItsOwnDisplay {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
  void prepare() override { startDisplay(); }

  // Starts `copy` of the program in `locale` and finds its box.
  std::optional<Window> showBox(ChildProcess& copy, const BoxLocale& locale) {
    Launch changes = inLocale(locale);
    changes.setEnv.emplace_back("LIBGL_ALWAYS_INDIRECT", "1");
    if (!zenity) {
      changes.setEnv.emplace_back("PATH", "/nonexistent");
    }
    EXPECT_EQ(copy.start(programLaunch(changes)), "");
    const std::optional<Window> box = x.waitForWindow(kErrorCaption, true, startTimeout());
    EXPECT_TRUE(box) << "no error box was shown in " << locale.name << "; the program "
                     << describe(copy);
    return box;
  }

  Picture pictureOf(Window box) {
    const std::optional<WindowGeometry> shown = x.geometry(box);
    return shown ? x.capture(shown->x, shown->y, shown->width, shown->height) : Picture{};
  }

  // Dismisses the box; the program then ends as after any refused context.
  void closeBox(ChildProcess& copy, Window box) {
    x.sendDeleteWindow(box);
    ASSERT_NO_FATAL_FAILURE(expectEnds(copy, exitedWith(255), "after its box was closed"));
  }

  void expectTheWholeTextInEveryLocale();

  bool zenity = true;  // on the program's PATH
};

void ErrorBoxInLocale::expectTheWholeTextInEveryLocale() {
  // The model: the box as a UTF-8 locale shows it, once drawn (text and
  // button on the background) and still.
  const std::optional<Window> reference = showBox(program, {"C.UTF-8", "LANG", "C.UTF-8"});
  ASSERT_TRUE(reference);
  Picture model;
  ASSERT_EQ(waitForDrawnAndStill([&] { return pictureOf(*reference); }, startTimeout(), model), "")
      << "the box in C.UTF-8";
  ASSERT_NO_FATAL_FAILURE(closeBox(program, *reference));

  const BoxLocale locales[] = {
      {"LANG=C", "LANG", "C"},
      {"no locale variable", nullptr, nullptr},
      {"LC_ALL=C", "LC_ALL", "C"},
      {"a locale the system lacks", "LANG", "fr_FR.ISO-8859-1"},
      {"an ISO-8859-9 locale", "LANG", "tr_TR.ISO-8859-9"},
  };
  for (const BoxLocale& locale : locales) {
    SCOPED_TRACE(locale.name);
    ChildProcess copy;
    const std::optional<Window> box = showBox(copy, locale);
    ASSERT_TRUE(box);
    Picture seen;
    EXPECT_EQ(pollUntil(startTimeout(), "the box as it shows in C.UTF-8",
                        [&] { return samePicture(seen = pictureOf(*box), model); }),
              "");
    EXPECT_EQ(seen.width, model.width) << "the box is not as wide as its whole text";
    ASSERT_NO_FATAL_FAILURE(closeBox(copy, *box));
  }
}

TEST_F(ErrorBoxInLocale, ShowsTheWholeTextAsInAUtf8Locale) {
  expectTheWholeTextInEveryLocale();
}

TEST_F(ErrorBoxInLocale, ShowsTheWholeTextAsInAUtf8LocaleWithoutZenity) {
  zenity = false;
  expectTheWholeTextInEveryLocale();
}

}  // namespace
}  // namespace e2e
