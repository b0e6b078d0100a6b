// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "PixelGrid.h"
#include "toolkit/Bevel.h"
#include "toolkit/Form.h"
#include "toolkit/ImgList.h"

namespace tk {
namespace {

using testing::Grid;
using testing::Rows;

// Gives each test a fresh borderless form with a black client area of 8 x 6 pixels. With no frame
// around it, one letter of the expected grid stands for one client pixel, so bounds can be checked
// by counting letters.
class Pictures : public ::testing::Test, public testing::ToolkitFixture {
 protected:
  Pictures() {
    form = new TForm(app);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetColor(clBlack);
    form->SetClientWidth(8);
    form->SetClientHeight(6);
  }
  // Reads back the whole form, so a test also notices pixels drawn outside the control it looks
  // at.
  std::string Picture() const {
    return Grid(form->Picture(), form->Picture().BoundsRect(),
                {{clBlack, '.'}, {clBtnShadow, 's'}, {clBtnHighlight, 'h'}, {clRed, 'r'}});
  }
  TForm* form;
};

// One row of the bevel table. `picture` is the whole 8 x 6 form, margin included, and not just the
// bevel's own box.
struct BevelCase {
  TBevelShape shape;
  TBevelStyle style;
  const char* picture;
};

// Builds the suffix gtest shows for a case, such as "BottomLineLowered". The array is indexed by
// the enum's value, so its order must follow TBevelShape. gtest wants these names unique and made
// of letters, digits and underscores, so two cases with the same shape and style would clash.
std::string CaseName(const ::testing::TestParamInfo<BevelCase>& info) {
  const char* shapes[] = {"Box",      "Frame",     "TopLine", "BottomLine",
                          "LeftLine", "RightLine", "Spacer"};
  return std::string(shapes[int(info.param.shape)]) +
         (info.param.style == TBevelStyle::bsLowered ? "Lowered" : "Raised");
}

// Pictures already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class BevelPictures : public Pictures, public ::testing::WithParamInterface<BevelCase> {};

// A 6 x 4 bevel at (1, 1) on black.
TEST_P(BevelPictures, DrawsItsShape) {
  auto* bevel = new TBevel(form);
  bevel->SetParent(form);
  bevel->SetBounds(1, 1, 6, 4);
  bevel->SetShape(GetParam().shape);
  bevel->SetStyle(GetParam().style);
  form->Show();
  ProcessMessages();
  EXPECT_EQ(Picture(), Rows(GetParam().picture));
}

// The bevel covers columns 1 to 6 and rows 1 to 4. Each line shape is two pixels thick and lies
// against its own edge: the bottom line takes rows 3 and 4, the right line columns 5 and 6.
// Lowered puts shadow first and highlight second, raised swaps them. The frame is two 5 x 3
// outlines, highlight shifted by (1, 1) and shadow on top, which is why row 2 reads "shhhsh".
INSTANTIATE_TEST_SUITE_P(
    Shapes, BevelPictures,
    ::testing::Values(BevelCase{TBevelShape::bsBottomLine, TBevelStyle::bsLowered, R"(
                               ........
                               ........
                               ........
                               .ssssss.
                               .hhhhhh.
                               ........
                             )"},
                      BevelCase{TBevelShape::bsTopLine, TBevelStyle::bsRaised, R"(
                               ........
                               .hhhhhh.
                               .ssssss.
                               ........
                               ........
                               ........
                             )"},
                      BevelCase{TBevelShape::bsLeftLine, TBevelStyle::bsLowered, R"(
                               ........
                               .sh.....
                               .sh.....
                               .sh.....
                               .sh.....
                               ........
                             )"},
                      BevelCase{TBevelShape::bsRightLine, TBevelStyle::bsRaised, R"(
                               ........
                               .....hs.
                               .....hs.
                               .....hs.
                               .....hs.
                               ........
                             )"},
                      BevelCase{TBevelShape::bsBox, TBevelStyle::bsLowered, R"(
                               ........
                               .sssssh.
                               .s....h.
                               .s....h.
                               .hhhhhh.
                               ........
                             )"},
                      BevelCase{TBevelShape::bsFrame, TBevelStyle::bsLowered, R"(
                               ........
                               .sssss..
                               .shhhsh.
                               .sssssh.
                               ..hhhhh.
                               ........
                             )"},
                      BevelCase{TBevelShape::bsSpacer, TBevelStyle::bsLowered, R"(
                               ........
                               ........
                               ........
                               ........
                               ........
                               ........
                             )"}),
    CaseName);

TEST_F(Pictures, ImagesAreCutOrPaddedToTheListsSizeAndDrawnOverWhatIsThere) {
  TImageList list(nullptr, 3, 2);
  TBitmap wide(5, 1, clRed);
  wide.SetPixelAt(1, 0, 0);  // see-through
  EXPECT_EQ(list.Add(wide), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Image(1), nullptr);
  const TBitmap* stored = list.Image(0);
  ASSERT_NE(stored, nullptr);
  // The 5 x 1 picture loses its last two columns and gains an empty second row.
  EXPECT_EQ(stored->Width(), 3);
  EXPECT_EQ(stored->Height(), 2);

  TBitmap target(5, 3, clBtnHighlight);
  target.Canvas().ResetClip();
  list.Draw(target.Canvas(), 1, 1, 0);
  list.Draw(target.Canvas(), 0, 0, 7);  // no such picture: nothing
  // The stored 3 x 2 picture lands on columns 1 to 3 of rows 1 and 2. Its middle pixel and its
  // padded row are see-through, so the highlight stays there and only columns 1 and 3 of row 1
  // turn red.
  EXPECT_EQ(Grid(target, target.BoundsRect(), {{clBtnHighlight, 'h'}, {clRed, 'r'}}), Rows(R"(
    hhhhh
    hrhrh
    hhhhh
  )"));
}

TEST_F(Pictures, ListenersHearOfChangesAndOfTheEnd) {
  auto* list = new TImageList(nullptr);
  std::vector<bool> heard;
  const int id = list->Listen([&](bool gone) { heard.push_back(gone); });
  list->Add(TBitmap(16, 16));
  list->Clear();
  list->Clear();  // nothing to clear: nothing to tell
  // This listener leaves before the next event. Were it still called on deletion, it would add a
  // false and spoil the expected list.
  const int other = list->Listen([&](bool) { heard.push_back(false); });
  list->Unlisten(other);
  delete list;
  // One false for the Add, one for the first Clear, and true from the destructor.
  EXPECT_EQ(heard, (std::vector<bool>{false, false, true}));
  (void)id;
}

}  // namespace
}  // namespace tk
