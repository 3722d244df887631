// The shell's globals as a script sets them by name: each takes only a value of its own type within
// its range, and a refused value changes nothing and says what would fit.
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/inspect.h"

using namespace qb;

namespace {

class GlobalsTest : public GameTest {};

TEST_F(GlobalsTest, AGlobalTakesOnlyAValueOfItsTypeWithinItsRange) {
  using R = Inspect::WriteResult;
  struct Case {
    const char* name;
    const char* text;
    R result;
    const char* after;  // the value read back (unchanged after a refusal)
  } cases[] = {
      // Whole numbers: the type's bounds, or the global's own.
      {"versionCode", "2147483647", R::Written, "2147483647"},
      {"versionCode", "-2147483648", R::Written, "-2147483648"},
      {"versionCode", "2147483648", R::Refused, "-2147483648"},
      {"versionCode", "-2147483649", R::Refused, "-2147483648"},
      {"versionCode", "99999999999999999999", R::Refused, "-2147483648"},
      {"versionCode", "12abc", R::Refused, "-2147483648"},
      {"versionCode", "1.5", R::Refused, "-2147483648"},
      {"versionCode", "0x10", R::Refused, "-2147483648"},
      {"versionCode", "+5", R::Refused, "-2147483648"},
      {"versionCode", "-", R::Refused, "-2147483648"},
      {"versionCode", "", R::Refused, "-2147483648"},
      {"isMusic", "0", R::Written, "0"},
      {"isMusic", "1", R::Written, "1"},
      {"isMusic", "2", R::Refused, "1"},
      {"isMusic", "-1", R::Refused, "1"},
      {"how_open", "3", R::Written, "3"},
      {"how_open", "4", R::Refused, "3"},
      {"_whichMap", "2", R::Written, "2"},
      {"_whichMap", "0", R::Refused, "2"},
      {"_whichLevel", "11", R::Written, "11"},
      {"_whichLevel", "12", R::Refused, "11"},
      {"whichLevel", "0", R::Written, "0"},
      {"whichLevel", "2147483648", R::Refused, "0"},
      // A dressing popup's hand-over globals: an item number from 1 to 5.
      {"whichSnowManHat", "5", R::Written, "5"},
      {"whichSnowManHat", "6", R::Refused, "5"},
      {"whichTreeDecoBall", "0", R::Refused, "1"},
      // Reals: finite, within a float.
      {"ScaleXY", "0.8", R::Written, "0.8"},
      {"ScaleXY", "-2.5e1", R::Written, "-25"},
      {"ScaleXY", "3.4e38", R::Written, "3.4e+38"},
      {"ScaleXY", "1e39", R::Refused, "3.4e+38"},
      {"ScaleXY", "1e999", R::Refused, "3.4e+38"},
      {"ScaleXY", "nan", R::Refused, "3.4e+38"},
      {"ScaleXY", "inf", R::Refused, "3.4e+38"},
      {"ScaleXY", "0x1p3", R::Refused, "3.4e+38"},
      {"ScaleXY", "1.0f", R::Refused, "3.4e+38"},
      // Flags.
      {"isIphon5", "true", R::Written, "true"},
      {"isIphon5", "0", R::Written, "false"},
      {"isIphon5", "2", R::Refused, "false"},
      {"isIphon5", "yes", R::Refused, "false"},
      // Names that cannot be set.
      {"no_such_global", "1", R::NoSuchValue, nullptr},
      {"MapSkeleRendererCache", "1", R::ReadOnly, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.text);
    std::string why;
    EXPECT_EQ(Inspect::write(c.name, c.text, &why), c.result);
    EXPECT_EQ(why.empty(), c.result != R::Refused) << why;
    std::string value;
    if (c.after) {
      ASSERT_TRUE(Inspect::read(c.name, value));
      EXPECT_EQ(value, c.after);
    }
  }
  std::string why;
  Inspect::write("isMusic", "7", &why);
  EXPECT_EQ(why, "a whole number from 0 to 1");
}

}  // namespace
