// The picture control drawn for real, in an offscreen window.
#include <gtest/gtest.h>
#include <gtkmm/offscreenwindow.h>

#include <memory>
#include <string>
#include <vector>

#include "GtkSupport.h"
#include "app/ProductFromBuild.h"
#include "platform/Resources.h"
#include "ui/Picture.h"

namespace {

using namespace testsupport;

// Draws the picture control in an offscreen window and checks whether it decoded its data and at
// which size. Shown drives each test: it sizes the widget, runs the loop until the widget has that
// size, then draws it once, after which the test reads failed and decoded. A picture must be
// declared before its Shown, which keeps a reference to it and takes the widget out of the window
// when it goes. logoBytes copies the logo out of the resources, so a case can damage its own copy.
std::vector<std::byte> logoBytes() {
  const platform::resources::Bytes bytes(app::product().pictures.logo.c_str());
  return {bytes.span().begin(), bytes.span().end()};
}

// Shows the picture at `width` x `height` and waits until it has been drawn at that size.
class Shown {
 public:
  // Expects rather than asserts, since ASSERT returns a value-less result from its function, which
  // a constructor does not allow. A size never reached is reported here and the test goes on.
  Shown(ui::Picture& picture, int width, int height) : picture_(picture) {
    picture_.widget().set_size_request(width, height);
    window_.add(picture_.widget());
    window_.show_all();
    EXPECT_TRUE(drawnAt(width, height));
  }
  // Takes the widget out first, so that window_ is destroyed without the child, which is still the
  // picture's.
  ~Shown() { window_.remove(); }

  // Lays the picture out at the new size and draws it there once.
  bool drawnAt(int width, int height) {
    picture_.widget().set_size_request(width, height);
    window_.resize(1, 1);  // the window follows its child's request, also when it shrinks
    auto& area = picture_.widget();
    if (!runUntil([&] { return area.get_allocated_width() == width && area.get_allocated_height() == height; }))
      return false;
    // Draws at once onto a surface of the test's own instead of waiting for a frame, so the
    // outcome of drawing can be read as soon as this returns.
    const auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
    gtk_widget_draw(area.gobj(), Cairo::Context::create(surface)->cobj());
    return true;
  }

 private:
  ui::Picture& picture_;
  Gtk::OffscreenWindow window_;
};

struct CorruptCase {
  const char* name;
  // A function and not the bytes themselves, so the data is made when its test runs.
  std::vector<std::byte> (*bytes)();
};

class CorruptPicture : public testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptPicture, FailsQuietlyAndLeavesItsRectangleEmpty) {
  ui::Picture picture("Image1", GetParam().bytes());
  Shown shown(picture, 80, 60);
  EXPECT_TRUE(picture.failed());
  EXPECT_FALSE(picture.decoded());
  // Drawn again (a new size), it does not try once more.
  EXPECT_TRUE(shown.drawnAt(90, 70));
  EXPECT_TRUE(picture.failed());
  EXPECT_FALSE(picture.decoded());
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptPicture,
                         testing::Values(CorruptCase{"MiddleOverwritten",
                                                     [] {
                                                       auto data = logoBytes();
                                                       // Overwrites the 128 bytes around the middle and
                                                       // leaves the start as it was. The logo must have at
                                                       // least 128 bytes, since the unsigned size() / 2 -
                                                       // 64 would wrap below that.
                                                       for (std::size_t i = data.size() / 2 - 64;
                                                            i < data.size() / 2 + 64; ++i)
                                                         data[i] = std::byte{0xFF};
                                                       return data;
                                                     }},
                                         CorruptCase{"Truncated",
                                                     [] {
                                                       auto data = logoBytes();
                                                       data.resize(data.size() / 2);
                                                       return data;
                                                     }},
                                         CorruptCase{"NotAJpeg",
                                                     [] { return std::vector<std::byte>(500, std::byte{0x42}); }},
                                         CorruptCase{"Empty", [] { return std::vector<std::byte>{}; }}),
                         [](const testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

TEST(Picture, MissingResourceFailsQuietly) {
  ui::Picture picture("Image2", std::string("/example/shuolan/no-such-picture.jpg"));
  Shown shown(picture, 40, 30);
  EXPECT_TRUE(picture.failed());
  EXPECT_FALSE(picture.decoded());
}

struct SizeCase {
  int width, height;
  int decodedWidth, decodedHeight;  // full size 129 x 112, or the libjpeg scale n/8 that covers the drawn size
};

class DrawnPicture : public testing::TestWithParam<SizeCase> {};

// The scale is the smallest n/8 that covers both sides, with the results rounded up. For 60 x 50,
// 3/8 gives 49 x 42, which is too small, and 4/8 gives 65 x 56.
TEST_P(DrawnPicture, IsDecodedAtTheSmallestSizeCoveringTheDrawnSize) {
  const SizeCase& c = GetParam();
  ui::Picture picture("Image2", logoBytes());
  Shown shown(picture, c.width, c.height);
  ASSERT_FALSE(picture.failed());
  const auto decoded = picture.decoded();
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->get_width(), c.decodedWidth);
  EXPECT_EQ(decoded->get_height(), c.decodedHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawnPicture,
                         testing::Values(SizeCase{129, 112, 129, 112},   // as stored
                                         SizeCase{105, 77, 113, 98},     // the header band's logo: 7/8
                                         SizeCase{60, 50, 65, 56},       // 4/8
                                         SizeCase{10, 10, 17, 14},       // 1/8
                                         SizeCase{300, 200, 129, 112}),  // stretched beyond full size
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           // GoogleTest allows just letters, digits and underscores in these
                           // names, so a case reads At60x50.
                           return "At" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(Picture, IsDecodedAgainWhenDrawnAtAnotherSize) {
  ui::Picture picture("Image1", std::string(app::product().pictures.logo.c_str()));
  Shown shown(picture, 10, 10);
  ASSERT_TRUE(picture.decoded());
  EXPECT_EQ(picture.decoded()->get_width(), 17);
  ASSERT_TRUE(shown.drawnAt(129, 112));
  EXPECT_EQ(picture.decoded()->get_width(), 129);
  // The picture decoded at 129 x 112 would cover this size too; the width of 65 below shows that
  // shrinking also brings a new decode.
  ASSERT_TRUE(shown.drawnAt(60, 50));
  const auto atSixty = picture.decoded();
  EXPECT_EQ(atSixty->get_width(), 65);
  // Drawn again at the same size, the picture is not decoded again.
  ASSERT_TRUE(shown.drawnAt(60, 50));
  // Compares the pointers, not the pixels: a second decode would have put another object in its
  // place.
  EXPECT_EQ(picture.decoded(), atSixty);
  EXPECT_FALSE(picture.failed());
}

}  // namespace
