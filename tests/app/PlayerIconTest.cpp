// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "FakeDesktop.h"
#include "PixelGrid.h"
#include "PlayerIconGrid.h"
#include "app/PlayerIcon.h"

using namespace tk;
using tk::testing::PlayerIconGrid;

namespace {

// Paints the player icon over a small red bitmap and compares the result with a drawing made of
// letters. PaintPlayerIcon has to set the size to 32 by 32 itself and leave nothing of the old
// contents, and PlayerIconGrid turns the bitmap into text, so a wanted change to the picture needs
// the same change in the drawing.
TEST(PlayerIcon, IsAYellowPlayerWithItsLidOpenOnAClearGround) {
  TBitmap icon(5, 5, clRed);  // whatever it held before goes
  PaintPlayerIcon(icon);
  // A wrong size ends the test here, before the drawings are compared.
  ASSERT_EQ(icon.Width(), 32);
  ASSERT_EQ(icon.Height(), 32);
  // One letter stands for one pixel. The second row, for example, is 5 dots, 22 outline pixels and
  // 5 dots, which makes 32.
  EXPECT_EQ(PlayerIconGrid(icon), tk::testing::Rows(R"(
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
