#include <gtest/gtest.h>

#include <string>

#include "FakeDesktop.h"
#include "PixelGrid.h"
#include "app/PlayerIcon.h"

using namespace tk;

namespace {

// One character per pixel; '.' where the icon is see-through.
std::string IconGrid(const TBitmap& icon) {
  const std::pair<TColor, char> legend[] = {
      {clYellow, 'Y'}, {0x0000A8D8, 's'}, {0x0090FFFF, 'l'}, {0x00003040, '#'},
      {clSilver, 'o'}, {clWhite, 'w'},    {clGray, 'k'},     {clLime, 'g'},
  };
  std::string out;
  for (int y = 0; y < icon.Height(); ++y) {
    for (int x = 0; x < icon.Width(); ++x) {
      const TPixel p = icon.PixelAt(x, y);
      char ch = '?';
      if ((p >> 24) == 0) {
        ch = p == 0 ? '.' : '?';
      } else {
        for (const auto& [color, sym] : legend)
          if (PixelFromColor(color) == p) ch = sym;
      }
      out += ch;
    }
    out += '\n';
  }
  return out;
}

// Y body, l the inside of the open lid, s the front in shadow, # outline,
// o the disc, w its shine, k keys, g the lamp.
TEST(PlayerIcon, IsAYellowPlayerWithItsLidOpenOnAClearGround) {
  TBitmap icon(5, 5, clRed);  // whatever it held before goes
  PaintPlayerIcon(icon);
  ASSERT_EQ(icon.Width(), 32);
  ASSERT_EQ(icon.Height(), 32);
  EXPECT_EQ(IconGrid(icon), tk::testing::Rows(R"(
      ................................
      .....######################.....
      .....#llllllllllllllllllll#.....
      .....#ssssssssssssssssssssl#....
      ....#llllllllllllllllllllll#....
      ....#llllllllllllllllllllll#....
      ....#llllllllllllllllllllll#....
      ....#lllllllllllllllllllllll#...
      ...#llllllllllllllllllllllll#...
      ...#llllllllllllllllllllllll#...
      ...#llllllllllllllllllllllll#...
      ...#lllllllllllllllllllllllll#..
      ..#llllllllllllllllllllllllll#..
      ..############################..
      ..#YYYYYYYYY########YYYYYYYYY#..
      ..#YYYYYYY##owwwwwwo##YYYYYYY#..
      .#YYYYYY##owwoooooowoo##YYYYYY#.
      .#YYYYY#oowoooo##ooooooo#YYYYY#.
      .#YYYYY#owoooo#YY#oooooo#YYYYY#.
      .#YYYYY#oooooo#YY#oooooo#YYYYY#.
      .#YYYYY#ooooooo##ooooooo#YYYYY#.
      .#YYYYYY##oooooooooooo##YYYYYY#.
      #YYYYYYYYY##oooooooo##YYYYYYYYY#
      #YYYYYYYYYYY########YYYYYYYYYYY#
      ################################
      #ssssssssssssssssssssssssssssss#
      #ssssssssssssssssssssssssssssss#
      #ssskkksskkksskkkssssssssgggsss#
      #ssskkksskkksskkkssssssssgggsss#
      #ssssssssssssssssssssssssssssss#
      ################################
      ................................
  )"));
}

}  // namespace
