// What the game keeps between launches (level reached, coins, vibration
// switch) and the tag and layer names the content uses. Holds nothing of its
// own: every read and change goes to the preference store, which saves the
// changes at the end of the frame.
#pragma once

#include <cstdint>

class Data {
 public:
  static constexpr const char* TAG_PEOPLE = "People";
  static constexpr const char* TAG_WALL = "Wall";
  static constexpr const char* TAG_ENEMY = "Enemy";
  static constexpr const char* TAG_MULTI = "Multi";
  static constexpr const char* TAG_PLAYER = "Player";
  static constexpr const char* TAG_UNTAGGED = "Untagged";
  static constexpr const char* LAYER_PLAYER = "Player";
  static constexpr const char* LAYER_ENEMY = "Enemy";
  static constexpr const char* VIB = "VIB";
  static constexpr const char* COIN = "COIN";
  static constexpr const char* CUR_LEVEL = "CUR_LEVEL";
  static constexpr int32_t INIT_LEVEL = 0;

  // Tells the preference store the keys the game saves (its own and the
  // sound and vibration switches') and what each may hold: a level index and
  // a coin balance are never negative. Called before the save is opened.
  static void DeclareSavedKeys();

  static int32_t GetCoin();
  // Adds num to the balance, which stops at the largest int rather than
  // wrapping; refuses (false, nothing written) a spend that would go below zero.
  static bool UpdateCoin(int32_t num);
  static bool IsVibOn();
  static void SetVib(bool isOpen);
  static int32_t GetCurLevel();
  // The level number the player sees: the saved index + 1, in 64 bits so that
  // the largest index has a number too.
  static int64_t ShownLevel();
  // The next level; after the largest index the count starts again at 0.
  static void UpLevel();
};
