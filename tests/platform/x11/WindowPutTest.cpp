// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/WindowPut.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "PrivateX.h"

namespace x11 {
namespace {

// A picture whose every pixel says where it is: 0x00YYXX.
struct Numbered {
  // Row 10, column 30 holds 0xA1E, so a wrong pixel in a failed test tells where it came from. The
  // numbers stay distinct only while the width is at most 256.
  Numbered(int w, int h) : width(w), height(h), pixels(std::size_t(w * h)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        pixels[std::size_t(y * w + x)] = std::uint32_t(y << 8 | x);
  }
  // The view points into pixels and owns nothing, so the Numbered must outlive it.
  Picture View() const { return {pixels.data(), width, height, width}; }
  int width, height;
  std::vector<std::uint32_t> pixels;
};

TEST(ScaleArea, CopiesTheAreaCutToThePictureWithEveryPixelMadeASquare) {
  const Numbered picture(6, 4);
  struct Case {
    Area area;
    int scale;
    // The picture pixels the result must hold, row after row, each `scale`
    // times in a row and each row `scale` times.
    std::vector<std::vector<std::uint32_t>> rows;
  };
  // Areas are left, top, right, bottom, with right and bottom left out: {1, 1, 3, 3} holds columns
  // 1 and 2 of rows 1 and 2.
  const Case cases[] = {
      {{1, 1, 3, 3}, 1, {{0x101, 0x102}, {0x201, 0x202}}},
      {{4, 2, 6, 3}, 2, {{0x204, 0x205}}},
      {{0, 0, 1, 2}, 3, {{0x000}, {0x100}}},
      // Cut to the picture on every side.
      {{-2, 3, 9, 7}, 1, {{0x300, 0x301, 0x302, 0x303, 0x304, 0x305}}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> out;
    // The result's length is n, not out.size(): only the first n entries are compared below, so a
    // buffer longer than the result is accepted.
    const std::size_t n = ScaleArea(picture.View(), c.area, c.scale, out);
    std::vector<std::uint32_t> want;
    // For {4, 2, 6, 3} at scale 2 this builds 204 204 205 205 and then the same row again, eight
    // values in all.
    for (const auto& row : c.rows) {
      for (int copy = 0; copy < c.scale; ++copy)
        for (std::uint32_t p : row)
          want.insert(want.end(), std::size_t(c.scale), p);
    }
    // A wrong count ends the test here, because the comparison below takes its range from n.
    ASSERT_EQ(n, want.size()) << c.area.left << "," << c.area.top << " x" << c.scale;
    EXPECT_EQ(std::vector<std::uint32_t>(out.begin(), out.begin() + std::ptrdiff_t(n)), want)
        << c.area.left << "," << c.area.top << " x" << c.scale;
  }
}

TEST(ScaleArea, AnEmptyOrOutsideAreaOrABadScaleGivesNothing) {
  const Numbered picture(4, 4);
  std::vector<std::uint32_t> out;
  // In turn: no width (left equals right), wholly right of a picture four wide, right and bottom
  // before left and top, and a scale of 0.
  EXPECT_EQ(ScaleArea(picture.View(), {2, 2, 2, 3}, 1, out), 0u);
  EXPECT_EQ(ScaleArea(picture.View(), {5, 0, 8, 2}, 1, out), 0u);
  EXPECT_EQ(ScaleArea(picture.View(), {3, 3, 1, 1}, 1, out), 0u);
  EXPECT_EQ(ScaleArea(picture.View(), {0, 0, 2, 2}, 0, out), 0u);
}

// An X server of the test's own, for every test of the suite.
class DirectPut : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<PrivateX>();
    ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start";
    // xcb_connect gives back an object even when it fails, so failure shows only in the error
    // check, and even a failed connection must be disconnected.
    connection_ = xcb_connect(server_->Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection_), 0);
  }
  static void TearDownTestSuite() {
    // This also runs after a failed setup, where connection_ may still be null. The client leaves
    // before its server is taken down.
    if (connection_ != nullptr) xcb_disconnect(connection_);
    connection_ = nullptr;
    server_.reset();
  }

  static xcb_screen_t* Screen() {
    return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  }

  // A mapped window of the root's visual, or of `depth` with a visual of that
  // depth.
  static std::uint32_t Window(int width, int height, std::uint8_t depth = 0) {
    xcb_screen_t* screen = Screen();
    std::uint32_t visual = screen->root_visual;
    const xcb_window_t window = xcb_generate_id(connection_);
    // X reads the values in the order of the mask's bits, lowest first, so values must follow the
    // same order as the flags chosen here.
    std::uint32_t mask = XCB_CW_BACK_PIXEL;
    std::vector<std::uint32_t> values{0};
    if (depth != 0) {
      // If the screen has no such depth, the visual stays the root's and the window cannot be
      // made, so a caller looks for the depth first.
      for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        if (d.data->depth == depth && d.data->visuals_len > 0)
          visual = xcb_depth_visuals(d.data)->visual_id;
      const xcb_colormap_t map = xcb_generate_id(connection_);
      xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, map, screen->root, visual);
      // A window whose depth differs from its parent's cannot inherit the parent's border or
      // colormap; without its own of both the server refuses it with a match error.
      mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP;
      values = {0, 0, map};
    }
    xcb_create_window(connection_, depth != 0 ? depth : XCB_COPY_FROM_PARENT, window, screen->root,
                      0, 0, std::uint16_t(width), std::uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, mask, values.data());
    xcb_map_window(connection_, window);
    Sync();
    return window;
  }
  // The server handles one connection's requests in order, so once this reply is here, everything
  // asked before it has been done.
  static void Sync() {
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  // The window's pixels in a rectangle, 0x00RRGGBB.
  static std::vector<std::uint32_t> Read(std::uint32_t window, int x, int y, int w, int h) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(x),
                      std::int16_t(y), std::uint16_t(w), std::uint16_t(h), ~0u),
        nullptr);
    std::vector<std::uint32_t> pixels;
    // A refused request, such as one for a rectangle outside the window, gives an empty vector,
    // which fails the caller's comparison instead of crashing.
    if (reply == nullptr) return pixels;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
    // Each pixel is taken as 32 bits, so rows follow one another without padding. The top byte
    // carries no colour at depth 24 and is masked off.
    for (int i = 0; i < w * h; ++i)
      pixels.push_back(data[i] & 0xFFFFFF);
    free(reply);
    return pixels;
  }

  static inline std::unique_ptr<PrivateX> server_;
  static inline xcb_connection_t* connection_ = nullptr;
};

TEST_F(DirectPut, PutsEveryAreaAtItsPlaceAndLeavesTheRestAlone) {
  const std::uint32_t window = Window(40, 20);
  // The starting text keeps the message below printable if Open fails without giving a reason.
  const char* why = "unset";
  auto put = WindowPut::Open(connection_, window, 1, &why);
  ASSERT_NE(put, nullptr) << why;
  const Numbered picture(40, 20);
  // The first area is three pixels by two and the second two by one, far apart, so an area put at
  // the other's place would show.
  put->Put(picture.View(), {{2, 3, 5, 5}, {30, 10, 32, 11}});
  Sync();
  EXPECT_EQ(Read(window, 2, 3, 3, 2),
            (std::vector<std::uint32_t>{0x302, 0x303, 0x304, 0x402, 0x403, 0x404}));
  EXPECT_EQ(Read(window, 30, 10, 2, 1), (std::vector<std::uint32_t>{0xA1E, 0xA1F}));
  // Beside them the window keeps its black background.
  EXPECT_EQ(Read(window, 5, 3, 1, 1), (std::vector<std::uint32_t>{0}));
  // Column 5 and row 5 are the first ones past the area's right and bottom edges, where an edge
  // wrongly counted in would leave a pixel.
  EXPECT_EQ(Read(window, 2, 5, 1, 1), (std::vector<std::uint32_t>{0}));
}

TEST_F(DirectPut, AtScaleTwoEachPixelCoversTwoByTwoWindowPixels) {
  const std::uint32_t window = Window(80, 40);
  auto put = WindowPut::Open(connection_, window, 2);
  ASSERT_NE(put, nullptr);
  const Numbered picture(40, 20);
  put->Put(picture.View(), {{3, 1, 5, 2}});
  Sync();
  // Picture columns 3 and 4 of row 1 land on window columns 6 to 9 of rows 2 and 3. Columns 5 and
  // 10, read next, are the neighbours on either side.
  EXPECT_EQ(Read(window, 6, 2, 4, 2),
            (std::vector<std::uint32_t>{0x103, 0x103, 0x104, 0x104, 0x103, 0x103, 0x104, 0x104}));
  EXPECT_EQ(Read(window, 5, 2, 1, 1), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(Read(window, 10, 2, 1, 1), (std::vector<std::uint32_t>{0}));
}

TEST_F(DirectPut, RefusesWhatItCannotServe) {
  const std::uint32_t window = Window(10, 10);
  struct Case {
    xcb_connection_t* connection;
    std::uint32_t window;
    int scale;
  };
  // One thing is wrong in each case: no connection, no window, a scale of 0. A reason must be
  // given, but its words are left open.
  for (const Case& c :
       {Case{nullptr, window, 1}, Case{connection_, 0, 1}, Case{connection_, window, 0}}) {
    const char* why = nullptr;
    EXPECT_EQ(WindowPut::Open(c.connection, c.window, c.scale, &why), nullptr);
    EXPECT_NE(why, nullptr);
  }
  // A window of another depth holds pixels of another form.
  bool has32 = false;
  // A server need not offer depth 32; without it this check is skipped, not failed.
  for (auto d = xcb_screen_allowed_depths_iterator(Screen()); d.rem; xcb_depth_next(&d))
    has32 = has32 || (d.data->depth == 32 && d.data->visuals_len > 0);
  if (has32) {
    const char* why = nullptr;
    EXPECT_EQ(WindowPut::Open(connection_, Window(10, 10, 32), 1, &why), nullptr);
    EXPECT_STREQ(why, "the window's depth is not 24");
  }
  // A window that is gone.
  const char* why = nullptr;
  EXPECT_EQ(WindowPut::Open(connection_, 0x3FFFFFF, 1, &why), nullptr);
  EXPECT_STREQ(why, "the window is gone");
}

}  // namespace
}  // namespace x11
