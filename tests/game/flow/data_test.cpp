/*
 * Checks how the saved level, coins and vibration switch behave, with preferences kept in memory
 * so that no test touches a real save. Tests write odd values straight into the store, call the
 * accessors and read the result back.
 */
#include "game/flow/data.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host/prefs.h"

namespace {

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Prefs::OpenInMemory(); }
};

TEST_F(DataTest, FreshInstallStartsAtLevelZeroWithNoCoinsAndVibrationOn) {
  EXPECT_EQ(Data::GetCurLevel(), 0);
  EXPECT_EQ(Data::GetCoin(), 0);
  EXPECT_TRUE(Data::IsVibOn());
}

TEST_F(DataTest, SpendingIsRefusedOnlyWhenTheBalanceWouldGoBelowZero) {
  struct Case {
    int balance, change;
    bool accepted;
    int after;
  };
  // A refused change leaves the balance alone: 3 - 5 would be -2, so 3 stays. At the top the sum
  // is clamped, as plain 32-bit addition would overflow.
  const Case cases[] = {
      {3, -5, false, 3}, {5, -5, true, 0},  {0, 1, true, 1},
      {0, 0, true, 0},   {10, 7, true, 17},
      {INT32_MAX, 1, true, INT32_MAX}, {INT32_MAX - 5, INT32_MAX, true, INT32_MAX},  // stops at the top, never negative
  };
  for (const auto& c : cases) {
    eng::Prefs::SetInt("COIN", c.balance);
    EXPECT_EQ(Data::UpdateCoin(c.change), c.accepted) << c.balance << " + " << c.change;
    EXPECT_EQ(Data::GetCoin(), c.after) << c.balance << " + " << c.change;
  }
}

TEST_F(DataTest, FirstCoinIsWrittenWithoutASavedBalance) {
  ASSERT_FALSE(eng::Prefs::HasKey("COIN"));
  EXPECT_TRUE(Data::UpdateCoin(1));
  // The fallback of -1 tells a key that was never written from one that holds a real value.
  EXPECT_EQ(eng::Prefs::GetInt("COIN", -1), 1);
}

TEST_F(DataTest, VibrationSwitchIsOnOnlyForOne) {
  Data::SetVib(false);
  EXPECT_FALSE(Data::IsVibOn());
  EXPECT_EQ(eng::Prefs::GetInt("VIB", -1), 0);
  eng::Prefs::SetInt("VIB", 2);
  EXPECT_FALSE(Data::IsVibOn());
  Data::SetVib(true);
  EXPECT_TRUE(Data::IsVibOn());
}

TEST_F(DataTest, UpLevelCountsFromTheDefault) {
  Data::UpLevel();
  EXPECT_EQ(eng::Prefs::GetInt("CUR_LEVEL", -1), 1);
  Data::UpLevel();
  EXPECT_EQ(Data::GetCurLevel(), 2);
}

TEST_F(DataTest, TheLevelAfterTheLargestStartsAgainAtZeroAndEveryLevelHasANumber) {
  struct Case {
    int32_t saved;
    int32_t next;
    int64_t shown;
  };
  // The number shown is the saved index plus one, computed in 64 bits: INT32_MAX gives 2147483648,
  // which 32 bits cannot hold.
  const Case cases[] = {
      {INT32_MAX, 0, 2147483648},  // not the most negative index, which no level list holds
      {INT32_MAX - 1, INT32_MAX, 2147483647},
      {-1, 0, 0},
      {INT32_MIN, INT32_MIN + 1, -2147483647},
  };
  for (const Case& c : cases) {
    eng::Prefs::SetInt("CUR_LEVEL", c.saved);
    EXPECT_EQ(Data::ShownLevel(), c.shown) << c.saved;
    Data::UpLevel();
    EXPECT_EQ(Data::GetCurLevel(), c.next) << c.saved;
  }
}

}  // namespace
