// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "IconPainter.h"
#include "PixelGrid.h"
#include "PlayerIconGrid.h"
#include "app/PlayerIcon.h"

using namespace tk;
using tk::testing::PlayerIconGrid;

namespace {

TEST(PlayerIconSizes, At32ItIsTheProgramsOwnIcon) {
  TBitmap own;
  PaintPlayerIcon(own);
  TBitmap icon;
  PaintPlayerIconAt(icon, 32);
  EXPECT_EQ(PlayerIconGrid(icon), PlayerIconGrid(own));
}

TEST(PlayerIconSizes, MultiplesOf32AreThe32IconInSquaresOfPixels) {
  TBitmap own;
  PaintPlayerIcon(own);
  for (const int size : {64, 128, 256}) {
    SCOPED_TRACE(size);
    TBitmap icon;
    PaintPlayerIconAt(icon, size);
    ASSERT_EQ(icon.Width(), size);
    ASSERT_EQ(icon.Height(), size);
    const int f = size / 32;
    int wrong = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        wrong += icon.PixelAt(x, y) != own.PixelAt(x / f, y / f);
    EXPECT_EQ(wrong, 0);
  }
}

// The design drawn on a 16-pixel grid: the lid, the player's top with the
// disc and its hub, the front with its keys and the lamp.
TEST(PlayerIconSizes, At16TheDesignIsDrawnAfresh) {
  TBitmap icon;
  PaintPlayerIconAt(icon, 16);
  EXPECT_EQ(PlayerIconGrid(icon), tk::testing::Rows(R"(
      ................
      ...###########..
      ...#sssssssss#..
      ..#lllllllllll#.
      ..#lllllllllll#.
      ..#lllllllllll#.
      .#lllllllllllll#
      .###############
      .#YY##w##ww##YY#
      .#YY#oo##ooo#YY#
      #YYY##ooooo##YYY
      #YYYYY#####YYYYY
      ################
      #skkskskkssssgs#
      ################
      ................
  )"));
}

TEST(PlayerIconSizes, EverySizeIsSquareWithAClearGroundAndAnOpaquePlayer) {
  for (const int size : kIconSizes) {
    SCOPED_TRACE(size);
    TBitmap icon;
    PaintPlayerIconAt(icon, size);
    ASSERT_EQ(icon.Width(), size);
    ASSERT_EQ(icon.Height(), size);
    // Corners are see-through; the hub at the disc's centre and the lamp
    // are drawn in their colours.
    EXPECT_EQ(icon.PixelAt(0, 0), 0u);
    EXPECT_EQ(icon.PixelAt(size - 1, 0), 0u);
    EXPECT_EQ(icon.PixelAt(0, size - 1), 0u);
    const std::string grid = PlayerIconGrid(icon);
    EXPECT_EQ(grid.find('?'), std::string::npos) << grid;
    for (const char part : {'Y', 's', 'l', '#', 'o', 'k', 'g'})
      EXPECT_NE(grid.find(part), std::string::npos) << part << "\n" << grid;
  }
}

}  // namespace
