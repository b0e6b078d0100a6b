// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "PixelGrid.h"
#include "catalogue/DiscIcon.h"
#include "toolkit/Canvas.h"
#include "toolkit/ImgList.h"

namespace {

using tk::testing::Grid;
using tk::testing::Rows;

// The dots cover both the area outside the disc and the four pixels of its hole; the letters are
// matched to colours by the table in the test.
constexpr char kPicture[] = R"(
  .....gggggg.....
  ...ggssssssgg...
  ..gssssssssssg..
  .gssssssssssssg.
  .gssswssssssssg.
  gssswsggggsssssg
  gsswsgwwwwgssssg
  gssssgw..wgssssg
  gssssgw..wgssssg
  gssssgwwwwgssssg
  gsssssggggssassg
  .gsssssssssassg.
  .gssssssssasssg.
  ..gssssssssssg..
  ...ggssssssgg...
  .....gggggg.....
)";

TEST(DiscIcon, IsASilverDiscWithAHubAndAHoleOnNothing) {
  tk::TBitmap icon;
  PaintDiscIcon(icon);
  ASSERT_EQ(icon.Width(), 16);
  ASSERT_EQ(icon.Height(), 16);
  // Drawn over black through an image list, see-through pixels stay black.
  tk::TImageList list(nullptr);
  list.Add(icon);
  tk::TBitmap shown(16, 16, tk::clBlack);
  shown.Canvas().ResetClip();
  list.Draw(shown.Canvas(), 0, 0, 0);
  EXPECT_EQ(Grid(shown, shown.BoundsRect(),
                 {{tk::clBlack, '.'},
                  {tk::clGray, 'g'},
                  {tk::clSilver, 's'},
                  {tk::clWhite, 'w'},
                  {tk::clAqua, 'a'}}),
            Rows(kPicture));
  // Exactly the dots are see-through: the corners and the hole.
  int clear = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      clear += (icon.PixelAt(x, y) >> 24) == 0;
  // An opaque black pixel would also show as a dot on the black ground, so the grid alone can't
  // prove transparency; the count of pixels with zero alpha settles it. The picture has 52 dots,
  // 48 around the disc and 4 in the hole. Line breaks and the closing null in the array don't
  // affect the count.
  EXPECT_EQ(clear, std::count(kPicture, kPicture + sizeof kPicture, '.'));
}

}  // namespace
