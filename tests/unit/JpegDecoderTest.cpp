/*
 * Checks the JPEG decoder on two pictures bundled as resources, both intact and deliberately
 * damaged. Intact data goes through the header reader and the full decode, which must agree on the
 * size. The choice of a reduced scale is tested first as plain arithmetic, and then against the
 * size the decoder really produces for it. Damaged data must end in a JpegError with a telling
 * message. Most suites pair a parameter struct with a table of cases, and a small function turns
 * each case into its test name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/ProductFromBuild.h"
#include "platform/Resources.h"
#include "ui/JpegDecoder.h"

namespace {

// Copies the data out, so the result can be altered and outlives the resource handle, which is
// gone when the function returns.
std::vector<std::byte> resourceBytes(const char* path) {
  const platform::resources::Bytes bytes(path);
  return {bytes.span().begin(), bytes.span().end()};
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The path is not owned: it points into a string of app::product(), which must still exist when
// the tests run.
struct Bundled {
  const char* name;
  const char* path;
  int width, height;
};

class BundledJpeg : public testing::TestWithParam<Bundled> {};

TEST_P(BundledJpeg, HeaderAndFullDecodeGiveTheStoredSize) {
  const Bundled& b = GetParam();
  // Kept in a variable because the spans passed below are views of its data.
  const platform::resources::Bytes bytes(b.path);
  const ui::JpegSize size = ui::jpegSize(bytes.span());
  EXPECT_EQ(size.width, b.width);
  EXPECT_EQ(size.height, b.height);
  const auto picture = ui::decodeJpeg(bytes.span());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->get_width(), b.width);
  EXPECT_EQ(picture->get_height(), b.height);
  EXPECT_EQ(picture->get_n_channels(), 3);
  EXPECT_FALSE(picture->get_has_alpha());
}

INSTANTIATE_TEST_SUITE_P(Pictures, BundledJpeg,
                         testing::Values(Bundled{"Logo", app::product().pictures.logo.c_str(), 129, 112},
                                         Bundled{"Background", app::product().pictures.background.c_str(), 2204, 1653}),
                         [](const testing::TestParamInfo<Bundled>& info) { return std::string(info.param.name); });

TEST(JpegDecoder, DecodedLogoHasItsWhiteBackgroundInTheCorners) {
  const platform::resources::Bytes bytes(app::product().pictures.logo.c_str());
  const auto picture = ui::decodeJpeg(bytes.span());
  ASSERT_TRUE(picture);
  const int stride = picture->get_rowstride();
  const guint8* pixels = picture->get_pixels();
  const int w = picture->get_width(), h = picture->get_height();
  for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}}) {
    // Rows are found through the stride, not the width times 3, since a pixbuf may pad its rows.
    // The last row and column are reached with h - 1 and w - 1.
    const guint8* p = pixels + y * stride + x * 3;
    // JPEG is lossy, so white may come back slightly darker than 255; 240 leaves room for that.
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_GE(p[channel], 240) << "pixel " << x << "," << y << " channel " << channel;
  }
}

struct ScaleCase {
  ui::JpegSize stored, wanted;
  int eighths;
};

// Test names cannot contain a minus sign, so a height of -1 is spelled "minus1".
std::string sizeName(ui::JpegSize s) {
  auto n = [](int v) { return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v); };
  return n(s.width) + "x" + n(s.height);
}

class JpegScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(JpegScale, IsTheSmallestThatCoversTheWantedSize) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(ui::jpegScaleEighths(c.stored, c.wanted), c.eighths);
}

constexpr ui::JpegSize kBackground{2204, 1653}, kLogo{129, 112};

// A side scaled by n eighths is rounded up, and the smallest n for which both sides cover the
// wanted size wins. The background at 1/8 is 276 by 207, so 276 by 207 gives 1, and one pixel more
// in width gives 2. The logo at 6/8 is only 97 wide, too narrow for 105, so it needs 7. A zero or
// negative side, or a size beyond the stored one, gives 8: the full picture, never an enlarged
// one.
INSTANTIATE_TEST_SUITE_P(Cases, JpegScale,
                         testing::Values(ScaleCase{kBackground, {1280, 650}, 5},  // 4/8 gives 1102 wide, too narrow
                                         ScaleCase{kBackground, {789, 628}, 4},   // 3/8 gives 620 high, too low
                                         ScaleCase{
                                             kBackground, {1102, 827}, 4},  // exactly 4/8, rounded up as libjpeg does
                                         ScaleCase{kBackground, {0, 0}, 8}, ScaleCase{kBackground, {0, 500}, 8},
                                         ScaleCase{kBackground, {500, -1}, 8}, ScaleCase{kBackground, {4000, 3000}, 8},
                                         ScaleCase{kBackground, {2204, 1653}, 8}, ScaleCase{kBackground, {1, 1}, 1},
                                         ScaleCase{kBackground, {276, 207}, 1}, ScaleCase{kBackground, {277, 10}, 2},
                                         ScaleCase{kLogo, {105, 77}, 7},  // the header band's logo
                                         ScaleCase{kLogo, {17, 14}, 1}, ScaleCase{kLogo, {18, 14}, 2}),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                           // Uses both sizes because the stored size repeats from case to case,
                           // and names within a suite must be unique.
                           return "Stored" + sizeName(info.param.stored) + "Wanted" + sizeName(info.param.wanted);
                         });

// The full size must be the picture's real one, as the expected reduced size is calculated from
// it.
struct ReducedCase {
  const char* path;
  ui::JpegSize full, wanted;
};

class ReducedDecode : public testing::TestWithParam<ReducedCase> {};

TEST_P(ReducedDecode, CoversTheWantedSizeWithLessThanFullSize) {
  const ReducedCase& c = GetParam();
  const platform::resources::Bytes bytes(c.path);
  const auto picture = ui::decodeJpeg(bytes.span(), c.wanted);
  ASSERT_TRUE(picture);
  EXPECT_GE(picture->get_width(), c.wanted.width);
  EXPECT_GE(picture->get_height(), c.wanted.height);
  // Strictly smaller, which holds only for cases whose scale is below 8/8; a wanted size close to
  // the full one does not belong in this table.
  EXPECT_LT(picture->get_width(), c.full.width);
  EXPECT_LT(picture->get_height(), c.full.height);
  // The decoder's scaled size is the one the scale choice counts on.
  const int n = ui::jpegScaleEighths(c.full, c.wanted);
  // Adding 7 before dividing by 8 rounds up. For 2204 at 5/8: 11020 + 7 = 11027, divided by 8
  // gives 1378.
  EXPECT_EQ(picture->get_width(), (c.full.width * n + 7) / 8);
  EXPECT_EQ(picture->get_height(), (c.full.height * n + 7) / 8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReducedDecode,
    testing::Values(ReducedCase{app::product().pictures.background.c_str(), kBackground, {1280, 650}},
                    ReducedCase{app::product().pictures.background.c_str(), kBackground, {789, 628}},
                    ReducedCase{app::product().pictures.background.c_str(), kBackground, {1, 1}},
                    ReducedCase{app::product().pictures.logo.c_str(), kLogo, {105, 77}},
                    ReducedCase{app::product().pictures.logo.c_str(), kLogo, {60, 50}}),
    [](const testing::TestParamInfo<ReducedCase>& info) {
      // Turning one side into a string makes this compare the text of the paths, not the pointers.
      return std::string(info.param.path == std::string(app::product().pictures.logo.c_str()) ? "Logo" : "Background") +
             "To" + sizeName(info.param.wanted);
    });

// The bytes come from a function, so a picture is loaded and damaged when its test runs, not when
// the cases are registered.
struct CorruptCase {
  const char* name;
  std::function<std::vector<std::byte>()> bytes;
  const char* cause;  // part of the message naming what is wrong
};

class CorruptJpeg : public testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptJpeg, ThrowsJpegErrorNamingTheCause) {
  const CorruptCase& c = GetParam();
  const std::vector<std::byte> data = c.bytes();
  // The same data goes through the full and the reduced decode, so that neither way can return a
  // damaged picture without an error.
  for (const auto& [what, decode] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"decodeJpeg", [&] { ui::decodeJpeg(data); }}, {"decodeJpeg reduced", [&] {
                                                             ui::decodeJpeg(data, {20, 20});
                                                           }}}) {
    SCOPED_TRACE(what);
    try {
      decode();
      // Reached only if nothing was thrown. An exception of another type passes the handler below
      // and fails the test as well.
      ADD_FAILURE() << "no JpegError";
    } catch (const ui::JpegError& e) {
      EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
  }
}

std::vector<std::byte> logoWithMiddleOverwritten() {
  auto data = resourceBytes(app::product().pictures.logo.c_str());
  // Overwrites 128 bytes around the middle and leaves the length alone, so the damage lies within
  // the data and not at its end. 0xFF introduces markers in JPEG, so a run of it disrupts the
  // coded picture data.
  const std::size_t middle = data.size() / 2;
  std::fill(data.begin() + static_cast<std::ptrdiff_t>(middle) - 64,
            data.begin() + static_cast<std::ptrdiff_t>(middle) + 64, std::byte{0xFF});
  return data;
}

// The number to keep must be below the picture's size; a larger one would append zero bytes
// instead of cutting.
std::vector<std::byte> logoTruncated(std::size_t keep) {
  auto data = resourceBytes(app::product().pictures.logo.c_str());
  data.resize(keep);
  return data;
}

std::vector<std::byte> notAJpeg() {
  std::vector<std::byte> data(4096);
  unsigned state = 12345;
  for (auto& b : data) {
    // A simple generator with a fixed start gives the same bytes on every run, so a failure can be
    // repeated. Unsigned arithmetic wraps around by definition.
    state = state * 1103515245u + 12345u;
    // Takes the top byte, because the low bits of such a generator repeat after short periods.
    b = static_cast<std::byte>(state >> 24);
  }
  data[0] = std::byte{0x42};  // certainly not the JPEG start marker
  return data;
}

// "Corrupt JPEG data" and "Premature end of JPEG file" are warnings in libjpeg, after which it
// would carry on with a partly wrong picture. These cases hold the decoder to treating them as
// errors. Empty input is expected to have a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptJpeg,
    testing::Values(CorruptCase{"MiddleOverwritten", logoWithMiddleOverwritten, "Corrupt JPEG data"},
                    CorruptCase{
                        "TruncatedInTheData",
                        [] { return logoTruncated(resourceBytes(app::product().pictures.logo.c_str()).size() / 2); },
                        "Premature end of JPEG file"},
                    CorruptCase{"TruncatedInTheHeader", [] { return logoTruncated(40); }, "Premature end of JPEG file"},
                    CorruptCase{"RandomBytes", notAJpeg, "Not a JPEG file"},
                    CorruptCase{"Empty", [] { return std::vector<std::byte>{}; }, "empty"}),
    [](const testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

TEST(JpegDecoder, HeaderOfNonJpegDataThrows) {
  EXPECT_THROW(ui::jpegSize(notAJpeg()), ui::JpegError);
  EXPECT_THROW(ui::jpegSize(std::span<const std::byte>{}), ui::JpegError);
  // Ten bytes cannot hold a complete size: even if the frame header followed the start marker
  // directly, the width would end at the eleventh byte.
  EXPECT_THROW(ui::jpegSize(logoTruncated(10)), ui::JpegError);
}

}  // namespace
